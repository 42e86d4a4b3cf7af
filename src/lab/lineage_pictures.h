#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/lineage_clades.h"

struct LineageTracker;
struct World;

// A band's edges at each row, in pixels from the plot's top; top == bottom
// where the clade has no living member (or has yet to arise).
struct MullerBand {
    std::int64_t id = 0;
    std::int32_t parent = -1; // index of the band it is nested in; -1 for a founder line
    std::int32_t origin = 0;
    std::int32_t firstRow = 0;
    std::int32_t pooled = 0; // the founder lines drawn together in this band, when it pools them
    std::vector<double> top;
    std::vector<double> bottom;
};

// The bands drawn, parents before their children: the founder lines stacked
// over the whole height (when there are dozens, those with the smallest
// peak shares pooled into one band at the bottom, of id 0), each clade
// centred inside its nearest drawn ancestor with its siblings beside it.
// Rows are those of `rows`.
std::vector<MullerBand> mullerBands(const CladeShares& shares, const std::vector<std::size_t>& rows, double height);

// At most `most` rows, evenly spread, the first and last always among them.
std::vector<std::size_t> pickedRows(std::size_t count, std::size_t most);

std::string mullerSvg(const std::string& title, const CladeShares& shares);

// The share of each value of every trait at each row as a strip of cells,
// from the text of a run's genes file, with the mean drawn over it. Each
// cell carries its count as data-count, the file's own number.
std::string geneStripsSvg(const std::string& title, const std::string& geneCsv, const CladeShares& shares);
