/*
 * Answers questions about single organisms by reading a lineage tracker and, for the living, the
 * world's population, changing neither. Ancestry is followed through parent links until a negative
 * parent ends the line. Living bugs are found by scanning slots 1 to population and taking each
 * slot's node from the tracker. No index is kept between calls, so each lookup by id is a linear
 * scan.
 */
#include "world/lineage_queries.h"

#include "world/lineage.h"
#include "world/world.h"

static const LineLink& linkOf(const LineageTracker& lineage, std::int32_t node)
{
    return lineage.links[static_cast<std::size_t>(node)];
}

static std::int64_t idOf(const LineageTracker& lineage, std::int32_t node)
{
    return lineage.traits[static_cast<std::size_t>(node)].id;
}

// The range tests come first so that isKept sees only an index within the links; linkOf and idOf
// check nothing themselves.
static bool isNode(const LineageTracker& lineage, std::int32_t node)
{
    return node >= 0 && static_cast<std::size_t>(node) < lineage.links.size() && isKept(lineage, node);
}

std::int32_t nodeOfId(const LineageTracker& lineage, std::int64_t id)
{
    if (id <= 0)
        return -1;
    // A matching id is not enough: the node must also still be kept, or the scan goes on.
    for (std::size_t node = 0; node < lineage.traits.size(); ++node)
        if (lineage.traits[node].id == id && isKept(lineage, static_cast<std::int32_t>(node)))
            return static_cast<std::int32_t>(node);
    return -1;
}

std::vector<std::int32_t> lineOfDescent(const LineageTracker& lineage, std::int32_t node)
{
    std::vector<std::int32_t> line;
    // A node not kept starts the climb at -1, which gives an empty line.
    for (std::int32_t up = isNode(lineage, node) ? node : -1; up >= 0; up = linkOf(lineage, up).parent)
        line.push_back(up);
    return line;
}

std::vector<int> cladeSlots(const LineageTracker& lineage, const World& world, std::int32_t node)
{
    std::vector<int> slots;
    if (!isNode(lineage, node))
        return slots;
    // a descendant's id is above its ancestors', so that a climb from a bug
    // stops as soon as it passes below the organism's id; what each node
    // climbed to is kept, so that a line shared by many bugs is climbed once
    const std::int64_t id = idOf(lineage, node);
    // By node: -1 not yet climbed, 0 outside the clade, 1 inside it.
    std::vector<signed char> inside(lineage.links.size(), -1);
    std::vector<std::int32_t> climbed;
    for (int slot = 1; slot <= world.population; ++slot) {
        climbed.clear();
        std::int32_t up = lineage.slotNode[static_cast<std::size_t>(slot)];
        signed char found = 0;
        for (; up >= 0; up = linkOf(lineage, up).parent) {
            if (inside[static_cast<std::size_t>(up)] >= 0) {
                found = inside[static_cast<std::size_t>(up)];
                break;
            }
            if (up == node) {
                found = 1;
                break;
            }
            if (idOf(lineage, up) < id)
                break;
            climbed.push_back(up);
        }
        for (std::int32_t each : climbed)
            inside[static_cast<std::size_t>(each)] = found;
        if (found == 1)
            slots.push_back(slot);
    }
    return slots;
}

std::int64_t nextLivingId(const LineageTracker& lineage, const World& world, std::int64_t id, int direction)
{
    std::int64_t best = 0;
    std::int64_t wrapped = 0; // the lowest (or highest) of all, for going round
    for (int slot = 1; slot <= world.population; ++slot) {
        const std::int64_t each = idOf(lineage, lineage.slotNode[static_cast<std::size_t>(slot)]);
        // Going back from 0 every bug counts as ahead, since no id lies below 0 to be found.
        const bool ahead = direction >= 0 ? each > id : id == 0 || each < id;
        const bool better = direction >= 0 ? each < best : each > best;
        if (ahead && (best == 0 || better))
            best = each;
        if (wrapped == 0 || (direction >= 0 ? each < wrapped : each > wrapped))
            wrapped = each;
    }
    // With 3, 7 and 9 alive, going forward from 7 gives 9; from 9 nothing is ahead, best stays 0
    // and the lowest, 3, is returned.
    return best != 0 ? best : wrapped;
}

int slotOfId(const LineageTracker& lineage, const World& world, std::int64_t id)
{
    for (int slot = 1; slot <= world.population; ++slot)
        if (idOf(lineage, lineage.slotNode[static_cast<std::size_t>(slot)]) == id)
            return slot;
    return 0;
}
