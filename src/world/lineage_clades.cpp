#include "world/lineage_clades.h"

#include <algorithm>
#include <stdexcept>

#include "world/lineage.h"
#include "world/world.h"

static bool idBefore(const CladeTable::Entry& entry, std::int64_t id)
{
    return entry.first < id;
}

CladeTable::iterator CladeTable::find(std::int64_t id)
{
    const auto at = std::lower_bound(entries.begin(), entries.end(), id, idBefore);
    return at != entries.end() && at->first == id ? at : entries.end();
}

CladeTable::const_iterator CladeTable::find(std::int64_t id) const
{
    const auto at = std::lower_bound(entries.begin(), entries.end(), id, idBefore);
    return at != entries.end() && at->first == id ? at : entries.end();
}

const CladeHistory& CladeTable::at(std::int64_t id) const
{
    const auto found = find(id);
    if (found == entries.end())
        throw std::out_of_range("no clade of that id");
    return found->second;
}

void CladeTable::emplace(std::int64_t id, CladeHistory history)
{
    edited = true;
    // a state's clades come in id order, each after the last
    if (entries.empty() || entries.back().first < id) {
        entries.emplace_back(id, std::move(history));
        return;
    }
    const auto at = std::lower_bound(entries.begin(), entries.end(), id, idBefore);
    if (at->first != id)
        entries.emplace(at, id, std::move(history));
}

CladeTable::iterator CladeTable::erase(iterator at)
{
    edited = true;
    return entries.erase(at);
}

static std::size_t at(std::int32_t index)
{
    return static_cast<std::size_t>(index);
}

// The place of the clade of the node's organism at the last row; -1 for an
// organism that had none, or a node freed and taken by another since.
static std::int32_t placeOf(const CladeShares& shares, const LineageTracker& lineage, std::int32_t node)
{
    const std::int32_t place = shares.nodePlaces[at(node)];
    return shares.nodeIds[at(node)] == lineage.traits[at(node)].id && at(place) < shares.clades.size() ? place : -1;
}

// The place of a clade's parent clade, which the passes of a row need
// before the clade's own: a tracker whose ids do not grow down its lines
// (which none makes) leaves the clade without one rather than break them.
static std::int32_t parentPlace(const CladeShares& shares, const LineageTracker& lineage, std::int32_t parent,
                                std::int32_t place)
{
    const std::int32_t up = placeOf(shares, lineage, parent);
    return up < place ? up : -1;
}

// After an edit from outside a row, what the table says of each clade's node
// and parent is read afresh: a clade whose organism is kept at its node
// claims it, and its parent clade is the claim of its parent's node.
static void placeClades(CladeShares& shares, const LineageTracker& lineage)
{
    std::fill(shares.nodeIds.begin(), shares.nodeIds.end(), 0);
    std::fill(shares.nodePlaces.begin(), shares.nodePlaces.end(), -1);
    std::vector<CladeTable::Entry>& entries = shares.clades.entries;
    for (std::size_t place = 0; place < entries.size(); ++place) {
        const std::int32_t node = entries[place].second.node;
        if (node >= 0 && at(node) < lineage.links.size() && isKept(lineage, node)
            && lineage.traits[at(node)].id == entries[place].first) {
            shares.nodeIds[at(node)] = entries[place].first;
            shares.nodePlaces[at(node)] = static_cast<std::int32_t>(place);
        }
    }
    shares.parents.assign(entries.size(), -1);
    for (std::size_t place = 0; place < entries.size(); ++place) {
        const std::int32_t node = entries[place].second.node;
        const auto own = static_cast<std::int32_t>(place);
        if (node < 0 || at(node) >= lineage.links.size() || placeOf(shares, lineage, node) != own)
            continue;
        const std::int32_t parent = lineage.links[at(node)].parent;
        shares.parents[place] = parent >= 0 ? parentPlace(shares, lineage, parent, own) : -1;
    }
    shares.clades.edited = false;
}

// A node's mark in `reached`: a living bug's, or an ancestor's.
constexpr char REACHED_LIVING = 1;
constexpr char REACHED_ANCESTOR = 2;

// Room for so many rows' counts is made at once for a new clade, since most
// die out within a few rows, and a vector grown by doubling from one would
// move those that live several times over.
constexpr std::size_t FIRST_COUNTS = 16;

// So many emptied counts of clades that went are kept for new ones to fill:
// about as many clades arise at a crowded world's row as go, and a count
// kept needs no memory asked for.
constexpr std::size_t MOST_SPARE_COUNTS = 8192;

// A clade that went after many rows leaves room for more counts than most
// new clades fill, and one that took it and then lived on would hold that
// room unused to the end: such counts are freed rather than kept.
constexpr std::size_t LARGEST_SPARE_COUNTS = 4 * FIRST_COUNTS;

// The new clades' ids are put in order by place while they span at most so
// many times as many ids as there are clades.
constexpr std::size_t FRESH_SPREAD = 8;

// The new clades' nodes in id order. They were nearly all born since the
// last row, so that their ids lie close together, and each is put straight
// at its place among them; ids spread wide (or met twice) are sorted.
static void sortFreshById(CladeShares& shares, const LineageTracker& lineage)
{
    std::vector<NodeById>& byId = shares.byId;
    byId.clear();
    if (shares.fresh.empty())
        return;
    std::int64_t lowest = lineage.traits[at(shares.fresh.front())].id;
    std::int64_t highest = lowest;
    for (std::int32_t node : shares.fresh) {
        const std::int64_t id = lineage.traits[at(node)].id;
        byId.push_back({id, node});
        lowest = std::min(lowest, id);
        highest = std::max(highest, id);
    }
    const auto byIds = [](const NodeById& a, const NodeById& b) { return a.id < b.id; };
    if (highest - lowest >= static_cast<std::int64_t>(FRESH_SPREAD * byId.size())) {
        std::sort(byId.begin(), byId.end(), byIds);
        return;
    }
    std::vector<std::int32_t>& nodeAt = shares.freshAt;
    nodeAt.assign(static_cast<std::size_t>(highest - lowest + 1), -1);
    for (const NodeById& reached : byId) {
        std::int32_t& place = nodeAt[static_cast<std::size_t>(reached.id - lowest)];
        if (place >= 0) {
            std::sort(byId.begin(), byId.end(), byIds);
            return;
        }
        place = reached.node;
    }
    byId.clear();
    for (std::size_t k = 0; k < nodeAt.size(); ++k)
        if (nodeAt[k] >= 0)
            byId.push_back({lowest + static_cast<std::int64_t>(k), nodeAt[k]});
}

// The new clades take their places after the rest, in id order, which is
// where they belong when all were born since the last row. Returns whether
// they did; else the table is sorted again, and every place has moved.
static bool addFreshClades(CladeShares& shares, const LineageTracker& lineage, std::int32_t row)
{
    sortFreshById(shares, lineage);
    std::vector<NodeById>& byId = shares.byId;
    CladeTable& table = shares.clades;
    // only a table built from other rows than this tracker's (or edited by
    // hand) holds clades above the new ones: they are put in order, and
    // every place is found again
    const bool inOrder = byId.empty() || table.empty() || table.entries.back().first < byId.front().id;
    const auto before = static_cast<std::ptrdiff_t>(table.size());
    for (const NodeById& reached : byId) {
        // an id the table holds already keeps its clade (only a tracker
        // whose ids repeat makes a new one meet the one before)
        if (!inOrder) {
            const auto old = std::lower_bound(table.begin(), table.begin() + before, reached.id, idBefore);
            if (old != table.begin() + before && old->first == reached.id)
                continue;
        }
        if (table.size() > static_cast<std::size_t>(before) && table.entries.back().first == reached.id)
            continue;
        const std::int32_t node = reached.node;
        const std::int32_t parent = lineage.links[at(node)].parent;
        CladeHistory history;
        history.id = reached.id;
        history.parentId = parent < 0 ? 0 : lineage.traits[at(parent)].id;
        history.node = node;
        history.origin = lineage.traits[at(node)].origin;
        history.firstRow = row;
        history.founder = parent < 0;
        if (shares.spareCounts.empty()) {
            history.counts.reserve(FIRST_COUNTS);
        } else {
            history.counts = std::move(shares.spareCounts.back());
            shares.spareCounts.pop_back();
        }
        const auto place = static_cast<std::int32_t>(table.size());
        table.entries.emplace_back(reached.id, std::move(history));
        // a parent has the smaller id, so that a new one has its place by now
        shares.parents.push_back(parent >= 0 ? parentPlace(shares, lineage, parent, place) : -1);
        shares.members.push_back(shares.reached[at(node)] == REACHED_LIVING ? 1 : 0);
        shares.nodeIds[at(node)] = reached.id;
        shares.nodePlaces[at(node)] = place;
    }
    if (inOrder)
        return true;
    std::sort(table.entries.begin(), table.entries.end(),
              [](const CladeTable::Entry& a, const CladeTable::Entry& b) { return a.first < b.first; });
    placeClades(shares, lineage);
    return false;
}

static void addLivingMembers(CladeShares& shares, const LineageTracker& lineage, std::int32_t population)
{
    for (int slot = 1; slot <= population; ++slot)
        if (const std::int32_t place = placeOf(shares, lineage, lineage.slotNode[static_cast<std::size_t>(slot)]); place >= 0)
            ++shares.members[at(place)];
}

// How many bugs ahead the climb asks for the nodes it will look up, each
// seldom in the cache.
constexpr std::size_t LIVING_AHEAD = 16;

// A bug whose organism had a clade at the last row adds itself there; one
// born since climbs to the first ancestor that had one, every organism on
// the way a new clade, since only the living and their ancestors hold anyone,
// and every ancestor of one that had a clade had one too.
static void climbFromTheLiving(CladeShares& shares, const LineageTracker& lineage, std::int32_t population)
{
    std::vector<std::int32_t>& fresh = shares.fresh;
    fresh.clear();
    for (int slot = 1; slot <= population; ++slot) {
        if (slot + static_cast<int>(LIVING_AHEAD) <= population) {
            const std::int32_t ahead = lineage.slotNode[static_cast<std::size_t>(slot) + LIVING_AHEAD];
            __builtin_prefetch(&lineage.traits[at(ahead)]);
            __builtin_prefetch(&shares.nodeIds[at(ahead)]);
            __builtin_prefetch(&shares.nodePlaces[at(ahead)]);
        }
        const std::int32_t node = lineage.slotNode[static_cast<std::size_t>(slot)];
        const std::int32_t place = placeOf(shares, lineage, node);
        if (place >= 0) {
            ++shares.members[at(place)];
            continue;
        }
        shares.reached[at(node)] = REACHED_LIVING;
        fresh.push_back(node);
        for (std::int32_t up = lineage.links[at(node)].parent;
             up >= 0 && shares.reached[at(up)] == 0 && placeOf(shares, lineage, up) < 0;
             up = lineage.links[at(up)].parent) {
            shares.reached[at(up)] = REACHED_ANCESTOR;
            fresh.push_back(up);
        }
    }
}

// Daughters come after their parents, so that a pass from the last adds
// each clade's members to its parent's once all of its own are in.
static void addMembersUp(CladeShares& shares)
{
    std::vector<std::int32_t>& members = shares.members;
    const std::vector<std::int32_t>& parents = shares.parents;
    for (std::size_t place = members.size(); place-- > 0;)
        if (parents[place] >= 0)
            members[at(parents[place])] += members[place];
}

// How many clades ahead a row's pass asks for the counts it will write.
constexpr std::size_t COUNTS_AHEAD = 16;

// The counts go in, and the clades that died out and never mattered go, the
// others closing up in order; the counts of those that go are kept for new
// clades to fill. A clade kept with no member gets no count: it can have
// none again, and its history ends where it died out.
static void closeRow(CladeShares& shares, std::int32_t row, std::int32_t population)
{
    std::vector<CladeTable::Entry>& entries = shares.clades.entries;
    const std::vector<std::int32_t>& members = shares.members;
    std::vector<std::int32_t>& parents = shares.parents;
    std::vector<std::int32_t>& moved = shares.moved;
    moved.resize(entries.size());
    std::size_t kept = 0;
    for (std::size_t place = 0; place < entries.size(); ++place) {
        // each clade's counts lie apart from the others': where the pass
        // will write a few clades on is asked for now, so that the misses
        // overlap instead of following one another
        if (place + COUNTS_AHEAD < entries.size()) {
            const std::vector<std::int32_t>& ahead = entries[place + COUNTS_AHEAD].second.counts;
            if (ahead.size() < ahead.capacity())
                __builtin_prefetch(ahead.data() + ahead.size(), 1);
        }
        CladeHistory& history = entries[place].second;
        const std::int32_t count = members[place];
        if (count == 0 && !history.reachedTenth && !history.founder) {
            if (shares.spareCounts.size() < MOST_SPARE_COUNTS && history.counts.capacity() <= LARGEST_SPARE_COUNTS) {
                history.counts.clear();
                shares.spareCounts.push_back(std::move(history.counts));
            }
            continue;
        }
        if (count > 0) {
            // only a table read from a state whose counts broke off and
            // began again finds its history short of the row here
            const auto ended = static_cast<std::size_t>(row - history.firstRow);
            if (history.counts.size() < ended)
                history.counts.resize(ended, 0);
            history.counts.push_back(count);
        }
        history.reachedTenth = history.reachedTenth || (population > 0 && std::int64_t{count} * 10 >= population);
        moved[place] = static_cast<std::int32_t>(kept);
        // a clade with members has a parent with as many at least, kept
        // before it; one without can have none again
        const std::int32_t parent = parents[place];
        parents[kept] = count > 0 && parent >= 0 ? moved[at(parent)] : -1;
        if (count > 0)
            shares.nodePlaces[at(history.node)] = static_cast<std::int32_t>(kept);
        if (kept != place)
            entries[kept] = std::move(entries[place]);
        ++kept;
    }
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
    parents.resize(kept);
}

void appendCladeRow(CladeShares& shares, const LineageTracker& lineage, const World& world)
{
    const auto row = static_cast<std::int32_t>(shares.generations.size());
    const std::int32_t population = world.population > 0 ? world.population : 0;
    shares.generations.push_back(world.generation);
    shares.populations.push_back(population);
    CladeTable& table = shares.clades;
    if (shares.nodeIds.size() < lineage.links.size()) {
        shares.nodeIds.resize(lineage.links.size(), 0);
        shares.nodePlaces.resize(lineage.links.size(), -1);
    }
    if (shares.reached.size() < lineage.links.size())
        shares.reached.resize(lineage.links.size(), 0);
    if (table.edited)
        placeClades(shares, lineage);
    shares.parents.resize(table.size(), -1);
    shares.members.assign(table.size(), 0);
    climbFromTheLiving(shares, lineage, population);
    if (!addFreshClades(shares, lineage, row)) {
        shares.members.assign(table.size(), 0);
        addLivingMembers(shares, lineage, population);
    }
    for (std::int32_t node : shares.fresh)
        shares.reached[at(node)] = 0;
    addMembersUp(shares);
    closeRow(shares, row, population);
    shares.members.clear();
}

void trimDeadCounts(CladeHistory& history)
{
    std::size_t end = history.counts.size();
    while (end > 0 && history.counts[end - 1] == 0)
        --end;
    history.counts.resize(end);
}

std::int32_t cladeCountAt(const CladeHistory& history, std::size_t row)
{
    if (row < static_cast<std::size_t>(history.firstRow))
        return 0;
    const std::size_t at = row - static_cast<std::size_t>(history.firstRow);
    return at < history.counts.size() ? history.counts[at] : 0;
}

void dropLastCladeRow(CladeShares& shares)
{
    if (shares.generations.empty())
        return;
    const auto row = static_cast<std::int32_t>(shares.generations.size() - 1);
    shares.generations.pop_back();
    shares.populations.pop_back();
    std::vector<CladeTable::Entry>& entries = shares.clades.entries;
    std::erase_if(entries, [row](const CladeTable::Entry& clade) { return clade.second.firstRow >= row; });
    shares.clades.edited = true;
    for (auto& [id, history] : entries) {
        // a clade that had died out by the dropped row holds no count of it
        if (static_cast<std::int32_t>(history.counts.size()) + history.firstRow > row)
            history.counts.pop_back();
        trimDeadCounts(history);
        history.reachedTenth = false;
        for (std::size_t k = 0; k < history.counts.size(); ++k) {
            const std::int32_t population = shares.populations[static_cast<std::size_t>(history.firstRow) + k];
            const bool tenth = population > 0 && std::int64_t{history.counts[k]} * 10 >= population;
            history.reachedTenth = history.reachedTenth || tenth;
        }
    }
}
