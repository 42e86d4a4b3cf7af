#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "world/random.h"
#include "world/world_constants.h"

struct DisplaySurface;
struct World;

// Step of one move per heading; y grows downward.
constexpr int DX[6] = {0, 2, 2, 0, -2, -2};
constexpr int DY[6] = {2, 1, -1, -2, -1, 1};

// The one shape in which bugs are drawn and erased: (x, y) to (x + size,
// y + size), both corners included, in the current drawing colour.
void drawBugSquare(DisplaySurface& surface, std::int16_t x, std::int16_t y, std::int16_t size);

// The turn 0..5 that a bug with these genes takes; spends one draw only when
// some gene is positive. The turn is the first positive gene whose sum reaches
// the remainder of the draw by the sum of all positive genes; a remainder of 0
// takes the first positive gene, as 1 does. Inline, because every bug of every
// turn asks; the generator state may be a copy that the caller stores back.
//
// The sums up to each turn only grow, so the turn is the count of those below
// the remainder: counted rather than searched, so that a random turn costs no
// mispredicted branch.
inline int chooseTurnOneByOne(const std::int16_t genes[6], std::uint32_t& state)
{
    int reach[GENE_COUNT]; // the sum of the positive genes up to each turn
    int total = 0;         // six 16-bit genes may sum past 16 bits
    for (int k = 0; k < GENE_COUNT; ++k) {
        total += genes[k] > 0 ? genes[k] : 0;
        reach[k] = total;
    }
    if (total == 0)
        return 3; // no wish to turn anywhere: the bug reverses
    int remainder = drawRandom(state) % total;
    int wanted = remainder > 0 ? remainder : 1;
    // the sign of reach - wanted is the comparison, with no flag to read back
    unsigned turn = 0;
    for (int k = 0; k < GENE_COUNT; ++k)
        turn += static_cast<unsigned>(reach[k] - wanted) >> 31;
    return static_cast<int>(turn);
}

#if defined(__SSE2__)
// The same choice with the six sums side by side in two vectors of four, on
// every x86-64: the sums and comparisons take a third of the instructions.
inline int chooseTurn(const std::int16_t genes[6], std::uint32_t& state)
{
    const __m128i zero = _mm_setzero_si128();
    // genes 0..3 and 4..5 in two loads, so that nothing past the bug is read
    std::int32_t lastTwo;
    std::memcpy(&lastTwo, genes + 4, sizeof lastTwo);
    const __m128i all = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(genes)),
                                           _mm_cvtsi32_si128(lastTwo));
    const __m128i positive = _mm_max_epi16(all, zero); // lanes 6 and 7 stay 0
    __m128i low = _mm_unpacklo_epi16(positive, zero);  // genes 0..3 as 32 bits
    __m128i high = _mm_unpackhi_epi16(positive, zero); // genes 4, 5, then 0, 0
    low = _mm_add_epi32(low, _mm_slli_si128(low, 4));
    low = _mm_add_epi32(low, _mm_slli_si128(low, 8)); // sums up to turns 0..3
    high = _mm_add_epi32(high, _mm_slli_si128(high, 4));
    high = _mm_add_epi32(high, _mm_shuffle_epi32(low, 0xFF)); // up to turns 4, 5
    const int total = _mm_cvtsi128_si32(_mm_shuffle_epi32(high, 0x55));
    if (total == 0)
        return 3; // no wish to turn anywhere: the bug reverses
    int remainder = drawRandom(state) % total;
    const __m128i wanted = _mm_set1_epi32(remainder > 0 ? remainder : 1);
    const int lowBelow = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(low, wanted)));
    const int highBelow = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(high, wanted))) & 3;
    // the sums below come first, so the bits form a run from bit 0
    const unsigned below = static_cast<unsigned>(lowBelow | highBelow << 4);
    return 31 - __builtin_clz(below + 1);
}
#else
inline int chooseTurn(const std::int16_t genes[6], std::uint32_t& state)
{
    return chooseTurnOneByOne(genes, state);
}
#endif

// First step of every turn: every live bug turns, steps, wraps, eats, ages.
void moveAndFeed(World& world);
