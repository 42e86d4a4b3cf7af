#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct LineageTracker;
struct World;

// How many living bugs one clade (an organism and all its descendants) had
// at each CSV row from its origin on.
struct CladeHistory {
    std::int64_t id = 0;
    std::int64_t parentId = 0; // 0 for a founder
    std::int32_t node = 0;     // its node in the tracker while it is kept
    std::int32_t origin = 0;
    std::int32_t firstRow = 0; // the row of counts[0]
    bool founder = false;
    bool reachedTenth = false;
    std::vector<std::int32_t> counts;
};

// The clades a Muller plot draws, gathered row by row. A clade is followed
// while it has living members; once it held a tenth of the living at a row,
// or when it is a founder line, it stays to the end. The rest go as soon as
// they die out, so that what is kept is bounded by the living clades and
// the few that ever mattered.
struct CladeShares {
    std::vector<std::int32_t> generations;
    std::vector<std::int32_t> populations;
    std::unordered_map<std::int64_t, CladeHistory> clades;
    std::vector<std::int32_t> scratch; // living members per node
    std::vector<char> seen;            // nodes reached from the living
    std::vector<std::int32_t> touched; // those nodes
};

void appendCladeRow(CladeShares& shares, const LineageTracker& lineage, const World& world);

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
