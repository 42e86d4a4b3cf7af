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

static std::size_t at(std::int32_t node)
{
    return static_cast<std::size_t>(node);
}

// The parent's depth is left to the end of the pass (see endBirthPass), so
// that a split touches nothing of its parent.
static void newNode(LineageTracker& lineage, const World& world, int slot, std::int32_t parent, std::int32_t founder,
                    std::int32_t origin)
{
    std::int32_t node;
    if (lineage.freeNodes.empty()) {
        node = static_cast<std::int32_t>(lineage.links.size());
        lineage.links.emplace_back();
        lineage.traits.emplace_back();
    } else {
        node = lineage.freeNodes.back();
        lineage.freeNodes.pop_back();
        // the free list is taken from its end, so the node this far from it
        // is the one a later birth of the pass will fill; its link was
        // touched when it was freed, its traits seldom since its birth
        const std::size_t left = lineage.freeNodes.size();
        if (left > LOOK_AHEAD)
            __builtin_prefetch(&lineage.traits[at(lineage.freeNodes[left - 1 - LOOK_AHEAD])], 1);
    }
    // every field written straight into the node: a whole new record copied
    // in would be built on the stack first, and read back in pieces that
    // straddle the stores just made
    OrganismTraits& traits = lineage.traits[at(node)];
    traits.id = lineage.nextId++;
    traits.founder = founder < 0 ? node : founder;
    traits.origin = origin;
    for (int k = 0; k < GENE_COUNT; ++k)
        traits.genes[k] = world.bugs.genes[slot][k];
    traits.size = world.bugs.size[slot];
    lineage.links[at(node)] = LineLink{parent, 0, -1, 0};
    if (parent >= 0)
        lineage.bornThisPass.push_back(node);
    lineage.slotNode[static_cast<std::size_t>(slot)] = node;
    lineage.slotFounder[static_cast<std::size_t>(slot)] = traits.founder;
}

void startLineage(LineageTracker& lineage, const World& world, bool keepAll)
{
    lineage = LineageTracker{};
    lineage.keepAll = keepAll;
    for (int slot = 1; slot <= world.population; ++slot)
        newNode(lineage, world, slot, -1, -1, world.generation);
}

void noteDeath(LineageTracker& lineage, const World& world, int slot)
{
    // called before the store moves its last bug into the freed slot; the
    // organism's node is seldom in the cache, so its death is written at the
    // pass's end (endDeathPass), where the nodes are asked for ahead of use
    const auto freed = static_cast<std::size_t>(slot);
    const auto last = static_cast<std::size_t>(world.population);
    lineage.diedThisPass.push_back(lineage.slotNode[freed]);
    lineage.slotNode[freed] = lineage.slotNode[last];
    lineage.slotFounder[freed] = lineage.slotFounder[last];
}

void noteSplit(LineageTracker& lineage, const World& world, int parentSlot, int childSlot)
{
    // called once the split has mutated both daughters; the parent organism
    // was born long ago and is seldom in the cache, so its end is written at
    // the pass's end (endBirthPass), beside the read of its depth made there
    const std::int32_t time = eventTime(world);
    const auto slot = static_cast<std::size_t>(parentSlot);
    const std::int32_t parent = lineage.slotNode[slot];
    const std::int32_t founder = lineage.slotFounder[slot];
    newNode(lineage, world, parentSlot, parent, founder, time);
    newNode(lineage, world, childSlot, parent, founder, time);
}

// The helpers that only ask for memory are forced inline: GCC finds such a
// function pure, since a prefetch changes nothing it can see, and drops every
// call to a pure function whose result goes unused.
[[gnu::always_inline]] static inline void prefetchLink(const LineageTracker& lineage, std::int32_t node)
{
    if (node >= 0)
        __builtin_prefetch(&lineage.links[at(node)], 1);
}

// Drops the dead, who have no daughters, and up their lines every organism
// they leave with no kept daughter. The lines are climbed side by side, a
// step of each in turn, so that the misses of a pass's long climbs (the line
// of a clade that dies out, often tens of organisms, each seldom in the
// cache) overlap instead of following one another; the step above each is
// asked for as soon as it is known. Which climb frees a shared ancestor does
// not matter: the one whose step leaves it with no daughter goes on.
static void prune(LineageTracker& lineage, std::vector<std::int32_t>& climbing)
{
    std::size_t count = climbing.size();
    while (count > 0) {
        std::size_t next = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const std::int32_t node = climbing[k];
            LineLink& link = lineage.links[at(node)];
            link.children = FREE_NODE;
            lineage.freeNodes.push_back(node);
            if (link.parent >= 0 && --lineage.links[at(link.parent)].children == 0) {
                prefetchLink(lineage, lineage.links[at(link.parent)].parent);
                climbing[next++] = link.parent;
            }
        }
        count = next;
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
    // the links are seldom in the cache, and a pass's deaths are a few
    // hundred at most: each step of their lines is asked for for all of them
    // at once, so that its misses overlap, before the step above; the
    // grandparent only where the parent holds one daughter, which this death
    // may leave with none
    for (std::int32_t node : died)
        prefetchLink(lineage, node);
    for (std::int32_t node : died) {
        LineLink& link = lineage.links[at(node)];
        link.destruction = time;
        if (pruned)
            prefetchLink(lineage, link.parent);
    }
    if (pruned) {
        for (std::int32_t node : died) {
            const std::int32_t parent = lineage.links[at(node)].parent;
            if (parent >= 0 && lineage.links[at(parent)].children == 1)
                prefetchLink(lineage, lineage.links[at(parent)].parent);
        }
        prune(lineage, lineage.diedThisPass);
    }
    lineage.diedThisPass.clear();
}

void endBirthPass(LineageTracker& lineage, const World& world)
{
    // each daughter's parent is read here for her depth, so its end, left
    // by the split, is written here too; the parents are asked for all at
    // once first, the daughters' own links being fresh
    const std::int32_t time = eventTime(world);
    const std::vector<std::int32_t>& born = lineage.bornThisPass;
    for (std::size_t k = 0; k < born.size(); k += 2)
        prefetchLink(lineage, lineage.links[at(born[k])].parent);
    for (std::int32_t node : born) {
        LineLink& link = lineage.links[at(node)];
        LineLink& up = lineage.links[at(link.parent)];
        up.destruction = time;
        up.children = 2;
        link.depth = up.depth + 1;
    }
    lineage.bornThisPass.clear();
}

void placeNodes(LineageTracker& lineage, const std::vector<Organism>& nodes)
{
    lineage.links.resize(nodes.size());
    lineage.traits.resize(nodes.size());
    lineage.freeNodes.clear();
    for (std::size_t node = 0; node < nodes.size(); ++node) {
        const Organism& organism = nodes[node];
        lineage.links[node] = LineLink{organism.parent, organism.children, organism.destruction, organism.depth};
        OrganismTraits& traits = lineage.traits[node];
        traits.id = organism.id;
        traits.founder = organism.founder;
        traits.origin = organism.origin;
        std::copy(organism.genes, organism.genes + GENE_COUNT, traits.genes);
        traits.size = organism.size;
    }
    for (std::size_t slot = 0; slot < lineage.slotNode.size(); ++slot)
        lineage.slotFounder[slot] = nodes.empty() ? 0 : nodes[at(lineage.slotNode[slot])].founder;
}

Organism organismAt(const LineageTracker& lineage, std::int32_t node)
{
    const LineLink& link = lineage.links[at(node)];
    const OrganismTraits& traits = lineage.traits[at(node)];
    Organism organism;
    organism.id = link.children == FREE_NODE ? 0 : traits.id;
    organism.parent = link.parent;
    organism.founder = traits.founder;
    organism.origin = traits.origin;
    organism.destruction = link.destruction;
    organism.depth = link.depth;
    organism.children = link.children == FREE_NODE ? 0 : link.children;
    std::copy(traits.genes, traits.genes + GENE_COUNT, organism.genes);
    organism.size = traits.size;
    return organism;
}

bool isKept(const LineageTracker& lineage, std::int32_t node)
{
    return lineage.links[at(node)].children != FREE_NODE;
}

std::int64_t keptCount(const LineageTracker& lineage)
{
    return static_cast<std::int64_t>(lineage.links.size() - lineage.freeNodes.size());
}

std::vector<std::int32_t> nodesById(const LineageTracker& lineage)
{
    // sorted with their ids beside them: sorting the nodes alone would fetch
    // an id from the traits at every comparison, seldom from the cache
    struct Keyed {
        std::int64_t id;
        std::int32_t node;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<std::size_t>(keptCount(lineage)));
    for (std::size_t node = 0; node < lineage.links.size(); ++node)
        if (lineage.links[node].children != FREE_NODE)
            keyed.push_back(Keyed{lineage.traits[node].id, static_cast<std::int32_t>(node)});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.id < b.id; });
    std::vector<std::int32_t> kept(keyed.size());
    for (std::size_t k = 0; k < keyed.size(); ++k)
        kept[k] = keyed[k].node;
    return kept;
}
