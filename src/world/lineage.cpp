#include "world/lineage.h"

#include <algorithm>

#include "world/world.h"

static std::int32_t eventTime(const World& world)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(world.generation) + 1u);
}

// How many organisms ahead the passes here ask for the one they will touch,
// so that the cache misses of a crowded turn's hundreds of deaths and splits
// overlap instead of following one another.
constexpr std::size_t LOOK_AHEAD = 16;

// The parent's founder and depth are left to the end of the pass (see
// endBirthPass), so that a split touches nothing of its parent.
static std::int32_t newNode(LineageTracker& lineage, const World& world, int slot, std::int32_t parent,
                            std::int32_t origin)
{
    std::int32_t node;
    if (lineage.freeNodes.empty()) {
        node = static_cast<std::int32_t>(lineage.nodes.size());
        lineage.nodes.emplace_back();
        lineage.links.emplace_back();
    } else {
        node = lineage.freeNodes.back();
        lineage.freeNodes.pop_back();
        // the free list is taken from its end, so the node this far from it
        // is the one a later birth of the pass will fill
        const std::size_t left = lineage.freeNodes.size();
        if (left > LOOK_AHEAD)
            __builtin_prefetch(&lineage.nodes[static_cast<std::size_t>(lineage.freeNodes[left - 1 - LOOK_AHEAD])], 1);
    }
    // every field written straight into the node: a whole new record copied
    // in would be built on the stack first, and read back in pieces that
    // straddle the stores just made
    Organism& organism = lineage.nodes[static_cast<std::size_t>(node)];
    organism.id = lineage.nextId++;
    organism.parent = parent;
    organism.founder = parent < 0 ? node : -1;
    organism.origin = origin;
    organism.destruction = -1;
    organism.depth = 0;
    organism.children = 0;
    for (int k = 0; k < GENE_COUNT; ++k)
        organism.genes[k] = world.bugs.genes[slot][k];
    organism.size = world.bugs.size[slot];
    lineage.links[static_cast<std::size_t>(node)] = LineLink{parent, 0};
    if (parent >= 0)
        lineage.bornThisPass.push_back(node);
    lineage.slotNode[static_cast<std::size_t>(slot)] = node;
    return node;
}

void startLineage(LineageTracker& lineage, const World& world, bool keepAll)
{
    lineage = LineageTracker{};
    lineage.keepAll = keepAll;
    for (int slot = 1; slot <= world.population; ++slot)
        newNode(lineage, world, slot, -1, world.generation);
}

void noteDeath(LineageTracker& lineage, const World& world, int slot)
{
    // called before the store moves its last bug into the freed slot; the
    // organism's node is seldom in the cache, so its death is written at the
    // pass's end (endDeathPass), where the nodes are asked for ahead of use
    const auto freed = static_cast<std::size_t>(slot);
    lineage.diedThisPass.push_back(lineage.slotNode[freed]);
    lineage.slotNode[freed] = lineage.slotNode[static_cast<std::size_t>(world.population)];
}

void noteSplit(LineageTracker& lineage, const World& world, int parentSlot, int childSlot)
{
    // called once the split has mutated both daughters; the parent organism
    // was born long ago and is seldom in the cache, so its end is written at
    // the pass's end (endBirthPass), beside the reads of it made there
    const std::int32_t time = eventTime(world);
    const std::int32_t parent = lineage.slotNode[static_cast<std::size_t>(parentSlot)];
    newNode(lineage, world, parentSlot, parent, time);
    newNode(lineage, world, childSlot, parent, time);
}

// The helpers that only ask for memory are forced inline: GCC finds such a
// function pure, since a prefetch changes nothing it can see, and drops every
// call to a pure function whose result goes unused.
[[gnu::always_inline]] static inline void prefetchParent(const LineageTracker& lineage, std::int32_t node)
{
    const std::int32_t parent = lineage.nodes[static_cast<std::size_t>(node)].parent;
    if (parent >= 0)
        __builtin_prefetch(&lineage.nodes[static_cast<std::size_t>(parent)], 1);
}

[[gnu::always_inline]] static inline void prefetchParentLink(const LineageTracker& lineage, std::int32_t node)
{
    const std::int32_t parent = lineage.links[static_cast<std::size_t>(node)].parent;
    if (parent >= 0)
        __builtin_prefetch(&lineage.links[static_cast<std::size_t>(parent)], 1);
}

// Drops a dead organism with no kept daughters, and so on up its line. The
// line is climbed in the links alone: every organism above the first is dead,
// since it split, and the nodes are only written to, never waited for.
static void prune(LineageTracker& lineage, std::int32_t node)
{
    while (node >= 0) {
        const LineLink link = lineage.links[static_cast<std::size_t>(node)];
        if (link.children > 0)
            return;
        lineage.nodes[static_cast<std::size_t>(node)].id = 0;
        lineage.freeNodes.push_back(node);
        if (link.parent >= 0) {
            const std::int32_t left = --lineage.links[static_cast<std::size_t>(link.parent)].children;
            lineage.nodes[static_cast<std::size_t>(link.parent)].children = left;
        }
        node = link.parent;
    }
}

// A death prunes its organism and, where the sibling is gone too, the
// parent: the links above the dead are asked for a step at a time, each step
// once the one below it should have come in.
[[gnu::always_inline]] static inline void prefetchLine(const LineageTracker& lineage,
                                                      const std::vector<std::int32_t>& died, std::size_t k)
{
    if (k + LOOK_AHEAD / 2 < died.size())
        __builtin_prefetch(&lineage.links[static_cast<std::size_t>(died[k + LOOK_AHEAD / 2])], 1);
    if (k + LOOK_AHEAD / 4 < died.size())
        prefetchParentLink(lineage, died[k + LOOK_AHEAD / 4]);
    if (k + LOOK_AHEAD / 8 < died.size()) {
        const std::int32_t parent = lineage.links[static_cast<std::size_t>(died[k + LOOK_AHEAD / 8])].parent;
        if (parent >= 0)
            prefetchParentLink(lineage, parent);
    }
}

void endDeathPass(LineageTracker& lineage, const World& world)
{
    // the dead go before the births, whose nodes take their places; the bugs
    // of a last turn stay, so that a world that died out keeps
    // those alive at the start of that turn and their ancestors
    const std::int32_t time = eventTime(world);
    const bool pruned = !lineage.keepAll && world.population > 0;
    const std::vector<std::int32_t>& died = lineage.diedThisPass;
    for (std::size_t k = 0; k < died.size(); ++k) {
        if (k + LOOK_AHEAD < died.size())
            __builtin_prefetch(&lineage.nodes[static_cast<std::size_t>(died[k + LOOK_AHEAD])], 1);
        if (pruned)
            prefetchLine(lineage, died, k);
        lineage.nodes[static_cast<std::size_t>(died[k])].destruction = time;
        if (pruned)
            prune(lineage, died[k]);
    }
    lineage.diedThisPass.clear();
}

void endBirthPass(LineageTracker& lineage, const World& world)
{
    // each daughter's parent is read here for her founder and depth, so its
    // end, left by the split, is written here too
    const std::int32_t time = eventTime(world);
    const std::vector<std::int32_t>& born = lineage.bornThisPass;
    for (std::size_t k = 0; k < born.size(); ++k) {
        if (k + LOOK_AHEAD < born.size())
            prefetchParent(lineage, born[k + LOOK_AHEAD]);
        Organism& organism = lineage.nodes[static_cast<std::size_t>(born[k])];
        Organism& up = lineage.nodes[static_cast<std::size_t>(organism.parent)];
        up.destruction = time;
        up.children = 2;
        lineage.links[static_cast<std::size_t>(organism.parent)].children = 2;
        organism.founder = up.founder;
        organism.depth = up.depth + 1;
    }
    lineage.bornThisPass.clear();
}

void linkLineage(LineageTracker& lineage)
{
    lineage.links.resize(lineage.nodes.size());
    for (std::size_t node = 0; node < lineage.nodes.size(); ++node)
        lineage.links[node] = LineLink{lineage.nodes[node].parent, lineage.nodes[node].children};
}

bool isKept(const LineageTracker& lineage, std::int32_t node)
{
    return lineage.nodes[static_cast<std::size_t>(node)].id != 0;
}

std::vector<std::int32_t> nodesById(const LineageTracker& lineage)
{
    std::vector<std::int32_t> kept;
    kept.reserve(lineage.nodes.size() - lineage.freeNodes.size());
    for (std::size_t node = 0; node < lineage.nodes.size(); ++node)
        if (lineage.nodes[node].id != 0)
            kept.push_back(static_cast<std::int32_t>(node));
    std::sort(kept.begin(), kept.end(), [&](std::int32_t a, std::int32_t b) {
        return lineage.nodes[static_cast<std::size_t>(a)].id < lineage.nodes[static_cast<std::size_t>(b)].id;
    });
    return kept;
}
