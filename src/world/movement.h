#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "world/random.h"
#include "world/wasm_in_range.h"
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
[[gnu::always_inline]] inline int chooseTurn(const std::int16_t genes[6], std::uint32_t& state)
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

// The turns of four bugs in slots one after another, as chooseTurn gives them
// bug by bug, with the generator left where those four choices leave it: a
// pass that moves many bugs chooses four turns at a time, since no move
// changes the genes or draws.
struct FourTurns {
    std::uint32_t bytes; // the turn of the k-th bug in byte k

    int of(int bug) const { return static_cast<int>(bytes >> (8 * bug) & 0xFFu); }
};

// For each set of bugs among four that spend no draw (bit k for the k-th),
// the jump of the generator up to and including each bug's draw.
struct FourJumps {
    RandomJump upTo[4];
};

struct FourJumpTable {
    FourJumps of[16];

    constexpr const FourJumps& operator[](int noneBits) const { return of[noneBits]; }
};

constexpr FourJumpTable fourJumpTable()
{
    FourJumpTable table{};
    for (int noneBits = 0; noneBits < 16; ++noneBits) {
        int draws = 0;
        for (int bug = 0; bug < 4; ++bug) {
            draws += (noneBits >> bug & 1) == 0 ? 1 : 0;
            table.of[noneBits].upTo[bug] = jumpOf(draws);
        }
    }
    return table;
}

constexpr FourJumpTable FOUR_JUMPS = fourJumpTable();

#if defined(__wasm_simd128__)
// FOUR_JUMPS with the multipliers apart from the increments, so that the four
// of each are one load, where pairs take two loads and two shuffles.
struct FourJumpLanes {
    std::uint32_t multipliers[4];
    std::uint32_t increments[4];
};

struct FourJumpLaneTable {
    FourJumpLanes of[16];

    constexpr const FourJumpLanes& operator[](int noneBits) const { return of[noneBits]; }
};

constexpr FourJumpLaneTable fourJumpLaneTable()
{
    FourJumpLaneTable table{};
    for (int noneBits = 0; noneBits < 16; ++noneBits)
        for (int bug = 0; bug < 4; ++bug) {
            table.of[noneBits].multipliers[bug] = FOUR_JUMPS[noneBits].upTo[bug].multiplier;
            table.of[noneBits].increments[bug] = FOUR_JUMPS[noneBits].upTo[bug].increment;
        }
    return table;
}

constexpr FourJumpLaneTable FOUR_JUMP_LANES = fourJumpLaneTable();
#endif

#if defined(__SSE2__)
// A bug's genes 0..3 and 4..5 in the low lanes of two vectors, in two loads,
// so that nothing past the bug is read.
inline __m128i firstFourGenes(const std::int16_t genes[GENE_COUNT])
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(genes));
}

inline __m128i lastTwoGenes(const std::int16_t genes[GENE_COUNT])
{
    std::int32_t two;
    std::memcpy(&two, genes + 4, sizeof two);
    return _mm_cvtsi32_si128(two);
}

// Four floats cut to whole numbers toward zero. WebAssembly's SSE2 mapping
// takes each lane out and back, and even its own cut checks each lane; for
// the numbers here, all within 2^22 of 0, a cut in range agrees with both.
inline __m128i truncatedToWhole(__m128 values)
{
#if defined(__wasm_simd128__)
    return reinterpret_cast<__m128i>(truncatedInRange(reinterpret_cast<v128_t>(values)));
#else
    return _mm_cvttps_epi32(values);
#endif
}

// The remainders of the draws that four generator states give (as drawOf
// takes them) by four sums, from a division of floats: draws are below 2^15
// and sums below 2^18, so the correctly rounded quotient never reaches the
// next whole number and the remainder is worked out exactly (a build that
// allows inexact float division would break this). One division serves four
// bugs, where the one-bug choice waits for a division of its own.
inline __m128i drawRemainders(__m128i states, __m128i sums)
{
    const __m128 draw = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(states, 16), _mm_set1_epi32(0x7FFF)));
    const __m128 sum = _mm_cvtepi32_ps(sums);
#if defined(__wasm_simd128__)
    return reinterpret_cast<__m128i>(remaindersInRange(reinterpret_cast<v128_t>(draw), reinterpret_cast<v128_t>(sum)));
#else
    const __m128 quotient = _mm_cvtepi32_ps(truncatedToWhole(_mm_div_ps(draw, sum)));
    return truncatedToWhole(_mm_sub_ps(draw, _mm_mul_ps(quotient, sum)));
#endif
}

// Lanes hold the four bugs, one vector per gene.
inline FourTurns chooseFourTurns(const std::int16_t (*genes)[GENE_COUNT], std::uint32_t& state)
{
    const __m128i zero = _mm_setzero_si128();
    const auto firstFour = [genes](int bug) { return firstFourGenes(genes[bug]); };
    const auto lastTwo = [genes](int bug) { return lastTwoGenes(genes[bug]); };
    // genes 0 and 1, 2 and 3, 4 and 5 of the four bugs, as 16-bit lanes
    const __m128i ab = _mm_unpacklo_epi16(firstFour(0), firstFour(1));
    const __m128i cd = _mm_unpacklo_epi16(firstFour(2), firstFour(3));
    const __m128i efAb = _mm_unpacklo_epi16(lastTwo(0), lastTwo(1));
    const __m128i efCd = _mm_unpacklo_epi16(lastTwo(2), lastTwo(3));
    const __m128i pairs[3] = {_mm_max_epi16(_mm_unpacklo_epi32(ab, cd), zero),
                              _mm_max_epi16(_mm_unpackhi_epi32(ab, cd), zero),
                              _mm_max_epi16(_mm_unpacklo_epi32(efAb, efCd), zero)};
    __m128i reach[GENE_COUNT]; // the sums of the positive genes up to each turn
    __m128i total = zero;
    for (int k = 0; k < GENE_COUNT; ++k) {
        const __m128i gene = k % 2 == 0 ? _mm_unpacklo_epi16(pairs[k / 2], zero) : _mm_unpackhi_epi16(pairs[k / 2], zero);
        total = _mm_add_epi32(total, gene);
        reach[k] = total;
    }
    // a bug with no positive gene reverses and spends no draw, which many
    // seeded bugs do: the draws skip it with no branch to mispredict
    const __m128i none = _mm_cmpeq_epi32(total, zero);
    const int noneBits = _mm_movemask_ps(_mm_castsi128_ps(none));
    // where each bug's draw leaves the generator, worked out from the state
    // before the four and not one from another, so that the four multiplies
    // need not wait for each other
    const FourJumps& jumps = FOUR_JUMPS[noneBits];
    const __m128i states = _mm_setr_epi32(
        static_cast<int>(jumped(state, jumps.upTo[0])), static_cast<int>(jumped(state, jumps.upTo[1])),
        static_cast<int>(jumped(state, jumps.upTo[2])), static_cast<int>(jumped(state, jumps.upTo[3])));
    state = jumped(state, jumps.upTo[3]);
    // a sum of 1 where there is none, not to divide by 0
    const __m128i remainder = drawRemainders(states, _mm_sub_epi32(total, none));
    // a remainder of 0 takes the first positive gene, as 1 does
    const __m128i wanted = _mm_sub_epi32(remainder, _mm_cmpeq_epi32(remainder, zero));
    __m128i turn = zero; // the count of sums below the wanted one
    for (int k = 0; k < GENE_COUNT; ++k)
        turn = _mm_sub_epi32(turn, _mm_cmplt_epi32(reach[k], wanted));
    turn = _mm_or_si128(_mm_andnot_si128(none, turn), _mm_and_si128(none, _mm_set1_epi32(3)));
    // four bytes in a register, not a vector in memory for four loads
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(turn, zero), zero);
    return FourTurns{static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed))};
}
#else
inline FourTurns chooseFourTurns(const std::int16_t (*genes)[GENE_COUNT], std::uint32_t& state)
{
    FourTurns turns{0};
    for (int bug = 0; bug < 4; ++bug)
        turns.bytes |= static_cast<std::uint32_t>(chooseTurn(genes[bug], state)) << (8 * bug);
    return turns;
}
#endif

// The turns of eight bugs in slots one after another, in the bytes of one
// word, with the generator left where the eight choices leave it.
struct EightTurns {
    std::uint64_t bytes; // the turn of the k-th bug in byte k

    int of(int bug) const { return static_cast<int>(bytes >> (8 * bug) & 0xFFu); }
};

// The first four bugs' choice comes first, as it draws first.
inline EightTurns chooseEightTurnsByFours(const std::int16_t (*genes)[GENE_COUNT], std::uint32_t& state)
{
    const FourTurns first = chooseFourTurns(genes, state);
    const FourTurns second = chooseFourTurns(genes + 4, state);
    return EightTurns{std::uint64_t{first.bytes} | std::uint64_t{second.bytes} << 32};
}

#if defined(__SSE2__)
// As chooseFourTurns, with the eight bugs in 16-bit lanes: the positive genes
// are summed with saturation, and while the eight sums stay below 2^15 every
// lane is exact and compares as a signed number. Larger genes, which few runs
// breed, take the choice of four.
inline EightTurns chooseEightTurns(const std::int16_t (*genes)[GENE_COUNT], std::uint32_t& state)
{
    const __m128i zero = _mm_setzero_si128();
    const auto firstFour = [genes](int bug) { return firstFourGenes(genes[bug]); };
    const auto lastTwo = [genes](int bug) { return lastTwoGenes(genes[bug]); };
    // of four bugs, the first two and the next two genes of four loaded, bug by bug
    const auto firstTwo = [](__m128i a, __m128i b, __m128i c, __m128i d) {
        return _mm_unpacklo_epi32(_mm_unpacklo_epi16(a, b), _mm_unpacklo_epi16(c, d));
    };
    const auto nextTwo = [](__m128i a, __m128i b, __m128i c, __m128i d) {
        return _mm_unpackhi_epi32(_mm_unpacklo_epi16(a, b), _mm_unpacklo_epi16(c, d));
    };
    const __m128i low01 = firstTwo(firstFour(0), firstFour(1), firstFour(2), firstFour(3));
    const __m128i low23 = nextTwo(firstFour(0), firstFour(1), firstFour(2), firstFour(3));
    const __m128i high01 = firstTwo(firstFour(4), firstFour(5), firstFour(6), firstFour(7));
    const __m128i high23 = nextTwo(firstFour(4), firstFour(5), firstFour(6), firstFour(7));
    const __m128i low45 = firstTwo(lastTwo(0), lastTwo(1), lastTwo(2), lastTwo(3));
    const __m128i high45 = firstTwo(lastTwo(4), lastTwo(5), lastTwo(6), lastTwo(7));
    // each gene of the eight bugs
    const __m128i gene[GENE_COUNT] = {
        _mm_unpacklo_epi64(low01, high01), _mm_unpackhi_epi64(low01, high01), _mm_unpacklo_epi64(low23, high23),
        _mm_unpackhi_epi64(low23, high23), _mm_unpacklo_epi64(low45, high45), _mm_unpackhi_epi64(low45, high45),
    };
    __m128i reach[GENE_COUNT]; // the sums of the positive genes up to each turn
    __m128i total = zero;
    for (int k = 0; k < GENE_COUNT; ++k) {
        total = _mm_adds_epu16(total, _mm_max_epi16(gene[k], zero));
        reach[k] = total;
    }
    if ((_mm_movemask_epi8(total) & 0xAAAA) != 0)
        return chooseEightTurnsByFours(genes, state);
    const __m128i none = _mm_cmpeq_epi16(total, zero);
    const int noneBits = _mm_movemask_epi8(_mm_packs_epi16(none, none)) & 0xFF;
#if defined(__wasm_simd128__)
    const FourJumpLanes& lowJumps = FOUR_JUMP_LANES[noneBits & 15];
    const FourJumpLanes& highJumps = FOUR_JUMP_LANES[noneBits >> 4];
    // the state after the first four draws, and after all eight, is lane 3
    // of their states: it stays in a vector, with no scalar jump of its own
    const v128_t low = jumpedFour(wasm_i32x4_splat(static_cast<std::int32_t>(state)), lowJumps.multipliers,
                                  lowJumps.increments);
    const v128_t high = jumpedFour(wasm_i32x4_shuffle(low, low, 3, 3, 3, 3), highJumps.multipliers,
                                   highJumps.increments);
    state = static_cast<std::uint32_t>(wasm_i32x4_extract_lane(high, 3));
    const __m128i lowStates = reinterpret_cast<__m128i>(low);
    const __m128i highStates = reinterpret_cast<__m128i>(high);
#else
    const FourJumps& lowJumps = FOUR_JUMPS[noneBits & 15];
    const FourJumps& highJumps = FOUR_JUMPS[noneBits >> 4];
    const std::uint32_t middle = jumped(state, lowJumps.upTo[3]);
    const __m128i lowStates = _mm_setr_epi32(
        static_cast<int>(jumped(state, lowJumps.upTo[0])), static_cast<int>(jumped(state, lowJumps.upTo[1])),
        static_cast<int>(jumped(state, lowJumps.upTo[2])), static_cast<int>(middle));
    const __m128i highStates = _mm_setr_epi32(
        static_cast<int>(jumped(middle, highJumps.upTo[0])), static_cast<int>(jumped(middle, highJumps.upTo[1])),
        static_cast<int>(jumped(middle, highJumps.upTo[2])), static_cast<int>(jumped(middle, highJumps.upTo[3])));
    state = jumped(middle, highJumps.upTo[3]);
#endif
    const __m128i divisors = _mm_sub_epi16(total, none); // 1 where there is none, not to divide by 0
    const __m128i remainder = _mm_packs_epi32(drawRemainders(lowStates, _mm_unpacklo_epi16(divisors, zero)),
                                              drawRemainders(highStates, _mm_unpackhi_epi16(divisors, zero)));
#if defined(__wasm_simd128__)
    v128_t sums[GENE_COUNT];
    for (int k = 0; k < GENE_COUNT; ++k)
        sums[k] = reinterpret_cast<v128_t>(reach[k]);
    const __m128i turn = reinterpret_cast<__m128i>(
        turnsInRange(sums, reinterpret_cast<v128_t>(remainder), reinterpret_cast<v128_t>(none)));
#else
    // a remainder of 0 takes the first positive gene, as 1 does
    const __m128i wanted = _mm_sub_epi16(remainder, _mm_cmpeq_epi16(remainder, zero));
    __m128i turn = zero; // the count of sums below the wanted one
    for (int k = 0; k < GENE_COUNT; ++k)
        turn = _mm_sub_epi16(turn, _mm_cmplt_epi16(reach[k], wanted));
    turn = _mm_or_si128(_mm_andnot_si128(none, turn), _mm_and_si128(none, _mm_set1_epi16(3)));
#endif
    EightTurns turns;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&turns.bytes), _mm_packus_epi16(turn, zero));
    return turns;
}
#else
inline EightTurns chooseEightTurns(const std::int16_t (*genes)[GENE_COUNT], std::uint32_t& state)
{
    return chooseEightTurnsByFours(genes, state);
}
#endif

// chooseEightTurns built for AVX2, which the host must run; where no build
// for AVX2 exists, chooseEightTurns itself.
EightTurns chooseEightTurnsWithAvx2(const std::int16_t (*genes)[GENE_COUNT], std::uint32_t& state);

// First step of every turn: every live bug turns, steps, wraps, eats, ages.
// The pass is built for AVX2 as well, which it takes where the host runs it.
// When `food` is given, the change the pass makes to the bacteria of the
// drawing page, squares of the bacterium's colour included, is added to it.
void moveAndFeed(World& world, std::int32_t* food = nullptr);

// The pass with AVX2 or without, which must give the same world; AVX2 only
// where the host runs it.
void moveAndFeedWith(World& world, bool withAvx2, std::int32_t* food = nullptr);
