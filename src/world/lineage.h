#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "world/world_constants.h"

struct World;

// One organism of a lineage: a bug between two splits, or from its seeding
// or split to its death. Its genes and size are fixed for its whole life,
// since only a split changes them, and a split ends the organism that splits.
// The tracker keeps it in two parts (see LineLink and OrganismTraits); this
// is the whole of it, as the files, the states and the inspectors read it.
struct Organism {
    std::int64_t id = 0;
    std::int32_t parent = -1;      // node of the organism it split from; -1 for a founder
    std::int32_t founder = -1;     // node of its founder line's first organism
    std::int32_t origin = 0;       // generation it was seeded or split at
    std::int32_t destruction = -1; // generation of its death or split; -1 while it lives
    std::int32_t depth = 0;        // splits from its founder
    std::int32_t children = 0;     // daughters still kept
    std::int16_t genes[GENE_COUNT]{};
    std::int16_t size = 0;
};

// The part of an organism that the scan's hooks and the pruning touch, a
// quarter of a cache line, so that a death or a split that finds it out of
// the cache waits for one line, and the climb of a line reads one a step.
struct LineLink {
    std::int32_t parent = -1;      // as in the organism
    std::int32_t children = 0;     // as in the organism; FREE_NODE once the node holds nobody
    std::int32_t destruction = -1; // as in the organism
    std::int32_t depth = 0;        // as in the organism
};

constexpr std::int32_t FREE_NODE = -1;

// The part fixed at an organism's birth, written then and read only by the
// files, the states and the inspectors; half a line, on a boundary of one.
struct alignas(32) OrganismTraits {
    std::int64_t id = 0;       // stays when the node is freed: LineLink::children tells
    std::int32_t founder = -1; // as in the organism
    std::int32_t origin = 0;   // as in the organism
    std::int16_t genes[GENE_COUNT]{};
    std::int16_t size = 0;
};

// Who descends from whom, kept beside a world and fed by its scan of deaths
// and births. With keepAll every organism of the run stays; without it only
// the living and their ancestors do, so that the tree is bounded by the
// population times the depth of its lines however long the run goes on.
struct LineageTracker {
    bool keepAll = false;
    std::int64_t nextId = 1;
    std::vector<LineLink> links;        // each node's part the hooks touch
    std::vector<OrganismTraits> traits; // each node's part fixed at its birth, beside links
    std::vector<std::int32_t> freeNodes;
    std::vector<std::int32_t> diedThisPass; // given their death, and pruned once the pass shows somebody lives on, at its end
    std::vector<std::int32_t> bornThisPass; // given their depth, and their parent its end, at the pass's end; empty between turns
    std::array<std::int32_t, BUG_CAPACITY> slotNode{};    // the node of the bug in each store slot
    std::array<std::int32_t, BUG_CAPACITY> slotFounder{}; // its founder, which a split hands on without reading a node
};

// Starts tracking a world: its live bugs become founders, ids from the next
// one on in store order, with the world's generation as their origin.
void startLineage(LineageTracker& lineage, const World& world, bool keepAll);

// The scan's hooks. A death or a split in the pass while the generation
// counter is g happens at g + 1, the first CSV row that shows it. The nodes
// learn of a pass's deaths once its deaths end (endDeathPass), and of its
// splits once its births end (endBirthPass), which every scan calls, tracked
// bugs born or not: only then do the daughters have their depth.
void noteDeath(LineageTracker& lineage, const World& world, int slot);
void noteSplit(LineageTracker& lineage, const World& world, int parentSlot, int childSlot);
void endDeathPass(LineageTracker& lineage, const World& world);
void endBirthPass(LineageTracker& lineage, const World& world);

// Gives a tracker whose slotNode is set its nodes whole, as a state's are:
// every one kept, none free.
void placeNodes(LineageTracker& lineage, const std::vector<Organism>& nodes);

// The whole organism of a node.
Organism organismAt(const LineageTracker& lineage, std::int32_t node);

// Whether the node holds a kept organism.
bool isKept(const LineageTracker& lineage, std::int32_t node);

// How many organisms are kept.
std::int64_t keptCount(const LineageTracker& lineage);

// The kept nodes in id order.
std::vector<std::int32_t> nodesById(const LineageTracker& lineage);
