#pragma once

#include <cstdint>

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
// some gene is positive. Inline, because every bug of every turn asks; the
// generator state may be a copy that the caller stores back.
inline int chooseTurn(const std::int16_t genes[6], std::uint32_t& state)
{
    int reach[GENE_COUNT]; // the sum of the positive genes up to each turn
    int total = 0;         // six 16-bit genes may sum past 16 bits
    for (int k = 0; k < GENE_COUNT; ++k) {
        total += genes[k] > 0 ? genes[k] : 0;
        reach[k] = total;
    }
    if (total == 0)
        return 3; // no wish to turn anywhere: the bug reverses
    // The turn is the first positive gene whose sum reaches the remainder; a
    // remainder of 0 takes the first positive gene, as 1 does. Counted rather
    // than searched, so that a random turn costs no mispredicted branch.
    int remainder = drawRandom(state) % total;
    int wanted = remainder > 0 ? remainder : 1;
    // the sign of reach - wanted is the comparison, with no flag to read back
    unsigned turn = 0;
    for (int k = 0; k < GENE_COUNT; ++k)
        turn += static_cast<unsigned>(reach[k] - wanted) >> 31;
    return static_cast<int>(turn);
}

// First step of every turn: every live bug turns, steps, wraps, eats, ages.
void moveAndFeed(World& world);
