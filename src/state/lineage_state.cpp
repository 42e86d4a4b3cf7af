/*
 * Writes a run's lineage (organisms, bug slots, rows, gene counts and clades) as fixed-size binary
 * records, and reads it back under strict checks. lineageSizesOf counts the records,
 * lineageSizesText puts those counts into a header line, and readLineageSizes parses that line
 * again. The same counts tell lineageSectionBytes the section's length and readLineageSection how
 * many records to unpack. The reader takes the parts in the order writeLineageSection puts them
 * out, because each part is checked against the parts before it and against a world that must
 * already be filled. Problems come back as text, an empty string meaning success.
 */
#include "state/lineage_state.h"

#include <algorithm>
#include <array>
#include <vector>

#include "state/run_lineage.h"
#include "state/state_bytes.h"
#include "state/whole_number.h"
#include "world/world.h"

namespace {

// The record widths, field by field as writeLineageSection puts them out. A field added or widened
// there has to change here and in the reader too, or the records after it are cut at the wrong
// bytes. With six genes an organism takes 8 + 4 + 4 + 4 + 12 + 2 = 34 bytes.
constexpr std::size_t ORGANISM_BYTES = 8 + 4 + 4 + 4 + GENE_COUNT * 2 + 2;
constexpr std::size_t SLOT_BYTES = 4;
constexpr std::size_t ROW_BYTES = 4 + 4 + 4 + 8 + 4;
constexpr std::size_t COUNT_BYTES = 4 + 2 + 2 + 4;
constexpr std::size_t CLADE_BYTES = 8 + 8 + 4 + 4 + 1;
constexpr std::size_t MEMBER_BYTES = 4;
// Bounds the unpacking buffer whatever the header's counts: 4096 organisms of 34 bytes take
// 139,264 bytes.
constexpr std::int64_t RECORDS_A_BATCH = 4096;
constexpr int TRAITS = GENE_COUNT + 1;
constexpr char UNPACK_FAILURE[] = "the binary state does not unpack to its length";

// Both ends are included. The 64-bit parameters let callers add or multiply 32-bit fields in 64
// bits before comparing, with no wrap.
bool inRange(std::int64_t value, std::int64_t low, std::int64_t high)
{
    return value >= low && value <= high;
}

// Unpacks `total` records of `size` bytes a batch at a time, handing each to
// `readOne(reader, index)`, which returns its problem.
template <typename ReadOne>
std::string readRecords(StateUnpacker& data, std::int64_t total, std::size_t size, ReadOne readOne)
{
    // Sized for the first batch, which is the largest: 10,000 records come as 4096, 4096 and 1808.
    // With a total of 0 the loop never runs and nothing is taken from the stream.
    std::string batch(static_cast<std::size_t>(std::min(total, RECORDS_A_BATCH)) * size, '\0');
    for (std::int64_t first = 0; first < total; first += RECORDS_A_BATCH) {
        const std::int64_t count = std::min(total - first, RECORDS_A_BATCH);
        const std::size_t length = static_cast<std::size_t>(count) * size;
        if (!data.take(reinterpret_cast<unsigned char*>(batch.data()), length))
            return UNPACK_FAILURE;
        // One reader serves the whole batch, so readOne must consume exactly `size` bytes a call;
        // a byte more or less would shift every later record of the batch.
        StateReader in{std::string_view(batch.data(), length)};
        for (std::int64_t index = first; index < first + count; ++index) {
            std::string problem = readOne(in, index);
            if (!problem.empty())
                return problem;
        }
    }
    return "";
}

// Gives the end of a sentence that the caller begins with "the lineage's organism N". `nodes`
// holds the organisms already accepted, their children counted so far, so a record is judged
// against earlier ones alone.
std::string organismProblem(const Organism& organism, const std::vector<Organism>& nodes, std::int64_t nextId,
                            const World& world)
{
    // Starting from 0 makes 1 the lowest id. The strict ascent also rules out duplicates and is
    // what lets readClades find an organism by binary search.
    const std::int64_t previousId = nodes.empty() ? 0 : nodes.back().id;
    if (organism.id <= previousId || organism.id >= nextId)
        return "is not after the one before it and before the next id";
    if (organism.parent == -1) {
        // every founder was seeded, or found, when tracking began
        if (!inRange(organism.origin, 0, world.generation) || (!nodes.empty() && organism.origin != nodes[0].origin))
            return "is a founder of another time than the first";
    } else {
        // Besides forward references this refuses negative parents other than -1, and it has to
        // pass before the parent is looked up.
        if (!inRange(organism.parent, 0, static_cast<std::int64_t>(nodes.size()) - 1))
            return "names a parent that is not before it";
        // The parent ends in the turn its daughters arise: one destroyed at 7 has daughters of
        // origin 7. Its children count covers those read before this one, so a third daughter
        // finds 2 there and is refused.
        const Organism& parent = nodes[static_cast<std::size_t>(organism.parent)];
        if (parent.destruction != organism.origin || parent.children >= 2)
            return "is not one of the two daughters of its parent's split";
    }
    // -1 marks an organism still living. Any other end lies at least one turn after the origin,
    // the sum being made in 64 bits so that the largest origin cannot overflow.
    if (organism.destruction != -1 && !inRange(organism.destruction, std::int64_t{organism.origin} + 1, world.generation))
        return "ends outside its life";
    if (organism.size < 1)
        return "has size " + std::to_string(organism.size);
    return "";
}

// `previous` is null for the first row, which may be of the starting generation itself; each later
// row must be of a higher generation than the one before.
std::string rowProblem(const LineageRow& row, const LineageRow* previous, std::int32_t start, const World& world)
{
    if (!inRange(row.generation, previous == nullptr ? start : std::int64_t{previous->generation} + 1, world.generation))
        return "is not of a generation after the row before it, from the start of tracking to the world's";
    // Each living bug belongs to one founder line, so there are between 1 and `living` lines, and
    // none when nothing lives.
    if (!inRange(row.living, 0, MAX_BUGS) || !inRange(row.lines, row.living > 0 ? 1 : 0, row.living))
        return "holds a count no world has";
    // Together with the next check this ties the two fields: a common ancestor is given exactly
    // when one line survives.
    if (row.mrcaTime != -1 && (row.lines != 1 || !inRange(row.mrcaTime, start, row.generation)))
        return "holds a common ancestor no world has";
    if (row.lines == 1 && row.mrcaTime == -1)
        return "has one line and no common ancestor";
    // A bug's line splits at most once a generation, so 10 living at generation 50 of a tracking
    // begun at 20 have at most 10 x 30 = 300 splits between them.
    if (!inRange(row.depthSum, 0, std::int64_t{row.living} * (std::int64_t{row.generation} - start)))
        return "holds more splits than the generations allow";
    return "";
}

// The clades go with the rows they were counted at, or not at all.
bool cladesGoWith(const RunLineage& lineage)
{
    // Both lineageSizesOf and writeLineageSection ask this, so the header names clades exactly
    // when the section holds them.
    return lineage.keepsClades && lineage.clades.generations.size() == lineage.rows.size();
}

// The clades of a lineage whose rows are read: each of a kept organism or of
// one that was, counted at every row from its first; founders and those that
// reached a tenth of the living stay, the rest only while they have living
// members.
std::string readClades(StateUnpacker& data, const LineageSizes& sizes, const std::vector<Organism>& nodes,
                       std::int64_t nextId, RunLineage& lineage)
{
    // Two passes, as the file has them: the fixed records of all clades first, then the counts of
    // each clade in the same order. The first pass settles how many counts each clade has in the
    // second.
    const std::vector<LineageRow>& rows = lineage.rows;
    CladeShares& shares = lineage.clades;
    lineage.keepsClades = true;
    // One entry a row, since a clade's firstRow indexes these lists; it also makes cladesGoWith
    // hold for the lineage read, so it can be written again with its clades.
    for (const LineageRow& row : rows) {
        shares.generations.push_back(row.generation);
        shares.populations.push_back(row.living);
    }
    std::vector<CladeHistory> clades;
    std::int64_t members = 0;
    std::string problem = readRecords(data, sizes.cladeCount, CLADE_BYTES, [&](StateReader& in, std::int64_t index) {
        CladeHistory history;
        history.id = in.i64();
        history.parentId = in.i64();
        history.origin = in.i32();
        history.firstRow = in.i32();
        // Bit 0 marks a founder and bit 1 a clade that reached a tenth; a value above 3 has other
        // bits set and is refused below.
        const unsigned flags = in.u8();
        history.founder = (flags & 1u) != 0;
        history.reachedTenth = (flags & 2u) != 0;
        const std::string where = "the lineage's clade " + std::to_string(index + 1);
        // A parent id of 0 stands for none, as ids begin at 1, and the founder flag has to agree
        // with it. A real parent has a lower id than its daughter.
        if (!inRange(history.id, clades.empty() ? 1 : clades.back().id + 1, nextId - 1)
            || !inRange(history.parentId, 0, history.id - 1) || flags > 3 || history.founder != (history.parentId == 0))
            return where + " is not after the one before it, of an organism and its parent";
        // The range check comes first because firstRow indexes the rows in the second half. With
        // no rows at all the range is empty and any clade is refused.
        if (!inRange(history.firstRow, 0, static_cast<std::int64_t>(rows.size()) - 1)
            || history.origin > rows[static_cast<std::size_t>(history.firstRow)].generation)
            return where + " is first counted before it arose or at no row";
        // A clade first counted at row 2 of 5 has 3 counts. Stopping as soon as the sum passes the
        // header's figure keeps the second pass from storing more than was announced.
        members += static_cast<std::int64_t>(rows.size()) - history.firstRow;
        if (members > sizes.memberCounts)
            return where + " has more counts than the header gives";
        clades.push_back(std::move(history));
        return std::string();
    });
    if (!problem.empty())
        return problem;
    if (members != sizes.memberCounts)
        return std::string("the lineage's clades have fewer counts than the header gives");
    for (std::size_t index = 0; index < clades.size(); ++index) {
        CladeHistory& history = clades[index];
        const auto first = static_cast<std::size_t>(history.firstRow);
        bool tenth = false;
        problem = readRecords(data, static_cast<std::int64_t>(rows.size() - first), MEMBER_BYTES,
                              [&](StateReader& in, std::int64_t k) {
                                  const std::int32_t count = in.i32();
                                  const std::int32_t living = rows[first + static_cast<std::size_t>(k)].living;
                                  if (!inRange(count, 0, living))
                                      return "the lineage's clade " + std::to_string(index + 1)
                                             + " has more members than the living";
                                  // Tested in whole numbers: of 95 living, 9 members give 90 and
                                  // fall short, 10 give 100 and reach it. The test for living
                                  // keeps a row of an extinct world, where 0 >= 0 would hold, from
                                  // counting as a tenth.
                                  tenth = tenth || (living > 0 && std::int64_t{count} * 10 >= living);
                                  history.counts.push_back(count);
                                  return std::string();
                              });
        if (!problem.empty())
            return problem;
        // a clade that never held a tenth goes once it has no living member
        if (tenth != history.reachedTenth || (!tenth && !history.founder && history.counts.back() == 0))
            return "the lineage's clade " + std::to_string(index + 1) + " is not kept as its counts say";
        // The check above needs the count at the last row from counts.back(), so the trimming must
        // wait until after it.
        trimDeadCounts(history);
        // its node while its organism is kept, the organisms being in id order
        auto kept = std::lower_bound(nodes.begin(), nodes.end(), history.id,
                                     [](const Organism& organism, std::int64_t id) { return organism.id < id; });
        history.node = kept != nodes.end() && kept->id == history.id ? static_cast<std::int32_t>(kept - nodes.begin())
                                                                      : -1;
        // Copied out first, so that the map's key does not refer into the history being moved.
        const std::int64_t id = history.id;
        shares.clades.emplace(id, std::move(history));
    }
    return "";
}

} // namespace

LineageSizes lineageSizesOf(const RunLineage& lineage)
{
    const LineageTracker& tracker = lineage.tracker;
    // The organism count must equal the number of records the writer makes from nodesById, since
    // the reader unpacks exactly that many.
    LineageSizes sizes{tracker.keepAll, keptCount(tracker),
                       static_cast<std::int64_t>(lineage.rows.size()), static_cast<std::int64_t>(lineage.counts.size())};
    if (cladesGoWith(lineage)) {
        sizes.clades = true;
        sizes.cladeCount = static_cast<std::int64_t>(lineage.clades.clades.size());
        // the file holds each clade's count at every row from its first,
        // the zeros after it died out too
        const auto rows = static_cast<std::int64_t>(lineage.clades.generations.size());
        for (const auto& [id, history] : lineage.clades.clades)
            sizes.memberCounts += rows - history.firstRow;
    }
    return sizes;
}

// Gives for example "extant 120 40 900", or with clades "extant 120 40 900 clades 7 150".
// readLineageSizes accepts just this form, with single spaces.
std::string lineageSizesText(const LineageSizes& sizes)
{
    std::string text = std::string(sizes.keepAll ? "all " : "extant ") + std::to_string(sizes.organisms) + " "
                       + std::to_string(sizes.rows) + " " + std::to_string(sizes.counts);
    if (sizes.clades)
        text += " clades " + std::to_string(sizes.cladeCount) + " " + std::to_string(sizes.memberCounts);
    return text;
}

// Takes three counts or five. `sizes` is filled as the words are read, so after a fault it may be
// partly changed and must not be used.
std::string readLineageSizes(std::string_view text, LineageSizes& sizes)
{
    const std::string_view fault =
        "the header's lineage is not \"extant\" or \"all\" and three counts, then perhaps \"clades\" and two";
    std::size_t space = text.find(' ');
    std::string_view mode = text.substr(0, space);
    if (mode != "extant" && mode != "all")
        return std::string(fault);
    sizes.keepAll = mode == "all";
    // Limits in the same order as the pointers below, so that index k means the same count in
    // both; rows stop at 4,194,304.
    const std::int64_t most[5] = {MOST_ORGANISMS, std::int64_t{1} << 22, MOST_GENE_COUNTS, MOST_CLADES,
                                  MOST_MEMBER_COUNTS};
    std::int64_t* counts[5] = {&sizes.organisms, &sizes.rows, &sizes.counts, &sizes.cladeCount, &sizes.memberCounts};
    // `space` is where the current word ends, npos for the last word. Call this only while it is
    // not npos: npos + 1 wraps to 0 and the same word would be returned again.
    auto nextWord = [&]() {
        text = text.substr(space + 1);
        space = text.find(' ');
        return text.substr(0, space);
    };
    for (int k = 0; k < 5; ++k) {
        if (space == std::string_view::npos)
            return k == 3 ? "" : std::string(fault);
        // After three counts the text may end; if it goes on, the next word must be "clades" with
        // something after it.
        if (k == 3) {
            if (nextWord() != "clades" || space == std::string_view::npos)
                return std::string(fault);
            sizes.clades = true;
        }
        std::string_view word = nextWord();
        WholeNumber number = readWholeNumber(word, false);
        if (word.size() > 19 || !number.good || !inRange(number.value, 0, most[k]))
            return std::string(fault);
        *counts[k] = number.value;
    }
    // Anything left after the fifth count is a fault, a trailing space included.
    return space == std::string_view::npos ? "" : std::string(fault);
}

// The leading 8 is the next id. Ten organisms, 4 bugs, 2 rows and 14 gene counts without clades
// take 8 + 340 + 16 + 48 + 168 = 580 bytes.
std::int64_t lineageSectionBytes(const LineageSizes& sizes, std::int64_t population)
{
    return 8 + sizes.organisms * static_cast<std::int64_t>(ORGANISM_BYTES)
           + population * static_cast<std::int64_t>(SLOT_BYTES) + sizes.rows * static_cast<std::int64_t>(ROW_BYTES)
           + sizes.counts * static_cast<std::int64_t>(COUNT_BYTES)
           + sizes.cladeCount * static_cast<std::int64_t>(CLADE_BYTES)
           + sizes.memberCounts * static_cast<std::int64_t>(MEMBER_BYTES);
}

void writeLineageSection(StateWriter& out, const RunLineage& lineage, const World& world)
{
    const LineageTracker& tracker = lineage.tracker;
    out.i64(tracker.nextId);
    const std::vector<std::int32_t> order = nodesById(tracker);
    // a node's place in id order, which names it in the file
    std::vector<std::int32_t> place(tracker.links.size(), -1);
    // If the nodes in id order are 5, 2, 9, then place[5] is 0, place[2] is 1 and place[9] is 2,
    // and a daughter of node 5 is written with parent 0.
    for (std::size_t k = 0; k < order.size(); ++k)
        place[static_cast<std::size_t>(order[k])] = static_cast<std::int32_t>(k);
    for (std::int32_t node : order) {
        // Children, founder and depth are not written; the reader works them out again from the
        // parents.
        const Organism organism = organismAt(tracker, node);
        out.i64(organism.id);
        out.i32(organism.parent < 0 ? -1 : place[static_cast<std::size_t>(organism.parent)]);
        out.i32(organism.origin);
        out.i32(organism.destruction);
        for (std::int16_t gene : organism.genes)
            out.i16(gene);
        out.i16(organism.size);
    }
    for (int slot = 1; slot <= world.population; ++slot)
        out.i32(place[static_cast<std::size_t>(tracker.slotNode[static_cast<std::size_t>(slot)])]);
    for (const LineageRow& row : lineage.rows) {
        out.i32(row.generation);
        out.i32(row.lines);
        out.i32(row.mrcaTime);
        out.i64(row.depthSum);
        out.i32(row.living);
    }
    for (const GeneCount& count : lineage.counts) {
        out.i32(count.generation);
        out.i16(count.trait);
        out.i16(count.value);
        out.i32(count.count);
    }
    if (!cladesGoWith(lineage))
        return;
    // in id order, the map's own order being no order
    std::vector<const CladeHistory*> clades;
    // Pointers into the map's own histories, good as long as the map is not changed before the
    // last loop.
    for (const auto& [id, history] : lineage.clades.clades)
        clades.push_back(&history);
    std::sort(clades.begin(), clades.end(), [](const CladeHistory* a, const CladeHistory* b) { return a->id < b->id; });
    for (const CladeHistory* history : clades) {
        out.i64(history->id);
        out.i64(history->parentId);
        out.i32(history->origin);
        out.i32(history->firstRow);
        out.u8((history->founder ? 1u : 0u) | (history->reachedTenth ? 2u : 0u));
    }
    const std::size_t rows = lineage.clades.generations.size();
    // cladeCountAt is asked for every row to the last, not just for the counts stored, so each
    // clade fills the rows - firstRow places that lineageSizesOf counted.
    for (const CladeHistory* history : clades)
        for (auto row = static_cast<std::size_t>(history->firstRow); row < rows; ++row)
            out.i32(cladeCountAt(*history, row));
}

// Everything is built in a fresh RunLineage and handed over at the very end, so on any problem the
// caller's lineage stays as it was, though `data` has been read part of the way.
std::string readLineageSection(StateUnpacker& data, const LineageSizes& sizes, const World& world,
                               std::unique_ptr<RunLineage>& lineage)
{
    unsigned char idBytes[8];
    if (!data.take(idBytes, sizeof idBytes))
        return UNPACK_FAILURE;
    StateReader idIn{std::string_view(reinterpret_cast<const char*>(idBytes), sizeof idBytes)};
    const std::int64_t nextId = idIn.i64();
    // A tree that keeps all has used each id from 1 up, so 120 organisms mean a next id of exactly
    // 121; an extant tree may have dropped some and allows more. The cap of 2^62 leaves room to
    // add 1 to an id.
    if (!inRange(nextId, sizes.organisms + 1, std::int64_t{1} << 62) || (sizes.keepAll && nextId != sizes.organisms + 1))
        return "the lineage's next id does not follow from its organisms";
    if (world.population > 0 && sizes.organisms == 0)
        return "the lineage has no organisms for the living";

    std::vector<Organism> nodes;
    std::string problem = readRecords(data, sizes.organisms, ORGANISM_BYTES, [&](StateReader& in, std::int64_t index) {
        Organism organism;
        organism.id = in.i64();
        organism.parent = in.i32();
        organism.origin = in.i32();
        organism.destruction = in.i32();
        for (std::int16_t& gene : organism.genes)
            gene = in.i16();
        organism.size = in.i16();
        std::string fault = organismProblem(organism, nodes, nextId, world);
        if (!fault.empty())
            return "the lineage's organism " + std::to_string(index + 1) + " " + fault;
        if (sizes.keepAll && organism.id != index + 1)
            return std::string("the lineage keeps every organism but misses some");
        if (organism.parent < 0) {
            organism.founder = static_cast<std::int32_t>(index);
        } else {
            // This reference points into `nodes` and is finished with before the push_back below,
            // which may move the vector's storage.
            Organism& parent = nodes[static_cast<std::size_t>(organism.parent)];
            ++parent.children;
            organism.founder = parent.founder;
            organism.depth = parent.depth + 1;
        }
        nodes.push_back(organism);
        return std::string();
    });
    if (!problem.empty())
        return problem;

    auto read = std::make_unique<RunLineage>();
    LineageTracker& tracker = read->tracker;
    // Marks organisms already given to a bug, so that no two bugs share one; the loop after the
    // slots then finds any living organism left without a bug.
    std::vector<char> placed(nodes.size(), 0);
    problem = readRecords(data, world.population, SLOT_BYTES, [&](StateReader& in, std::int64_t index) {
        const std::int32_t node = in.i32();
        const int slot = static_cast<int>(index) + 1;
        if (!inRange(node, 0, static_cast<std::int64_t>(nodes.size()) - 1) || placed[static_cast<std::size_t>(node)])
            return "the lineage gives bug " + std::to_string(slot) + " no organism of its own";
        const Organism& organism = nodes[static_cast<std::size_t>(node)];
        // The organism must still live and match the bug's size and genes in the world already
        // read, which catches a lineage that belongs to another state.
        if (organism.destruction != -1 || organism.size != world.bugs.size[slot]
            || !std::equal(organism.genes, organism.genes + GENE_COUNT, world.bugs.genes[slot]))
            return "the lineage gives bug " + std::to_string(slot) + " an organism that is not it";
        placed[static_cast<std::size_t>(node)] = 1;
        tracker.slotNode[static_cast<std::size_t>(slot)] = node;
        return std::string();
    });
    if (!problem.empty())
        return problem;
    for (std::size_t node = 0; node < nodes.size(); ++node) {
        if (nodes[node].destruction == -1 && !placed[node])
            return "the lineage's organism " + std::to_string(node + 1) + " lives but is no bug";
        // an extant tree drops the dead without kept daughters, but for the
        // last of a world that died out
        if (!sizes.keepAll && world.population > 0 && nodes[node].destruction != -1 && nodes[node].children == 0)
            return "the lineage's organism " + std::to_string(node + 1) + " is dead and has no living descendant";
    }

    // The first organism can have no parent before it, so it is a founder, and all founders share
    // its origin. With no organisms, tracking can start no earlier than the world's present
    // generation.
    const std::int32_t start = nodes.empty() ? world.generation : nodes[0].origin;
    std::vector<LineageRow>& rows = read->rows;
    problem = readRecords(data, sizes.rows, ROW_BYTES, [&](StateReader& in, std::int64_t index) {
        LineageRow row;
        row.generation = in.i32();
        row.lines = in.i32();
        row.mrcaTime = in.i32();
        row.depthSum = in.i64();
        row.living = in.i32();
        std::string fault = rowProblem(row, rows.empty() ? nullptr : &rows.back(), start, world);
        if (!fault.empty())
            return "the lineage's row " + std::to_string(index + 1) + " " + fault;
        rows.push_back(row);
        return std::string();
    });
    if (!problem.empty())
        return problem;

    // the counts of each row's living, traits in order and values ascending,
    // each trait summing to the row's living
    std::size_t row = 0;
    std::array<std::int64_t, TRAITS> sums{};
    // Every living bug has one value of each trait, so all sums must equal the row's living; a
    // trait left out sums to 0 and fails too.
    auto rowAdds = [&]() {
        for (std::int64_t sum : sums)
            if (sum != rows[row].living)
                return false;
        return true;
    };
    GeneCount last{};
    std::vector<GeneCount>& counts = read->counts;
    problem = readRecords(data, sizes.counts, COUNT_BYTES, [&](StateReader& in, std::int64_t index) {
        GeneCount count;
        count.generation = in.i32();
        count.trait = in.i16();
        count.value = in.i16();
        count.count = in.i32();
        const std::string where = "the lineage's gene count " + std::to_string(index + 1);
        if (!inRange(count.trait, 0, TRAITS - 1) || !inRange(count.count, 1, MAX_BUGS))
            return where + " holds a count no world has";
        // The index is tested because `last` starts with generation 0, which a first count of
        // generation 0 would otherwise seem to continue.
        const bool sameRow = index > 0 && count.generation == last.generation;
        if (!sameRow) {
            // The finished row is checked before `row` moves on and the sums are cleared.
            if (index > 0 && !rowAdds())
                return where + " follows counts that do not add up to their row's living";
            row += index > 0 ? 1 : 0;
            // Rows with nothing living have no counts and are passed over: with rows of generation
            // 10, 20 (none living) and 30, counts going from 10 to 30 step over the middle one. A
            // row with living stops the loop and fails the next check.
            while (row < rows.size() && rows[row].generation != count.generation && rows[row].living == 0)
                ++row;
            if (row >= rows.size() || rows[row].generation != count.generation)
                return where + " is of no row's generation";
            sums.fill(0);
        } else if (count.trait < last.trait || (count.trait == last.trait && count.value <= last.value)) {
            return where + " is out of order";
        }
        sums[static_cast<std::size_t>(count.trait)] += count.count;
        last = count;
        counts.push_back(count);
        return std::string();
    });
    if (!problem.empty())
        return problem;
    // The last row's counts have no later generation to set off the check inside the loop.
    if (!counts.empty() && !rowAdds())
        return std::string("the lineage's last gene counts do not add up to their row's living");
    // With no counts at all, `row` was never matched to anything, so the search begins at the
    // first row instead of after it.
    for (std::size_t rest = counts.empty() ? 0 : row + 1; rest < rows.size(); ++rest)
        if (rows[rest].living != 0)
            return "the lineage's row " + std::to_string(rest + 1) + " has living and no gene counts";

    // Last of the parts, because the clades are checked against the rows and looked up among the
    // organisms read above.
    if (sizes.clades) {
        problem = readClades(data, sizes, nodes, nextId, *read);
        if (!problem.empty())
            return problem;
    }
    tracker.keepAll = sizes.keepAll;
    tracker.nextId = nextId;
    // The slots and the clades already refer to organisms by their index in `nodes`, so that order
    // must not change before this call.
    placeNodes(tracker, nodes);
    lineage = std::move(read);
    return "";
}
