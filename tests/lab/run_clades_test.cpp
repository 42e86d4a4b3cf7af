/*
 * Checks the clade shares gathered while a RunRecord is stepped against three references: the
 * Muller plot a genota-lab process writes, a walk up each living bug's ancestors, and a second
 * CladeShares fed a row every turn. Each test loads an example's settings, then calls startRun,
 * startRunLineage and startRunClades in that order, before stepRunWithClades moves the world and
 * its shares on together. The results are read from clades.shares, and the ancestry from the run's
 * own lineage tracker.
 */
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/settings.h"
#include "config/settings_file.h"
#include "lab/experiment.h"
#include "lab/lineage_pictures.h"
#include "lab_process.h"
#include "state/run_clades.h"
#include "state/run_record.h"
#include "world/lineage.h"

// The clades a running RunRecord gathers, as the page draws them, against the
// Muller plot genota-lab draws for the same world.
namespace {

struct CladeCase {
    const char* name;
    int turns;
    int every;
};

// Rows every hundred turns, and a row every turn, more than the plot's columns.
const CladeCase CLADE_CASES[] = {{"garden", 3000, 100}, {"default", 700, 1}};

// The picture's lines but its title's, which names the lab's run.
std::vector<std::string> withoutTitle(const std::string& svg)
{
    std::vector<std::string> lines = textLines(svg);
    // The filter goes over both plots, and knows a title by its font size alone.
    std::erase_if(lines, [](const std::string& line) { return line.find("font-size=\"15\"") != std::string::npos; });
    return lines;
}

class LiveClades : public testing::TestWithParam<CladeCase> {};

TEST_P(LiveClades, DrawTheLabsMullerPlotOfTheSameWorld)
{
    const CladeCase& c = GetParam();
    const std::string file = std::string(EXAMPLES_DIR) + "/" + c.name + ".gnt";
    const std::filesystem::path folder = freshFolder(std::string("run-clades-") + c.name);
    LabExit exit = runLab({"run", file, "--turns", std::to_string(c.turns), "--every", std::to_string(c.every),
                           "--lineage", "extant", "--plot", "--out", folder.string()});
    ASSERT_EQ(exit.status, 0) << exit.errors;
    // The map's operator[] gives an empty string for a file that was not written, so the assertion
    // below catches a missing plot as well as an empty one.
    const std::string lab = folderFiles(folder)[std::string(c.name) + "-muller.svg"];
    ASSERT_FALSE(lab.empty());

    std::int16_t table[SETTING_SLOTS];
    ASSERT_EQ(loadSettingsFile(file, table), "");
    RunRecord run;
    // The row interval is the one given to the lab as --every; with another the two plots would
    // have different rows.
    startRun(run, c.name, file, table, c.every);
    startRunLineage(run, false);
    RunClades clades;
    startRunClades(clades, run);
    // in uneven steps, as a page's frames take them
    for (std::int64_t left = c.turns; left > 0;) {
        // Rows fall inside steps, not only at their ends: 3000 turns go as 81 steps of 37 and one
        // of 3, and generation 100 lies within the third step, turns 75 to 111.
        const std::int64_t step = std::min<std::int64_t>(left, 37);
        ASSERT_EQ(stepRunWithClades(run, clades, step), step);
        left -= step;
    }
    EXPECT_EQ(withoutTitle(mullerSvg("run", clades.shares)), withoutTitle(lab));
}

INSTANTIATE_TEST_SUITE_P(Runs, LiveClades, testing::ValuesIn(CLADE_CASES),
                         [](const testing::TestParamInfo<CladeCase>& tested) { return std::string(tested.param.name); });

TEST(DrawnClade, OfABugIsItsNearestAncestorThePlotDraws)
{
    std::int16_t table[SETTING_SLOTS];
    ASSERT_EQ(loadSettingsFile(std::string(EXAMPLES_DIR) + "/garden.gnt", table), "");
    RunRecord run;
    startRun(run, "garden", "garden.gnt", table, 50);
    startRunLineage(run, false);
    RunClades clades;
    startRunClades(clades, run);
    stepRunWithClades(run, clades, 4000);
    const CladeShares& shares = clades.shares;
    const LineageTracker& lineage = run.lineage->tracker;
    int nested = 0;
    for (int slot = 1; slot <= run.world->population; ++slot) {
        const std::int32_t node = lineage.slotNode[static_cast<std::size_t>(slot)];
        const std::int64_t drawn = drawnCladeOf(shares, lineage, node);
        // the first organism of the bug's line that is drawn, from the bug up
        std::int64_t wanted = 0;
        // Works out the answer without drawnCladeOf. The walk stops at the first drawn ancestor or
        // at a negative parent, which leaves 0 for a line with no drawn clade.
        for (std::int32_t up = node; up >= 0 && wanted == 0; up = organismAt(lineage, up).parent) {
            const Organism organism = organismAt(lineage, up);
            const auto clade = shares.clades.find(organism.id);
            // Having a history is not enough to be drawn: the clade must also be a founder's or
            // have reached a tenth.
            const bool inPlot = clade != shares.clades.end() && (clade->second.founder || clade->second.reachedTenth);
            wanted = inPlot ? organism.id : 0;
        }
        ASSERT_EQ(drawn, wanted) << "slot " << slot;
        // Counts the bugs whose drawn clade is not their founder's. Without one, a drawnCladeOf
        // that just returned the founder would pass this loop.
        nested += organismAt(lineage, organismAt(lineage, node).founder).id != drawn;
    }
    EXPECT_GT(nested, 0) << "every bug's drawn clade is its founder line";
    EXPECT_EQ(drawnCladeOf(shares, lineage, -1), 0);
}

// A run of more rows than a live plot keeps: the rows kept thin out evenly,
// and at each the counts are those of a plot that kept every row.
TEST(LiveCladeRows, ThinOutPastTheirBoundAndKeepTheCountsOfTheRowsTheyKeep)
{
    std::int16_t table[SETTING_SLOTS];
    ASSERT_EQ(loadSettingsFile(std::string(EXAMPLES_DIR) + "/default.gnt", table), "");
    RunRecord run;
    startRun(run, "default", "default.gnt", table, 1);
    startRunLineage(run, false);
    RunClades clades;
    startRunClades(clades, run);
    CladeShares every;
    appendCladeRow(every, run.lineage->tracker, *run.world);
    const int turns = static_cast<int>(MOST_CLADE_ROWS) * 2 + 700;
    for (int turn = 0; turn < turns; ++turn) {
        ASSERT_EQ(stepRunWithClades(run, clades, 1), 1);
        appendCladeRow(every, run.lineage->tracker, *run.world);
    }
    const CladeShares& kept = clades.shares;
    // At a stride of 2 these turns would still need MOST_CLADE_ROWS + 351 rows, generation 0
    // included, which is over the bound, so the rows must have been halved twice.
    EXPECT_EQ(clades.stride, 4);
    ASSERT_LE(kept.generations.size(), MOST_CLADE_ROWS);
    EXPECT_EQ(kept.generations.front(), 0);
    for (std::size_t row = 1; row < kept.generations.size(); ++row)
        ASSERT_EQ(kept.generations[row] - kept.generations[row - 1], clades.stride) << row;
    std::map<std::int32_t, std::size_t> rowOf; // generation -> row of the plot that kept every row
    for (std::size_t row = 0; row < every.generations.size(); ++row)
        rowOf[every.generations[row]] = row;
    std::size_t compared = 0;
    for (const auto& [id, history] : kept.clades) {
        ASSERT_EQ(every.clades.count(id), 1u) << id;
        const CladeHistory& full = every.clades.at(id);
        for (std::size_t row = 0; row < kept.generations.size(); ++row) {
            const std::size_t at = rowOf.at(kept.generations[row]);
            // A history holds counts from its firstRow on, and rows outside it count as 0. With
            // firstRow 3 and two counts, rows 3 and 4 are held and row 5 gives 0. The test for r <
            // first comes first because the unsigned subtraction would wrap.
            const auto countIn = [](const CladeHistory& clade, std::size_t r) {
                const auto first = static_cast<std::size_t>(clade.firstRow);
                return r < first || r - first >= clade.counts.size() ? 0 : clade.counts[r - first];
            };
            ASSERT_EQ(countIn(history, row), countIn(full, at)) << "clade " << id << " generation " << kept.generations[row];
            ++compared;
        }
        EXPECT_EQ(kept.populations[0], every.populations[0]);
    }
    // Shows that the loops above did compare counts, since with no clades kept they would pass
    // without checking anything.
    EXPECT_GT(compared, MOST_CLADE_ROWS);
}

} // namespace
