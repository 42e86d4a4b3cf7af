#pragma once

#include <cstdint>

#include "screen/display_surface.h"
#include "world/world_constants.h"

struct World;

// What one CSV row says about a world, kept as exact integer sums so that
// the means are formed once, the same way, wherever they are printed.
struct RunRow {
    std::int32_t generation;
    std::int32_t population;
    std::int64_t geneSums[GENE_COUNT];
    std::int64_t sizeSum;
    std::int32_t bacteria;
};

// Pixels of the bacterium colour on a whole page, status line included, as
// the picture shows it; counted with the widest vectors the host runs.
std::int32_t countBacteria(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH]);

// The ways of counting, each giving the same number: eight pixels to a word,
// SSE2's sixteen, AVX2's thirty-two.
enum class CountWidth { words, sse2, avx2 };

// Whether this build on this host counts in that width.
bool countsIn(CountWidth width);

// The count in one width, which countsIn must allow.
std::int32_t countBacteriaIn(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH], CountWidth width);

// A world as a row: bugs 1..population and page 0.
RunRow measureWorld(const World& world);
