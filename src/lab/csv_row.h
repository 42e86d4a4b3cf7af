#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/display_surface.h"
#include "world/world_constants.h"

// The columns of a run's CSV, in order.
extern const char CSV_HEADER[];

// What one CSV row says about the world, kept as exact integer sums so that
// the means are formed once, the same way, wherever they are printed.
struct RunRow {
    std::int32_t generation;
    std::int32_t population;
    std::int64_t geneSums[GENE_COUNT];
    std::int64_t sizeSum;
    std::int32_t bacteria;
};

// Room for the longest row: ten numbers with their separators.
constexpr std::size_t CSV_ROW_BYTES = 256;

// Pixels of the bacterium colour on a whole page, status line included, as
// the picture shows it.
std::int32_t countBacteria(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH]);

// The world of this thread as a row: bugs 1..population and page 0.
RunRow measureWorld();

// A mean as the CSV prints it, "%.4f" of sum / population in double; empty
// when there is no bug. `out` holds 32 bytes.
void formatMean(std::int64_t sum, std::int32_t count, char out[32]);

// The row with its line end; returns its length.
std::size_t formatCsvRow(const RunRow& row, char out[CSV_ROW_BYTES]);

// A mean as a number for charts; only meaningful when population > 0.
double rowMean(std::int64_t sum, std::int32_t count);
