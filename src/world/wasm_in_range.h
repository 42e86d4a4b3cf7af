#pragma once

// WebAssembly's own forms of vector steps of the move pass whose SSE2
// spelling emscripten turns into long sequences, since it reproduces x86 for
// every input. The move pass's inputs are known to lie in range, where these
// shorter forms give the same numbers; native builds never see them.

#if defined(__wasm_simd128__)

#include <cstdint>
#include <wasm_simd128.h>

// Four floats cut to whole numbers toward zero, for floats within 2^22 of 0.
// The cut keeps a float, and adding 1.5 * 2^23 puts a whole number from there
// in the low bits of the float, exactly: where WebAssembly's cut to integers
// checks every lane for overflow, these are three plain instructions.
inline v128_t truncatedInRange(v128_t values)
{
    const v128_t shift = wasm_f32x4_splat(12582912.0f);
    return wasm_i32x4_sub(wasm_f32x4_add(wasm_f32x4_trunc(values), shift), shift);
}

// Four generator states, each `from` by a multiplier plus an increment, from
// four pairs of 32-bit multiplier and increment one after another: one vector
// multiply, where SSE2, which has none for 32-bit lanes, takes four scalar
// ones and puts them together lane by lane.
inline v128_t jumpedFour(std::uint32_t from, const void* jumpPairs)
{
    const v128_t first = wasm_v128_load(jumpPairs);
    const v128_t second = wasm_v128_load(static_cast<const std::uint32_t*>(jumpPairs) + 4);
    const v128_t multipliers = wasm_i32x4_shuffle(first, second, 0, 2, 4, 6);
    const v128_t increments = wasm_i32x4_shuffle(first, second, 1, 3, 5, 7);
    return wasm_i32x4_add(wasm_i32x4_mul(wasm_i32x4_splat(static_cast<std::int32_t>(from)), multipliers), increments);
}

// The sums of the bytes of each of eight words, in 16-bit lanes one after
// another. Pairs of bytes, then pairs of those, are added lane by lane, where
// the SSE2 byte sum becomes a dozen instructions a pair of words. Each word's
// sum stays below 2^11, as eight bytes do. The words are read from where the
// move pass stored them, one by one (see FoodWord).
inline v128_t byteSumsOfEightWords(const volatile std::uint64_t* words)
{
    v128_t quarters[4]; // two words' sums, each in two 32-bit lanes
    for (int pair = 0; pair < 4; ++pair) {
        const v128_t two = wasm_i64x2_make(static_cast<std::int64_t>(words[2 * pair]),
                                           static_cast<std::int64_t>(words[2 * pair + 1]));
        quarters[pair] = wasm_u32x4_extadd_pairwise_u16x8(wasm_u16x8_extadd_pairwise_u8x16(two));
    }
    const v128_t low = wasm_i32x4_extadd_pairwise_i16x8(wasm_i16x8_narrow_i32x4(quarters[0], quarters[1]));
    const v128_t high = wasm_i32x4_extadd_pairwise_i16x8(wasm_i16x8_narrow_i32x4(quarters[2], quarters[3]));
    return wasm_i16x8_narrow_i32x4(low, high);
}

#endif
