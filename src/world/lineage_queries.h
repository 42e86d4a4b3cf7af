#pragma once

#include <cstdint>
#include <vector>

struct LineageTracker;
struct World;

// What an inspector asks of a tracker: an organism by its id, its line back
// to its founder, and which living bugs belong to its clade.

// The node of the kept organism with this id; -1 when none is kept.
std::int32_t nodeOfId(const LineageTracker& lineage, std::int64_t id);

// The node, its parent, and so on up to its founder line's first organism.
std::vector<std::int32_t> lineOfDescent(const LineageTracker& lineage, std::int32_t node);

// The store slots of the living bugs that are the organism or descend from
// it, ascending; empty for a node not kept.
std::vector<int> cladeSlots(const LineageTracker& lineage, const World& world, std::int32_t node);

// The id of the living bug next after `id` in id order (direction 1) or
// before it (-1), going round; 0 when nobody lives. An id of 0 starts from
// the lowest (or, going back, the highest).
std::int64_t nextLivingId(const LineageTracker& lineage, const World& world, std::int64_t id, int direction);

// The store slot of the living bug with this id; 0 when it is not alive.
int slotOfId(const LineageTracker& lineage, const World& world, std::int64_t id);
