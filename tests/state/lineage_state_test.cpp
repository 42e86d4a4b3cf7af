/*
 * Saves garden runs that track their lineage, loads them back and checks that the loaded run goes
 * on exactly as the one that never stopped. The fixture steps two runs to generation 1000, and
 * each test copies, resumes or steps them further. One test pads the shortened clade histories
 * with zeros and expects the same state and layout from both forms. The last two spoil a copied
 * lineage or the header's lineage line and expect loading to fail with a message that names the
 * fault.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "config/settings.h"
#include "state/clade_shares.h"
#include "state/run_record.h"
#include "world/world.h"
#include "support/state_checksum.h"

namespace {

// The root is what stands before the last "/tests/state/" in this source's own path, so the test
// does not depend on the working directory but must stay in that folder. A file that cannot be
// opened reads as empty.
std::string repositoryFile(const std::string& relative)
{
    std::string here = __FILE__;
    std::ifstream in(here.substr(0, here.rfind("/tests/state/")) + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The three files are joined, so one comparison covers the tree, the rows and the gene counts.
std::string lineageFiles(const RunRecord& run)
{
    return runPhylogenyCsvBytes(run) + runLineageCsvBytes(run) + runGeneCountsCsvBytes(run);
}

// Garden runs that track their lineage, every organism kept or the extant
// tree with the clades' shares, 1000 turns on (a row's generation: a state saved between rows carries
// the row of its own generation, as the CSV's rows do).
struct LineageStateTest : testing::Test {
    RunRecord extant;
    RunRecord all;

    void SetUp() override
    {
        std::int16_t table[SETTING_SLOTS];
        // A fatal failure here makes GoogleTest skip the test body, so no test works on runs that
        // never started.
        ASSERT_EQ(readSettingsBytes("examples/garden.gnt", repositoryFile("examples/garden.gnt"), table), "");
        for (RunRecord* run : {&extant, &all}) {
            startRun(*run, "garden", "examples/garden.gnt", table, 50);
            // The two flags go opposite ways: one run keeps the whole tree without clades, the
            // other only the extant tree, with clades.
            startRunLineage(*run, run == &all, run == &extant);
            stepRun(*run, 1000);
        }
    }
};

TEST_F(LineageStateTest, ASavedLineageGoesOnAsTheOneThatNeverStopped)
{
    for (RunRecord* run : {&extant, &all}) {
        const std::string saved = runStateBytes(*run);
        EXPECT_EQ(saved.substr(0, 15), "GENOTA-STATE 2\n");
        EXPECT_NE(saved.find(run == &all ? "\nlineage: all " : "\nlineage: extant "), std::string::npos);
        // Comparing two truth values checks both sides: the extant run's header must name clades
        // and the other's must not.
        EXPECT_EQ(saved.find(" clades ") != std::string::npos, run == &extant);
        RunRecord resumed;
        ASSERT_TRUE(loadRun(resumed, saved, 50)) << resumed.error;
        ASSERT_NE(resumed.lineage, nullptr);
        // Checked before any step, so that a loss in saving or loading is told apart from runs
        // that drift apart later.
        EXPECT_EQ(lineageFiles(resumed), lineageFiles(*run));
        stepRun(*run, 1000);
        stepRun(resumed, 1000);
        EXPECT_EQ(lineageFiles(resumed), lineageFiles(*run));
        // The state also holds what the CSV files do not show, so a hidden difference is caught
        // before it could surface in a later row.
        EXPECT_EQ(runStateBytes(resumed), runStateBytes(*run));
        EXPECT_EQ(resumed.lineage->clades.clades.size(), run->lineage->clades.clades.size());
    }
}

// A pickle forgets the row of now a state between rows was saved with, and
// its clades as if that row had never been counted.
TEST_F(LineageStateTest, AForgottenRowOfNowLeavesTheLineageAsIfNeverKept)
{
    // Generation 1020 lies between two rows, so the saved state carries an extra row which the run
    // itself never wrote.
    stepRun(extant, 20);
    RunRecord resumed;
    ASSERT_TRUE(loadRun(resumed, runStateBytes(extant), 50)) << resumed.error;
    ASSERT_EQ(resumed.lineage->rows.back().generation, 1020);
    // The record and the lineage both got the extra row, so both must lose it; with only one
    // dropped, the two would no longer match row for row.
    resumed.record.rows.pop_back();
    dropLastLineageRows(*resumed.lineage);
    // The clades keep their own list of generations, which has to shrink with the rows; the run
    // that was never reloaded gives the right length.
    ASSERT_EQ(resumed.lineage->clades.generations.size(), extant.lineage->clades.generations.size());
    // 1020 + 980 brings both runs to generation 2000.
    stepRun(extant, 980);
    stepRun(resumed, 980);
    EXPECT_TRUE(runStateBytes(resumed) == runStateBytes(extant));
    EXPECT_EQ(lineageFiles(resumed), lineageFiles(extant));
}

// A run without lineage writes the first version as before, and a state of
// it goes on with its bugs as founders at its generation.
TEST_F(LineageStateTest, AStateWithoutATreeStartsOneWithItsBugsAsFounders)
{
    RunRecord plain;
    // The lineage is stopped on a copy, which leaves the fixture's run as it was.
    copyRun(plain, extant);
    stopRunLineage(plain);
    const std::string saved = runStateBytes(plain);
    EXPECT_EQ(saved.substr(0, 15), "GENOTA-STATE 1\n");
    EXPECT_EQ(saved.find("\nlineage:"), std::string::npos);
    RunRecord resumed;
    ASSERT_TRUE(loadRun(resumed, saved, 50)) << resumed.error;
    EXPECT_EQ(resumed.lineage, nullptr);
    // Both runs begin a tree at the same generation from the same bugs, so their files must agree
    // from here on.
    startRunLineage(resumed, false);
    startRunLineage(plain, false);
    const std::string tree = runPhylogenyCsvBytes(resumed);
    // Organism 1 has no parent and arises at generation 1000, not 0: the new tree knows nothing of
    // the time before.
    EXPECT_NE(tree.find("\n1,[NONE],1000,,"), std::string::npos) << tree;
    const std::string rows = runLineageCsvBytes(resumed);
    // The heading's line break is at index 40, so a search from 42 starts inside the first row and
    // finds its end. That row has as many lines as bugs, no common ancestor and depth 0, because
    // each bug is a founder.
    EXPECT_EQ(rows.substr(0, rows.find('\n', 42) + 1),
              "generation,lineages,mrca_time,mean_depth\n1000," + std::to_string(resumed.world->population) + ",,0.0000\n");
    stepRun(plain, 500);
    stepRun(resumed, 500);
    EXPECT_EQ(lineageFiles(resumed), lineageFiles(plain));
}

// The clades as they were kept before a history ended where its clade died
// out: every count to the last row, zeros included.
CladeShares longForm(const CladeShares& shares)
{
    CladeShares padded = shares;
    // Counts begin at the clade's first row, not at row 0. With 21 rows and a first row of 4, the
    // padded history has 17 counts.
    for (auto& [id, history] : padded.clades)
        history.counts.resize(padded.generations.size() - static_cast<std::size_t>(history.firstRow), 0);
    return padded;
}

void expectSameLayout(const CladeShares& shares, const CladeShares& expected, const std::string& what)
{
    // Both layouts use the rows picked from one list, so a difference can only come from the
    // counts.
    const std::vector<std::size_t> rows = pickedRows(expected.generations.size(), 240);
    const std::vector<MullerBand> bands = mullerBands(shares, rows, 300);
    const std::vector<MullerBand> wanted = mullerBands(expected, rows, 300);
    // The loop indexes both lists by one number, so it must not start when the sizes differ. The
    // assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(bands.size(), wanted.size()) << what;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        EXPECT_EQ(bands[b].id, wanted[b].id) << what << " band " << b;
        EXPECT_EQ(bands[b].parent, wanted[b].parent) << what << " band " << b;
        EXPECT_EQ(bands[b].pooled, wanted[b].pooled) << what << " band " << b;
        EXPECT_EQ(bands[b].top, wanted[b].top) << what << " band " << b;
        EXPECT_EQ(bands[b].bottom, wanted[b].bottom) << what << " band " << b;
    }
    EXPECT_EQ(mullerBandColours(bands, 300).fill, mullerBandColours(wanted, 300).fill) << what;
}

// The founder lines that die out early keep no zeros, yet the state, the
// layout and the thinned rows are those of the histories kept whole.
TEST_F(LineageStateTest, CladesThatDiedOutKeepShortHistoriesThatReadAsTheWholeOnes)
{
    const CladeShares& shares = extant.lineage->clades;
    const CladeShares whole = longForm(shares);
    std::size_t ended = 0;
    // Counts the founder clades whose history is shorter than its padded form. Without one, the
    // comparisons below would hold trivially, hence the assertion.
    for (const auto& [id, history] : shares.clades)
        ended += history.founder && history.counts.size() < whole.clades.at(id).counts.size() ? 1 : 0;
    ASSERT_GT(ended, 0u) << "no founder line died out";
    expectSameLayout(shares, whole, "as gathered");

    // The encoder must give the same bytes for short and padded histories, so that the zeros left
    // out never show in a saved state.
    const std::string saved = runStateBytes(extant);
    RunRecord wholeRun;
    copyRun(wholeRun, extant);
    wholeRun.lineage->clades = whole;
    EXPECT_TRUE(runStateBytes(wholeRun) == saved);

    RunRecord resumed;
    ASSERT_TRUE(loadRun(resumed, saved, 50)) << resumed.error;
    const CladeShares& read = resumed.lineage->clades;
    ASSERT_EQ(read.clades.size(), shares.clades.size());
    // Beyond the same layout, loading must give the short form back, count for count, and not a
    // padded one.
    for (const auto& [id, history] : shares.clades)
        EXPECT_EQ(read.clades.at(id).counts, history.counts) << "clade " << id;
    expectSameLayout(read, whole, "as read");

    std::vector<char> everyOther(shares.generations.size(), 0);
    for (std::size_t row = 0; row < everyOther.size(); row += 2)
        everyOther[row] = 1;
    // Thinning changes its argument in place, so it works on copies of both forms.
    CladeShares thinned = shares;
    CladeShares thinnedWhole = whole;
    keepCladeRows(thinned, everyOther);
    keepCladeRows(thinnedWhole, everyOther);
    expectSameLayout(thinned, thinnedWhole, "thinned");
    // Thinning can drop a clade's last living row. Counts 5, 2, 0, 1 from row 0 keep rows 0 and 2
    // as 5, 0, and the 0 must then go too. A clade that loses all its counts may stay with an
    // empty history.
    for (const auto& [id, history] : thinned.clades)
        EXPECT_TRUE(history.counts.empty() || history.counts.back() > 0) << "clade " << id;
}

// One way to damage a sound lineage. The spoiler gets a copy it may change and the world only to
// read; fromAll picks the run that keeps every organism.
struct Spoilt {
    const char* name;
    bool fromAll;
    std::function<void(RunLineage&, const World&)> spoil;
    const char* says; // a part of the refusal
};

// Leads from a bug's slot, counted from 1, to the index its organism has in the tracker's traits
// and links.
std::size_t livingNode(const RunLineage& lineage, int slot)
{
    return static_cast<std::size_t>(lineage.tracker.slotNode[static_cast<std::size_t>(slot)]);
}

// The lowest id is taken, so the choice does not hang on the container's order. If no clade fits,
// the failure is recorded and the first clade returned, since a reference must refer to something;
// the map must not be empty.
CladeHistory& aClade(RunLineage& lineage, bool founder)
{
    CladeHistory* found = nullptr;
    for (auto& [id, history] : lineage.clades.clades)
        if (history.founder == founder && (found == nullptr || id < found->id))
            found = &history;
    if (found == nullptr) {
        ADD_FAILURE() << "no such clade";
        return lineage.clades.clades.begin()->second;
    }
    return *found;
}

std::size_t aDaughter(const RunLineage& lineage)
{
    // The list may hold nodes no longer kept, which must be passed over: spoiling one of those
    // would not damage the tree. A negative parent marks a founder.
    for (std::size_t node = 0; node < lineage.tracker.links.size(); ++node)
        if (isKept(lineage.tracker, static_cast<std::int32_t>(node)) && lineage.tracker.links[node].parent >= 0)
            return node;
    ADD_FAILURE() << "no daughter";
    return 0;
}

TEST_F(LineageStateTest, ALineageThatNoRunOfTheWorldKeptIsRefusedSayingWhat)
{
    // Each case breaks one rule of a sound lineage. Flipping the low bit of a gene always changes
    // it. Switching keepAll claims the wrong kind of tree: the whole tree holds dead leaves an
    // extant one may not have, and the extant tree lacks organisms its next id accounts for. The
    // messages count from 1, so rows[0] is row 1 and counts[3] is gene count 4.
    const Spoilt cases[] = {
        {"a bug whose organism has other genes", false,
         [](RunLineage& l, const World&) { l.tracker.traits[livingNode(l, 1)].genes[2] ^= 1; },
         "the lineage gives bug 1 an organism that is not it"},
        {"two bugs of one organism", false,
         [](RunLineage& l, const World&) { l.tracker.slotNode[2] = l.tracker.slotNode[1]; },
         "the lineage gives bug 2 no organism of its own"},
        {"a daughter born after its parent split", false,
         [](RunLineage& l, const World&) { l.tracker.traits[aDaughter(l)].origin += 1; },
         "is not one of the two daughters of its parent's split"},
        {"a living organism that is dead", false,
         [](RunLineage& l, const World& w) { l.tracker.links[livingNode(l, 1)].destruction = w.generation; },
         "the lineage gives bug 1 an organism that is not it"},
        {"an extant tree holding a dead leaf", true, [](RunLineage& l, const World&) { l.tracker.keepAll = false; },
         "is dead and has no living descendant"},
        {"a whole tree missing organisms", false, [](RunLineage& l, const World&) { l.tracker.keepAll = true; },
         "the lineage's next id does not follow from its organisms"},
        {"a next id already given", false, [](RunLineage& l, const World&) { l.tracker.nextId = 2; },
         "the lineage's next id does not follow from its organisms"},
        {"a common ancestor of many lines", false, [](RunLineage& l, const World&) { l.rows[0].mrcaTime = 0; },
         "the lineage's row 1 holds a common ancestor no world has"},
        {"rows going back", false,
         [](RunLineage& l, const World&) { l.rows[2].generation = l.rows[1].generation; },
         "the lineage's row 3 is not of a generation after the row before it"},
        {"a row after the world", false,
         [](RunLineage& l, const World& w) { l.rows.back().generation = w.generation + 1; },
         "is not of a generation after the row before it"},
        {"more splits than turns", false, [](RunLineage& l, const World&) { l.rows[1].depthSum = 1 << 30; },
         "the lineage's row 2 holds more splits than the generations allow"},
        {"more lines than living", false, [](RunLineage& l, const World&) { l.rows[0].lines = l.rows[0].living + 1; },
         "the lineage's row 1 holds a count no world has"},
        {"counts that miss a bug", false, [](RunLineage& l, const World&) { l.counts[0].count += 1; },
         "do not add up to their row's living"},
        {"a count of no row", false, [](RunLineage& l, const World&) { l.counts[0].generation = 1; },
         "the lineage's gene count 1 is of no row's generation"},
        {"counts out of order", false, [](RunLineage& l, const World&) { std::swap(l.counts[0], l.counts[1]); },
         "out of order"},
        {"a clade of more than the living", false,
         [](RunLineage& l, const World&) { aClade(l, true).counts[0] = l.rows[aClade(l, true).firstRow].living + 1; },
         "has more members than the living"},
        {"a clade that held a tenth saying it did not, or the other way", false,
         [](RunLineage& l, const World&) { aClade(l, true).reachedTenth = !aClade(l, true).reachedTenth; },
         "is not kept as its counts say"},
        {"a clade of its own parent", false,
         [](RunLineage& l, const World&) { aClade(l, false).parentId = aClade(l, false).id; },
         "is not after the one before it, of an organism and its parent"},
        {"a clade counted before it arose", false,
         [](RunLineage& l, const World&) { aClade(l, false).origin = l.rows.back().generation + 1; },
         "is first counted before it arose or at no row"},
        {"a trait past the size", false, [](RunLineage& l, const World&) { l.counts[3].trait = GENE_COUNT + 1; },
         "the lineage's gene count 4 holds a count no world has"},
    };
    for (const Spoilt& c : cases) {
        const RunRecord& run = c.fromAll ? all : extant;
        // A fresh copy for each case, so that no damage carries over to the next.
        RunLineage spoilt = *run.lineage;
        c.spoil(spoilt, *run.world);
        WorldState record = run.record;
        record.rows = closedRows(run);
        RunRecord read;
        // The state is encoded from its parts, because the run's own bytes would hold the sound
        // lineage.
        EXPECT_FALSE(loadRun(read, encodeState(*run.world, record, &spoilt), 50)) << c.name;
        EXPECT_NE(read.error.find(c.says), std::string::npos) << c.name << ": " << read.error;
        // The message must stay on one line.
        EXPECT_EQ(read.error.find('\n'), std::string::npos) << c.name;
    }
}

TEST_F(LineageStateTest, AHeaderThatDoesNotFitItsLineageIsRefused)
{
    const std::string saved = runStateBytes(extant);
    // The search includes the line break before the word, so only a line's start matches; adding 1
    // steps over that break.
    const std::size_t at = saved.find("\nlineage: ") + 1;
    const std::string line = saved.substr(at, saved.find('\n', at) - at + 1);
    struct Case {
        std::string bytes;
        const char* says;
    };
    // Replaces the first match and renews the checksum, so the loader gets as far as the header's
    // contents. The text must occur in the state, or replace throws.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string bytes = saved;
        bytes.replace(bytes.find(from), from.size(), to);
        return withChecksum(bytes);
    };
    const std::string badLine =
        "the header's lineage is not \"extant\" or \"all\" and three counts, then perhaps \"clades\" and two";
    // The 20 digit number is too large for 64 bits. Well formed counts that are merely wrong pass
    // the line's own check and fail on the length of the binary part. At generation 1000 there are
    // 1001 generations from 0 on, so 1002 rows are one too many.
    const Case cases[] = {
        {with(line, "lineage: some 1 2 3\n"), badLine.c_str()},
        {with(line, "lineage: extant 1 2\n"), badLine.c_str()},
        {with(line, "lineage: extant 1 2 3 4\n"), badLine.c_str()},
        {with(line, "lineage: extant 99999999999999999999 2 3\n"),
         badLine.c_str()},
        {with(line, "lineage: extant 1 2 3 clades 4\n"), badLine.c_str()},
        {with(line, "lineage: extant 1 2 3 clades 4 5 6\n"), badLine.c_str()},
        {with(line, "lineage: extant 1 2 3 clades 4 5\n"), "the binary state's length does not fit its population and rows"},
        {with(line, "lineage: extant 1 2 3\n"), "the binary state's length does not fit its population and rows"},
        {with(line, "lineage: extant 1 1002 3\n"), "the header gives more lineage rows than a run of its generation can write"},
        {with(line, ""), "the header has no \"lineage:\" line where it belongs"},
        {with("GENOTA-STATE 2\n", "GENOTA-STATE 3\n"), "a state of format version 3; this program reads versions 1 and 2"},
    };
    for (const Case& c : cases) {
        RunRecord read;
        EXPECT_FALSE(loadRun(read, c.bytes, 50));
        // The whole message is compared here, not a part of it as for the spoilt lineages.
        EXPECT_EQ(read.error, c.says);
    }
}

} // namespace
