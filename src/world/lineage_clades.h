#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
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

// The clades by id, side by side in one array, so that a row's pass over
// every clade reads memory in order rather than a node of a hash table apart
// for each; the index finds one by its id. Its order is no one's: an erase
// moves the last clade into the gap, and whoever needs an order sorts.
struct CladeTable {
    using Entry = std::pair<std::int64_t, CladeHistory>;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;
    std::vector<Entry> entries;
    std::unordered_map<std::int64_t, std::int32_t> index; // an id's place in entries

    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    std::size_t count(std::int64_t id) const { return index.count(id); }
    iterator find(std::int64_t id);
    const_iterator find(std::int64_t id) const;
    const CladeHistory& at(std::int64_t id) const { return entries[static_cast<std::size_t>(index.at(id))].second; }
    // adds the clade unless one of its id is there already
    void emplace(std::int64_t id, CladeHistory history);
    // returns the place of the clade that follows in a pass, which is the
    // erased one's own, now holding the clade that was last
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
