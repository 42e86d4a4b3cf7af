#pragma once

#include <cstdint>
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

// A node reached at a row beside its organism's id, for sorting by id.
struct NodeById {
    std::int64_t id;
    std::int32_t node;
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
    std::vector<NodeById> byId;        // those of them that are new clades, with their ids
    std::vector<std::int32_t> waiting; // daughters reached per node yet to add their members
    std::vector<std::int32_t> ready;   // nodes whose daughters reached have all added theirs
};

void appendCladeRow(CladeShares& shares, const LineageTracker& lineage, const World& world);

// Forgets the last row, as if it had never been counted: the clades that
// arose at it go, and a clade whose members it showed at none stays, since
// it would have gone at the next row anyway.
void dropLastCladeRow(CladeShares& shares);
