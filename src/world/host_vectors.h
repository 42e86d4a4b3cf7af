#pragma once

// Which vector instructions the host runs beyond those every build may use.
// An x86-64 build assumes SSE2 only; code built for AVX2 as well is chosen at
// run time, and its results are the same bytes as the plain path's. This is
// the one place that asks the processor.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GENOTA_HAS_AVX2_PATH 1
#define GENOTA_TARGET_AVX2 [[gnu::target("avx2")]]
#define GENOTA_TARGET_AVX512BW [[gnu::target("avx512bw")]]
#else
#define GENOTA_HAS_AVX2_PATH 0
#endif

inline bool hostHasAvx2()
{
#if GENOTA_HAS_AVX2_PATH
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// AVX-512's byte instructions, which a row's count of the whole page takes
// sixty-four pixels at a time.
inline bool hostHasAvx512bw()
{
#if GENOTA_HAS_AVX2_PATH
    return __builtin_cpu_supports("avx512bw");
#else
    return false;
#endif
}
