#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct LineageTracker;
struct World;

// How many living bugs one clade (an organism and all its descendants) had
// at each CSV row from its origin on, up to the last row where it had any: a
// clade that died out can have no member again, and a row past the end of
// `counts` holds none (see cladeCountAt), so that the founder lines and the
// clades that once mattered, kept to the end, hold no rows of zeros.
struct CladeHistory {
    std::int64_t id = 0;
    std::int64_t parentId = 0; // 0 for a founder
    std::int32_t node = 0;     // its node in the tracker while it is kept
    std::int32_t origin = 0;
    std::int32_t firstRow = 0; // the row of counts[0]
    bool founder = false;
    bool reachedTenth = false;
    std::vector<std::int32_t> counts; // ends at its last row with members
};

// The clade's living members at a row, zero before it arose and after it
// died out.
std::int32_t cladeCountAt(const CladeHistory& history, std::size_t row);

// Takes off the zeros that end a history, as a clade that died out keeps them.
void trimDeadCounts(CladeHistory& history);

// The clades side by side in one array in id order, so that a row's pass over
// every clade reads memory in order, and every parent comes before its
// daughters; an id is found by a binary search. An emplace or an erase from
// outside a row marks the table edited, so that the next row rebuilds what it
// keeps beside the table (see CladeShares) rather than trust it.
struct CladeTable {
    using Entry = std::pair<std::int64_t, CladeHistory>;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;
    std::vector<Entry> entries;
    bool edited = false;

    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    std::size_t count(std::int64_t id) const { return find(id) != end() ? 1 : 0; }
    iterator find(std::int64_t id);
    const_iterator find(std::int64_t id) const;
    const CladeHistory& at(std::int64_t id) const;
    // adds the clade in its place unless one of its id is there already
    void emplace(std::int64_t id, CladeHistory history);
    // returns the place of the clade that follows
    iterator erase(iterator at);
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
    CladeTable clades;
    // kept from row to row beside the table, so that a row climbs from a bug
    // only as far as a clade it knows: every clade with members has its node
    // here, and its parent clade's place below
    // by node: the clade's id, which tells whether the node holds its
    // organism still, and its place, apart since only the place moves
    std::vector<std::int64_t> nodeIds;
    std::vector<std::int32_t> nodePlaces;
    std::vector<std::int32_t> parents; // by place: the parent clade's, -1 for a founder or a clade that died out
    // a row's own, empty or zero between rows
    std::vector<std::int32_t> members; // by place: living members at this row
    std::vector<std::int32_t> moved;   // by place: where the row's pass moves the clade
    std::vector<char> reached;         // by node: a new clade's, living or not
    std::vector<std::int32_t> fresh;   // nodes reached that are no clade yet
    std::vector<NodeById> byId;        // those, with their ids, in id order
    std::vector<std::int32_t> freshAt; // by id from the lowest new one: its node, for putting them in order
    std::vector<std::vector<std::int32_t>> spareCounts; // emptied, of clades gone, for new ones to fill
};

void appendCladeRow(CladeShares& shares, const LineageTracker& lineage, const World& world);

// Forgets the last row, as if it had never been counted: the clades that
// arose at it go, and a clade whose members it showed at none stays, since
// it would have gone at the next row anyway.
void dropLastCladeRow(CladeShares& shares);
