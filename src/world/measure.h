#pragma once

#include <cstdint>

#include "screen/display_surface.h"
#include "world/page_changes.h"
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
// SSE2's sixteen, AVX2's thirty-two, AVX-512's sixty-four.
enum class CountWidth { words, sse2, avx2, avx512 };

// Whether this build on this host counts in that width.
bool countsIn(CountWidth width);

// The count in one width, which countsIn must allow.
std::int32_t countBacteriaIn(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH], CountWidth width);

// A world as a row: bugs 1..population and page 0.
RunRow measureWorld(const World& world);

// The row's generation, population and sums of genes and sizes, summed in a
// width that countsIn allows (AVX-512 sums as AVX2); its bacteria are 0.
RunRow measureGenesIn(const World& world, CountWidth width);

// The bacteria of page 0 kept tile by tile, so that after a turn of a small
// world only the few tiles it marked are counted again.
//
// The row's sums of genes and sizes are kept beside them: they change only
// when a bug is born or dies, which most turns of a large world see nobody do.
struct KeptBacteria {
    bool known; // false: the tiles are counted afresh
    std::int32_t total;
    std::int16_t tiles[TILES_DOWN][TILES_ACROSS];
    bool sumsKnown; // false: the genes and sizes are summed afresh
    RunRow sums;    // the last row's, its bacteria left out
};

// The count of page 0 as countBacteria gives it, from the kept one and the
// tiles marked since; the marks are cleared. A world loaded or replaced
// between turns wants every tile marked, or `kept` not known.
std::int32_t countChangedBacteria(KeptBacteria& kept, PageChanges& changes,
                                  const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH]);

// The bacteria of one tile, band `band` down and `tile` across, counted in a
// width that countsIn allows (AVX2 counts as SSE2 here).
int countTileIn(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH], int band, int tile, CountWidth width);

// measureWorld with the count kept through the turns' marks, and the sums of
// genes and sizes kept while no bug is born or dies.
RunRow measureWorldKept(const World& world, KeptBacteria& kept, PageChanges& changes);
