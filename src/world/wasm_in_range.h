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

// The remainders of four whole floats below 2^24 by four whole floats above
// 0, as whole numbers, for quotients that never reach the next whole number
// where they are not whole: the cut quotient stays a float, and the
// remainder, whole already, goes to the low bits of the float with no cut.
inline v128_t remaindersInRange(v128_t dividends, v128_t divisors)
{
    const v128_t shift = wasm_f32x4_splat(12582912.0f);
    const v128_t quotients = wasm_f32x4_trunc(wasm_f32x4_div(dividends, divisors));
    const v128_t remainders = wasm_f32x4_sub(dividends, wasm_f32x4_mul(quotients, divisors));
    return wasm_i32x4_sub(wasm_f32x4_add(remainders, shift), shift);
}

// The turns of eight bugs, in 16-bit lanes, from the six sums of their
// positive genes up to each turn and their draws' remainders, all from 0 to
// 2^15 - 1: the count of sums below the wanted one, where a remainder of 0
// wants 1 as the choice of one bug does, and 3 in the lanes of `none`. The
// comparisons are summed as they are, -1 each, rather than taken from a
// count one by one, which the compiler spells as a mask and an add each;
// a lane of `none`, whose sums are all 0 and whose remainder is 0, counts
// all six, so that it starts from -3.
inline v128_t turnsInRange(const v128_t reach[6], v128_t remainders, v128_t none)
{
    const v128_t wanted = wasm_i16x8_max(remainders, wasm_i16x8_splat(1));
    v128_t below = wasm_i16x8_lt(reach[0], wanted);
    for (int k = 1; k < 6; ++k)
        below = wasm_i16x8_add(below, wasm_i16x8_lt(reach[k], wanted));
    return wasm_i16x8_sub(wasm_v128_and(none, wasm_i16x8_splat(-3)), below);
}

// Four generator states, each of the states in `from` by a multiplier plus
// an increment: one vector multiply, where SSE2, which has none for 32-bit
// lanes, takes four scalar ones and puts them together lane by lane.
inline v128_t jumpedFour(v128_t from, const std::uint32_t multipliers[4], const std::uint32_t increments[4])
{
    return wasm_i32x4_add(wasm_i32x4_mul(from, wasm_v128_load(multipliers)), wasm_v128_load(increments));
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
