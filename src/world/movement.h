#pragma once

#include <cstdint>

#include <emmintrin.h>

#include "world/random.h"
#include "world/world_constants.h"

// Step of one move per heading; y grows downward.
constexpr int DX[6] = {0, 2, 2, 0, -2, -2};
constexpr int DY[6] = {2, 1, -1, -2, -1, 1};

// The one shape in which bugs are drawn and erased: (x, y) to (x + size,
// y + size), both corners included, in the current drawing colour.
void drawBugSquare(std::int16_t x, std::int16_t y, std::int16_t size);

// The turn 0..5 that a bug with these genes takes; spends one draw only when
// some gene is positive. Inline, because every bug of every turn asks; the
// generator state may be a copy that the caller stores back.
//
// The turn is the first positive gene whose running sum of positive genes
// reaches the remainder of a draw; a remainder of 0 takes the first positive
// gene, as 1 does. The six sums are made side by side in one SSE2 register,
// and since they never fall, the sums below the wanted value are the first
// lanes: their count is found at once from the comparison mask, so a random
// turn costs no mispredicted branch.
inline int chooseTurnFrom(const std::int16_t genes[6], std::uint32_t& state)
{
    static_assert(GENE_COUNT == 6, "the lanes hold six genes");
    const __m128i zero = _mm_setzero_si128();
    // genes 0..3 in one load and 4, 5 one by one: a 16-byte load could run
    // past the last bug's genes
    __m128i gene = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(genes));
    gene = _mm_insert_epi16(gene, genes[4], 4);
    gene = _mm_insert_epi16(gene, genes[5], 5);
    gene = _mm_max_epi16(gene, zero);
    // in 32 bits, as six 16-bit genes may sum past 16 bits
    __m128i low = _mm_unpacklo_epi16(gene, zero);  // genes 0..3
    __m128i high = _mm_unpackhi_epi16(gene, zero); // genes 4, 5, then zeros
    low = _mm_add_epi32(low, _mm_slli_si128(low, 4));
    low = _mm_add_epi32(low, _mm_slli_si128(low, 8)); // sums up to genes 0..3
    high = _mm_add_epi32(high, _mm_slli_si128(high, 4));
    high = _mm_add_epi32(high, _mm_shuffle_epi32(low, 0xFF)); // sums up to genes 4, 5, then unused
    int total = _mm_cvtsi128_si32(_mm_shuffle_epi32(high, 0x55));
    if (total == 0)
        return 3; // no wish to turn anywhere: the bug reverses
    int remainder = drawRandomFrom(state) % total;
    int wanted = remainder > 0 ? remainder : 1;
    const __m128i want = _mm_set1_epi32(wanted);
    // two mask bits a lane; the sum up to gene 5 is the total, never below
    // the wanted value, so the lowest clear bit is at most that lane's
    __m128i below = _mm_packs_epi32(_mm_cmpgt_epi32(want, low), _mm_cmpgt_epi32(want, high));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(below));
    return __builtin_ctz(~mask) / 2;
}

inline int chooseTurn(const std::int16_t genes[6])
{
    return chooseTurnFrom(genes, randomState);
}

// First step of every turn: every live bug turns, steps, wraps, eats, ages.
void moveAndFeed();
