#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The clades themselves are gathered beside a run's lineage, in the world
// layer, so that a state can carry them; here they are laid out and coloured.
#include "world/lineage_clades.h"

// Keeps only the rows marked in `kept` (one mark a row), with every clade's
// counts at them, so that a plot drawn while a run goes on holds a bounded
// number of rows.
void keepCladeRows(CladeShares& shares, const std::vector<char>& kept);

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

// A band's colour: each surviving line its own, the lines that died out
// grey, and the clades inside a line alternately lighter and its own, so
// that a nest reads as one family and each of its levels stands apart.
struct BandColours {
    std::vector<std::string> fill;
    std::vector<std::size_t> survivors; // founder bands living at the last row
};

BandColours mullerBandColours(const std::vector<MullerBand>& bands, double height);

// A colour "#rrggbb" mixed with white, `light` of the way.
std::string lightenedColour(const char* colour, double light);
