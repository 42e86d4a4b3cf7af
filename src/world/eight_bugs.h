#pragma once

// What the move pass of one size works out for eight bugs in slots one after
// another side by side, around the squares it must move one by one: the new
// headings and places, the colours, and the energy and age after the meal.
// Only the squares touch the page, and only they depend on the bugs before,
// so the rest of a bug's move is the same whichever order it is done in.

#include <cstdint>

// The step that wrapped, after which the new square lies far from the old.
constexpr int WRAPPED_STEP = 6;

#if defined(__SSE2__)

#include <emmintrin.h>

#include "screen/display_surface.h"
#include "world/bug_store.h"
#include "world/movement.h"
#include "world/wasm_in_range.h"
#include "world/world_constants.h"

// The page offsets of eight bugs' squares, from the field's top left corner,
// and how each new square lies from its old one. All are unsigned, so that an
// address is the offset added to a pointer with nothing to widen first.
struct EightPlaces {
    std::uint32_t oldCorner[8];
    std::uint32_t corner[8];
    // the heading stepped along, or WRAPPED_STEP, by 8: the first of the
    // step's words in a table of eight words a step
    std::uint16_t stepWords[8];
};

// A vector of eight 16-bit lanes, each the value given.
inline __m128i everyLane(int value)
{
    return _mm_set1_epi16(static_cast<std::int16_t>(value));
}

// Whether each of the eight bugs at and after `first` lies on the field, where
// every step lands on the field or wraps onto its edge: any other place comes
// only from a world set up by hand, which the pass moves bug by bug.
inline bool eightOnTheField(const BugStore& store, int first)
{
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&store.x[first]));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&store.y[first]));
    // past the limit as an unsigned number, so that below 0 is past it too
    const __m128i past =
        _mm_or_si128(_mm_subs_epu16(x, everyLane(WORLD_WIDTH)), _mm_subs_epu16(y, everyLane(WORLD_HEIGHT)));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(past, _mm_setzero_si128())) == 0xFFFF;
}

// A coordinate after a step from the field: one past an edge lands on the
// opposite limit. `past` gains the lanes that wrapped.
inline __m128i wrappedOnto(__m128i value, int limit, __m128i& past)
{
    const __m128i above = _mm_cmpgt_epi16(value, everyLane(limit));
    const __m128i below = _mm_cmplt_epi16(value, _mm_setzero_si128());
    past = _mm_or_si128(past, _mm_or_si128(above, below));
    return _mm_or_si128(_mm_andnot_si128(_mm_or_si128(above, below), value), _mm_and_si128(below, everyLane(limit)));
}

// Page offsets x + y * SCREEN_WIDTH of the eight places, as two vectors of four.
inline void pageOffsets(__m128i x, __m128i y, std::uint32_t offsets[8])
{
    const __m128i across = _mm_set1_epi32(SCREEN_WIDTH << 16 | 1); // x by 1 plus y by the width
    _mm_storeu_si128(reinterpret_cast<__m128i*>(offsets), _mm_madd_epi16(_mm_unpacklo_epi16(x, y), across));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(offsets + 4), _mm_madd_epi16(_mm_unpackhi_epi16(x, y), across));
}

// Turns the eight bugs at and after `first`, which lie on the field, by the
// turns in the bytes of `turnBytes` and steps each one move, wrapping at the
// edges, as the loop of one bug does; stores their new headings and places
// and gives the squares' offsets. Headings stay in 0..5.
//
// Gives bit k set when the k-th bug's step wrapped or its old square lies
// past column `lastX` or row `lastY` of the field: the loops of the sizes
// whose squares may reach past the page clip those, and the others leave the
// bits unused.
inline unsigned stepEight(BugStore& store, int first, std::uint64_t turnBytes, EightPlaces& places, int lastX,
                          int lastY)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&store.x[first]));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&store.y[first]));
    const __m128i turns = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(turnBytes)), zero);
    __m128i heading = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&store.heading[first])), turns);
#if defined(__wasm_simd128__)
    // a heading past 5 wraps to the lesser of it and it less 6, as unsigned
    // numbers: less 6, a heading below 6 wraps past every other, and the
    // minimum takes two instructions where the SSE2 form takes three and a
    // constant rebuilt at each use
    heading = reinterpret_cast<__m128i>(
        wasm_u16x8_min(reinterpret_cast<v128_t>(heading), wasm_i16x8_sub(reinterpret_cast<v128_t>(heading),
                                                                           wasm_i16x8_splat(6))));
#else
    heading = _mm_sub_epi16(heading, _mm_and_si128(_mm_cmpgt_epi16(heading, everyLane(5)), everyLane(6)));
#endif
    // the steps {0, 2, 2, 0, -2, -2} across and {2, 1, -1, -2, -1, 1} down,
    // from comparisons, since SSE2 looks nothing up by lane
    const __m128i right = _mm_and_si128(_mm_cmpgt_epi16(heading, zero), _mm_cmplt_epi16(heading, everyLane(3)));
    const __m128i left = _mm_cmpgt_epi16(heading, everyLane(3));
    const __m128i dx = _mm_slli_epi16(_mm_sub_epi16(left, right), 1);
    const __m128i upright = _mm_or_si128(_mm_cmpeq_epi16(heading, zero), _mm_cmpeq_epi16(heading, everyLane(3)));
    const __m128i up = _mm_and_si128(_mm_cmpgt_epi16(heading, everyLane(1)), _mm_cmplt_epi16(heading, everyLane(5)));
    const __m128i dy = _mm_sub_epi16(_mm_xor_si128(_mm_sub_epi16(everyLane(1), upright), up), up);
    __m128i wrapped = zero;
    const __m128i newX = wrappedOnto(_mm_add_epi16(x, dx), WORLD_WIDTH, wrapped);
    const __m128i newY = wrappedOnto(_mm_add_epi16(y, dy), WORLD_HEIGHT, wrapped);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&store.heading[first]), heading);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&store.x[first]), newX);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&store.y[first]), newY);
    const __m128i step =
        _mm_or_si128(_mm_andnot_si128(wrapped, heading), _mm_and_si128(wrapped, everyLane(WRAPPED_STEP)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(places.stepWords), _mm_slli_epi16(step, 3));
    pageOffsets(x, y, places.oldCorner);
    pageOffsets(newX, newY, places.corner);
    const __m128i nearEdge = _mm_or_si128(_mm_cmpgt_epi16(x, everyLane(lastX)), _mm_cmpgt_epi16(y, everyLane(lastY)));
    const __m128i clipped = _mm_or_si128(wrapped, nearEdge);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(clipped, clipped)) & 0xFF);
}

// The energy colours of eight bugs, as bugColourIn gives them and drawableColour
// keeps them, by a colour step of 1..32767, each in every byte of a word.
//
// The quotient comes from a division of floats: both numbers are exact, the
// quotient is correctly rounded, and below 16 it lies at least 1/32767 from
// the next whole number, far more than its rounding, so that it is cut to the
// whole number C++ gives; at 16 and past, and below -16, every colour is 15,
// and the rounding keeps a quotient on its side of 16 (a build that allows
// inexact float division would break this).
inline void energyColourWords(__m128i energies, __m128 colourStep, std::uint64_t words[8])
{
    const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(energies, energies), 16);
    const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(energies, energies), 16);
    const __m128i quotients = _mm_packs_epi32(truncatedToWhole(_mm_div_ps(_mm_cvtepi32_ps(low), colourStep)),
                                              truncatedToWhole(_mm_div_ps(_mm_cvtepi32_ps(high), colourStep)));
    // below 0 or past 15 (as an unsigned number, both past it) gives 15
    const __m128i flip = everyLane(-32768);
    const __m128i colours = _mm_xor_si128(
        _mm_min_epi16(_mm_xor_si128(_mm_adds_epi16(quotients, everyLane(1)), flip), _mm_xor_si128(everyLane(15), flip)),
        flip);
    const __m128i bytes = _mm_packus_epi16(colours, colours);
    const __m128i pairs = _mm_unpacklo_epi8(bytes, bytes);
    const __m128i fours[2] = {_mm_unpacklo_epi16(pairs, pairs), _mm_unpackhi_epi16(pairs, pairs)};
    for (int half = 0; half < 2; ++half) {
        const __m128i four = fours[half];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words + 4 * half), _mm_unpacklo_epi32(four, four));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words + 4 * half + 2), _mm_unpackhi_epi32(four, four));
    }
}

// The food a bug's new square holds, as the move pass counts it. V8 works
// out a pure value where it is used: a sum first used after the eight bugs'
// squares are drawn keeps every page word it reads in a spilled register
// until then. Stored as soon as it is counted, which V8 keeps in order with
// the page's stores, each bug's sum is made before its squares are drawn,
// and the WebAssembly loop moves each block of eight in a tenth fewer
// instructions.
#if defined(__wasm_simd128__)
using FoodWord = volatile std::uint64_t;
constexpr bool FOOD_STORED_FIRST = true;
#else
using FoodWord = std::uint64_t;
constexpr bool FOOD_STORED_FIRST = false;
#endif

// The bacteria each of eight bugs ate, from the food under its square as the
// loop counts it: a word of bytes that sum to 16 for each bacterium, 64 at most.
//
// The words are put together in registers, not read back as vectors: the
// words just stored would reach a wider load only after every store to the
// page before them had gone to the cache.
inline __m128i mealsOf(const FoodWord* food)
{
#if defined(__wasm_simd128__)
    return _mm_srli_epi16(reinterpret_cast<__m128i>(byteSumsOfEightWords(food)), 4);
#else
    const __m128i zero = _mm_setzero_si128();
    __m128i sums[4]; // two words' sums, each in the low bits of its half
    for (int pair = 0; pair < 4; ++pair) {
        const __m128i words = _mm_set_epi64x(static_cast<long long>(food[2 * pair + 1]),
                                             static_cast<long long>(food[2 * pair]));
        sums[pair] = _mm_sad_epu8(words, zero);
    }
    // the sums, all below 2^15, in 16-bit lanes one after another
    const __m128i eight = _mm_packs_epi32(_mm_packs_epi32(sums[0], sums[1]), _mm_packs_epi32(sums[2], sums[3]));
    return _mm_srli_epi16(eight, 4);
#endif
}

// Ages the eight bugs at and after `first` by a turn and feeds them, as the
// loop of one bug does: `energies` are theirs before the move, `meals` the
// bacteria each ate, at most 64, so that every sum fits in 32 bits.
inline void feedEight(BugStore& store, int first, __m128i energies, __m128i meals, std::int16_t bactenergy,
                      std::int16_t maxenergy)
{
    // the meal by bactenergy plus the energy by 1, in one multiply and add
    const __m128i byMeal = _mm_set1_epi32(1 << 16 | static_cast<std::uint16_t>(bactenergy));
    const __m128i most = _mm_set1_epi32(maxenergy);
    const __m128i one = _mm_set1_epi32(1);
    __m128i halves[2] = {_mm_unpacklo_epi16(meals, energies), _mm_unpackhi_epi16(meals, energies)};
    for (__m128i& energy : halves) {
        energy = _mm_sub_epi32(_mm_madd_epi16(energy, byMeal), one);
        const __m128i capped = _mm_cmpgt_epi32(energy, most);
        energy = _mm_or_si128(_mm_andnot_si128(capped, energy), _mm_and_si128(capped, most));
        // the low 16 bits, as the store into 16 bits keeps them
        energy = _mm_srai_epi32(_mm_slli_epi32(energy, 16), 16);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&store.energy[first]), _mm_packs_epi32(halves[0], halves[1]));
    for (int half = 0; half < 2; ++half) {
        auto* ages = reinterpret_cast<__m128i*>(&store.age[first + 4 * half]);
        _mm_storeu_si128(ages, _mm_add_epi32(_mm_loadu_si128(ages), one));
    }
}

#endif
