#include "world/lineage_clades.h"

#include <algorithm>

#include "world/lineage.h"
#include "world/world.h"

CladeTable::iterator CladeTable::find(std::int64_t id)
{
    const auto at = index.find(id);
    return at == index.end() ? entries.end() : entries.begin() + at->second;
}

CladeTable::const_iterator CladeTable::find(std::int64_t id) const
{
    const auto at = index.find(id);
    return at == index.end() ? entries.end() : entries.begin() + at->second;
}

void CladeTable::emplace(std::int64_t id, CladeHistory history)
{
    if (!index.emplace(id, static_cast<std::int32_t>(entries.size())).second)
        return;
    entries.emplace_back(id, std::move(history));
}

CladeTable::iterator CladeTable::erase(iterator at)
{
    const auto place = at - entries.begin();
    index.erase(at->first);
    if (at + 1 != entries.end()) {
        *at = std::move(entries.back());
        index[at->first] = static_cast<std::int32_t>(place);
    }
    entries.pop_back();
    return entries.begin() + place;
}

// A node's mark in `seen` once a clade followed from earlier rows has counted
// it at this row; 1 is a node merely reached.
constexpr char ALREADY_FOLLOWED = 2;

void appendCladeRow(CladeShares& shares, const LineageTracker& lineage, const World& world)
{
    const auto row = static_cast<std::int32_t>(shares.generations.size());
    const std::int32_t population = world.population > 0 ? world.population : 0;
    shares.generations.push_back(world.generation);
    shares.populations.push_back(population);
    // only the living and their ancestors hold anyone, however many
    // organisms the tracker keeps; the scratch is zero outside this call
    std::vector<std::int32_t>& members = shares.scratch;
    std::vector<std::int32_t>& nodes = shares.touched;
    if (members.size() < lineage.links.size())
        members.resize(lineage.links.size(), 0);
    if (shares.seen.size() < lineage.links.size())
        shares.seen.resize(lineage.links.size(), 0);
    std::vector<std::int32_t>& waiting = shares.waiting;
    if (waiting.size() < lineage.links.size())
        waiting.resize(lineage.links.size(), 0);
    nodes.clear();
    for (int slot = 1; slot <= population; ++slot) {
        std::int32_t node = lineage.slotNode[static_cast<std::size_t>(slot)];
        ++members[static_cast<std::size_t>(node)];
        for (; node >= 0 && shares.seen[static_cast<std::size_t>(node)] == 0;) {
            shares.seen[static_cast<std::size_t>(node)] = 1;
            nodes.push_back(node);
            node = lineage.links[static_cast<std::size_t>(node)].parent;
            if (node >= 0)
                ++waiting[static_cast<std::size_t>(node)];
        }
    }
    // a clade is complete once each daughter reached has added hers, so that
    // the counts climb from the tips without sorting the whole tree of the
    // living, which a crowded world holds by the ten thousand
    std::vector<std::int32_t>& ready = shares.ready;
    ready.clear();
    for (std::int32_t node : nodes)
        if (waiting[static_cast<std::size_t>(node)] == 0)
            ready.push_back(node);
    while (!ready.empty()) {
        const std::int32_t node = ready.back();
        ready.pop_back();
        const std::int32_t parent = lineage.links[static_cast<std::size_t>(node)].parent;
        if (parent < 0)
            continue;
        members[static_cast<std::size_t>(parent)] += members[static_cast<std::size_t>(node)];
        if (--waiting[static_cast<std::size_t>(parent)] == 0)
            ready.push_back(parent);
    }
    for (auto clade = shares.clades.begin(); clade != shares.clades.end();) {
        CladeHistory& history = clade->second;
        const auto node = static_cast<std::size_t>(history.node);
        // only a node reached from the living holds members, and one reached
        // is kept, so that a clade that died out is not looked up in the tree;
        // one with members may still sit on a node freed and taken since
        const std::int32_t held = node < lineage.links.size() ? members[node] : 0;
        const std::int32_t count = held > 0 && lineage.traits[node].id == history.id ? held : 0;
        if (count == 0 && !history.reachedTenth && !history.founder) {
            clade = shares.clades.erase(clade);
            continue;
        }
        history.counts.push_back(count);
        history.reachedTenth = history.reachedTenth || (population > 0 && std::int64_t{count} * 10 >= population);
        // a clade with members is one of the nodes reached, which the loop
        // below then need not look up
        if (count > 0)
            shares.seen[node] = ALREADY_FOLLOWED;
        ++clade;
    }
    // founders are all there at the first row; later ones only while alive,
    // added in id order (with the ids beside the nodes, so that the sort's
    // compares read no node)
    std::vector<NodeById>& byId = shares.byId;
    byId.clear();
    for (std::int32_t node : nodes)
        if (shares.seen[static_cast<std::size_t>(node)] != ALREADY_FOLLOWED)
            byId.push_back({lineage.traits[static_cast<std::size_t>(node)].id, node});
    std::sort(byId.begin(), byId.end(), [](const NodeById& a, const NodeById& b) { return a.id < b.id; });
    for (const NodeById& reached : byId) {
        const std::int32_t count = members[static_cast<std::size_t>(reached.node)];
        const Organism organism = organismAt(lineage, reached.node);
        if (shares.clades.count(organism.id) > 0)
            continue;
        CladeHistory history;
        history.id = organism.id;
        history.parentId = organism.parent < 0 ? 0 : lineage.traits[static_cast<std::size_t>(organism.parent)].id;
        history.node = reached.node;
        history.origin = organism.origin;
        history.firstRow = row;
        history.founder = organism.parent < 0;
        history.reachedTenth = population > 0 && std::int64_t{count} * 10 >= population;
        history.counts.push_back(count);
        shares.clades.emplace(organism.id, std::move(history));
    }
    for (std::int32_t node : nodes) {
        members[static_cast<std::size_t>(node)] = 0;
        shares.seen[static_cast<std::size_t>(node)] = 0;
    }
}

void dropLastCladeRow(CladeShares& shares)
{
    if (shares.generations.empty())
        return;
    const auto row = static_cast<std::int32_t>(shares.generations.size() - 1);
    shares.generations.pop_back();
    shares.populations.pop_back();
    for (auto clade = shares.clades.begin(); clade != shares.clades.end();) {
        CladeHistory& history = clade->second;
        if (history.firstRow >= row) {
            clade = shares.clades.erase(clade);
            continue;
        }
        history.counts.pop_back();
        history.reachedTenth = false;
        for (std::size_t k = 0; k < history.counts.size(); ++k) {
            const std::int32_t population = shares.populations[static_cast<std::size_t>(history.firstRow) + k];
            const bool tenth = population > 0 && std::int64_t{history.counts[k]} * 10 >= population;
            history.reachedTenth = history.reachedTenth || tenth;
        }
        ++clade;
    }
}
