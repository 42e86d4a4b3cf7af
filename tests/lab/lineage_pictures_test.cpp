/*
 * Tests the lineage pictures at three levels: the SVG files of whole lab runs, the band geometry
 * from mullerBands, and the list of files a finished run must hold. The lab runs repeat one
 * settings file under four sets of options and compare the folders. The geometry tests feed
 * mullerBands either shares gathered from a tracked world or small ones built by hand, whose
 * heights can be worked out on paper. The last test works on file names alone and runs nothing.
 */
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/settings_file.h"
#include "lab/experiment.h"
#include "lab/lineage_pictures.h"
#include "lab/option_values.h"
#include "lab/run_files.h"
#include "lab_process.h"
#include "world/lineage.h"
#include "world/run.h"
#include "world/world.h"

// The Muller plot and the gene strips that --lineage ... --plot adds, against
// the run's own lineage files and a plain count of each clade's living bugs.
namespace {

const std::string GARDEN = std::string(EXAMPLES_DIR) + "/garden.gnt";
const std::string DEFAULT = std::string(EXAMPLES_DIR) + "/default.gnt";

struct PictureCase {
    const char* name;
    const char* file;
    const char* changes; // "key=value ..." over the file, or ""
    int turns;
    int every;
};

// A world that grows, one whose rows outnumber the strips' columns, and one
// that dies out, leaving rows with nobody alive.
const PictureCase PICTURE_CASES[] = {
    {"garden", "garden.gnt", "", 3000, 100},
    {"every_turn", "default.gnt", "", 700, 1},
    {"dies_out", "default.gnt", "probact=0 ininumber=2000 initialenergy=300 breedage=5 breedenergy=100", 2000, 3},
};

// "generation,trait,value,count" lines of the genes file, header dropped.
std::set<std::string> geneLines(const std::string& csv)
{
    // The text must hold at least its header line, since begin() + 1 is taken without a check. As
    // a set, the lines compare without regard to order.
    std::vector<std::string> lines = textLines(csv);
    return {lines.begin() + 1, lines.end()};
}

// The same four numbers from each cell of the gene strips.
std::set<std::string> stripCells(const std::string& svg)
{
    std::set<std::string> cells;
    const std::regex group("data-trait=\"([a-z0-9]+)\"");
    const std::regex cell("data-generation=\"(\\d+)\" data-value=\"(-?\\d+)\" data-count=\"(\\d+)\"");
    std::string trait;
    for (const std::string& line : textLines(svg)) {
        std::smatch found;
        // A group's line sets the trait for the cells that follow it, and one match is taken from
        // a line, so the SVG must keep each cell on its own line. After data-trait="gene2", a cell
        // of generation 100, value -3 and count 7 gives "100,gene2,-3,7".
        if (std::regex_search(line, found, group))
            trait = found[1];
        else if (std::regex_search(line, found, cell))
            cells.insert(found[1].str() + "," + trait + "," + found[2].str() + "," + found[3].str());
    }
    return cells;
}

class LineagePictures : public testing::TestWithParam<PictureCase> {};

TEST_P(LineagePictures, AreValidAndShowTheGenesFileCellByCell)
{
    const PictureCase& c = GetParam();
    const std::filesystem::path folder = freshFolder(std::string("lineage-pictures-") + c.name);
    std::int16_t table[SETTING_SLOTS];
    ASSERT_EQ(loadSettingsFile(std::string(EXAMPLES_DIR) + "/" + c.file, table), "");
    std::istringstream changes(c.changes);
    for (std::string assignment; changes >> assignment;) {
        int slot = 0;
        std::int16_t value = 0;
        ASSERT_EQ(parseAssignment(assignment, slot, value), "");
        table[slot] = value;
    }
    const std::string stem = c.name;
    const std::string settings = (folder / (stem + ".gnt")).string();
    writeBytes(settings, settingsFileBytes(table));
    std::map<std::string, std::map<std::string, std::string>> files;
    // Run 0 has both options and is the one the others are held against; the index names the
    // output folder and the key in files.
    const std::vector<std::vector<std::string>> options = {
        {"--lineage", "extant", "--plot"}, {"--plot"}, {"--lineage", "extant"}, {}};
    for (std::size_t k = 0; k < options.size(); ++k) {
        std::vector<std::string> arguments = {"run", settings, "--seeds", "1", "--turns", std::to_string(c.turns),
                                              "--every", std::to_string(c.every), "--out",
                                              (folder / std::to_string(k)).string()};
        arguments.insert(arguments.end(), options[k].begin(), options[k].end());
        LabExit exit = runLab(arguments);
        ASSERT_EQ(exit.status, 0) << exit.errors;
        files[std::to_string(k)] = folderFiles(folder / std::to_string(k));
    }
    auto& pictured = files["0"];
    // Asserted before the lookups below, because operator[] would quietly make an empty entry for
    // a missing file.
    ASSERT_EQ(pictured.count(stem + "-muller.svg"), 1u);
    ASSERT_EQ(pictured.count(stem + "-genes.svg"), 1u);
    if (haveXmllint()) {
        for (const char* name : {"-muller.svg", "-genes.svg"})
            EXPECT_EQ(xmllint({"--noout", (folder / "0" / (stem + name)).string()}), "") << name;
    }
    const std::set<std::string> lines = geneLines(pictured[stem + "-genes.csv"]);
    const std::set<std::string> cells = stripCells(pictured[stem + "-genes.svg"]);
    // Worked from the planned turns, not the rows written: garden has 3000 / 100 = 30 and must
    // match in full, while every_turn (700) and dies_out (666) need only show cells that are in
    // the file.
    if (c.turns / c.every < 300) {
        EXPECT_EQ(cells, lines);
    } else {
        // more rows than columns: the cells are whole rows of the file
        EXPECT_FALSE(cells.empty());
        for (const std::string& cell : cells)
            EXPECT_EQ(lines.count(cell), 1u) << cell;
    }
    // the pictures only with both options, and nothing else changes for them
    for (const char* other : {"1", "2", "3"})
        for (const char* name : {"-muller.svg", "-genes.svg"})
            EXPECT_EQ(files[other].count(stem + name), 0u) << other << name;
    for (const char* other : {"1", "2"}) {
        for (const auto& [name, bytes] : files[other]) {
            // The seconds differ from run to run, and command.txt is passed over because the runs
            // get different arguments. A file missing from run 0 reads as empty here, so it fails
            // against any file with bytes in it.
            if (name == "summary.csv") {
                EXPECT_EQ(withoutSeconds(pictured[name]), withoutSeconds(bytes)) << other;
            } else if (name != "command.txt") {
                EXPECT_EQ(pictured[name], bytes) << other << name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, LineagePictures, testing::ValuesIn(PICTURE_CASES),
                         [](const testing::TestParamInfo<PictureCase>& tested) { return std::string(tested.param.name); });

// A world turned with a tracker, its clades gathered at every `every` turns.
struct TrackedRun {
    // The tracker describes this world alone and has to see it from its start, so the two are kept
    // together.
    std::unique_ptr<World> world = std::make_unique<World>();
    LineageTracker tracker;
    CladeShares shares;
};

void runTracked(TrackedRun& run, const std::string& file, int turns, int every, bool keepAll)
{
    std::int16_t table[SETTING_SLOTS];
    ASSERT_EQ(loadSettingsFile(file, table), "");
    startWorld(*run.world, table);
    startLineage(run.tracker, *run.world, keepAll);
    for (int turn = 0;; ++turn) {
        // The row is gathered before the turn is made, so the first shows the starting world and
        // the last the final one. With 6000 turns at every 50 that is 121 rows if the world lives
        // on; an early end still gets its row, and none is added twice.
        if (turn % every == 0 || run.world->population <= 0 || turn == turns)
            appendCladeRow(run.shares, run.tracker, *run.world);
        if (turn == turns || run.world->population <= 0)
            break;
        runTurn(*run.world, &run.tracker);
    }
}

// How many living bugs descend from the organism with the id, walking each
// one's line up the tracker.
std::int32_t livingDescendants(const TrackedRun& run, std::int64_t id)
{
    std::int32_t count = 0;
    // A node is a place in the tracker, not an id, so the climb follows parent from node to node
    // and compares ids on the way; a negative node ends it above the founder. A living bug with
    // the id itself counts as one.
    for (int slot = 1; slot <= run.world->population; ++slot)
        for (std::int32_t node = run.tracker.slotNode[static_cast<std::size_t>(slot)]; node >= 0;
             node = organismAt(run.tracker, node).parent)
            if (organismAt(run.tracker, node).id == id) {
                ++count;
                break;
            }
    return count;
}

TEST(MullerBands, FillTheHeightAndNestEachCladeInsideItsParent)
{
    for (bool keepAll : {false, true}) {
        TrackedRun run;
        runTracked(run, GARDEN, 6000, 50, keepAll);
        const CladeShares& shares = run.shares;
        // Asks for as many rows as there are. From here k is a place among the picked rows, which
        // indexes a band's top and bottom, while rows[k] indexes the shares.
        const std::vector<std::size_t> rows = pickedRows(shares.generations.size(), shares.generations.size());
        constexpr double HEIGHT = 360;
        const std::vector<MullerBand> bands = mullerBands(shares, rows, HEIGHT);
        std::size_t nested = 0;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (shares.populations[rows[k]] <= 0)
                continue;
            // The bottom edge of the founder bands met so far. Each founder must start where the
            // one before it ended, so after the last it has to equal the full height.
            double founders = 0;
            for (const MullerBand& band : bands) {
                ASSERT_LE(band.top[k], band.bottom[k] + 1e-9);
                if (band.parent < 0) {
                    EXPECT_NEAR(band.top[k], founders, 1e-6) << "founders stack without gaps";
                    founders = band.bottom[k];
                    continue;
                }
                // parent is an index into bands, not an organism's id, and is negative for a
                // founder line.
                const MullerBand& parent = bands[static_cast<std::size_t>(band.parent)];
                EXPECT_GE(band.top[k], parent.top[k] - 1e-6) << band.id << " at row " << rows[k];
                EXPECT_LE(band.bottom[k], parent.bottom[k] + 1e-6) << band.id << " at row " << rows[k];
                nested += band.bottom[k] > band.top[k] ? 1 : 0;
            }
            EXPECT_NEAR(founders, HEIGHT, 1e-6) << "row " << rows[k];
        }
        EXPECT_GT(nested, 0u) << "the garden's lines branch";
        // at the last row each band is its clade's share of the living
        const double unit = HEIGHT / run.world->population;
        for (const MullerBand& band : bands)
            EXPECT_NEAR(band.bottom.back() - band.top.back(), livingDescendants(run, band.id) * unit, 1e-6)
                << band.id;
        // what is kept: founder lines, clades that held a tenth, clades alive now
        for (const auto& [id, history] : shares.clades)
            EXPECT_TRUE(history.founder || history.reachedTenth || livingDescendants(run, id) > 0) << id;
    }
}

TEST(MullerBands, SkipACladeThatNeverHeldATenthToNestInTheNextOneUp)
{
    // line 1 holds all ten; clade 2 (six of them) never mattered on its own
    // terms, so clade 3 (four) nests in line 1 through it, centred
    CladeShares shares;
    shares.generations = {0, 10};
    shares.populations = {10, 10};
    // A parent id of 0 marks a founder. The tenth flag is set by hand and not worked out from the
    // counts, which is how clade 2 can hold six of ten and still be skipped.
    auto add = [&](std::int64_t id, std::int64_t parent, std::vector<std::int32_t> counts, bool tenth) {
        CladeHistory history;
        history.id = id;
        history.parentId = parent;
        history.founder = parent == 0;
        history.reachedTenth = tenth;
        history.counts = std::move(counts);
        shares.clades.emplace(id, std::move(history));
    };
    add(1, 0, {10, 10}, true);
    add(2, 1, {6, 6}, false);
    add(3, 2, {0, 4}, true);
    const std::vector<MullerBand> bands = mullerBands(shares, {0, 1}, 100);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[1].id, 3);
    EXPECT_EQ(bands[1].parent, 0);
    EXPECT_DOUBLE_EQ(bands[1].top[0], bands[1].bottom[0]) << "not yet alive";
    EXPECT_DOUBLE_EQ(bands[1].top[1], 30);
    EXPECT_DOUBLE_EQ(bands[1].bottom[1], 70);
}

TEST(MullerBands, PoolTheLinesOfACrowdedStartBeyondThoseThatPeakedHighest)
{
    // fifty lines of one bug each, save line 50, which grows to half the world
    CladeShares shares;
    shares.generations = {0, 10};
    shares.populations = {50, 98};
    for (std::int64_t id = 1; id <= 50; ++id) {
        CladeHistory history;
        history.id = id;
        history.founder = true;
        history.counts = {1, id == 50 ? 49 : 1};
        history.reachedTenth = id == 50;
        shares.clades.emplace(id, std::move(history));
    }
    const std::vector<MullerBand> bands = mullerBands(shares, {0, 1}, 98);
    // Thirty-one lines keep a band of their own and the other 50 - 31 = 19 share one pool, which
    // makes 32. The pool comes first in the list with id 0, yet lies lowest: in the second row it
    // fills 79 to 98.
    ASSERT_EQ(bands.size(), 32u);
    EXPECT_EQ(bands[0].pooled, 19);
    EXPECT_EQ(bands[0].id, 0);
    EXPECT_EQ(bands.back().id, 50) << "the line that peaked highest is drawn on its own";
    EXPECT_DOUBLE_EQ(bands[0].bottom[1], 98) << "the pool lies at the bottom";
    EXPECT_DOUBLE_EQ(bands[0].bottom[1] - bands[0].top[1], 19);
    EXPECT_DOUBLE_EQ(bands.back().bottom[1] - bands.back().top[1], 49);
}

TEST(RunFiles, ALineageRunWithPlotIsCompleteOnlyWithItsPictures)
{
    const std::string run = "garden-s1";
    const std::set<std::string> every = {"garden-s1.csv",          "garden-s1-final.png",   "garden-s1.svg",
                                         "garden-s1-muller.svg",   "garden-s1-genes.svg",   "garden-s1-phylogeny.csv",
                                         "garden-s1-lineage.csv", "garden-s1-genes.csv"};
    const char* const lineageFiles = "garden-s1-phylogeny.csv, -lineage.csv or -genes.csv";
    struct Case {
        bool lineage;
        bool plot;
        const char* lost; // a file taken from the folder, or ""
        const char* missing;
    };
    // An empty last field means the run counts as complete. A lost file matters only if the
    // options call for it, so a lost Muller plot is no loss without plot. The three lineage files
    // share one message, whichever of them is gone.
    const Case cases[] = {
        {true, true, "", ""},
        {true, true, "garden-s1-muller.svg", "garden-s1-muller.svg"},
        {true, true, "garden-s1-genes.svg", "garden-s1-genes.svg"},
        {true, false, "garden-s1-muller.svg", ""},
        // the three files of the lineage, with or without pictures
        {true, false, "garden-s1-phylogeny.csv", lineageFiles},
        {true, true, "garden-s1-lineage.csv", lineageFiles},
        {true, false, "garden-s1-genes.csv", lineageFiles},
        {false, false, "garden-s1-genes.csv", ""},
        {false, true, "garden-s1-genes.svg", ""},
        {false, true, "garden-s1.svg", "garden-s1.svg"},
    };
    for (const Case& c : cases) {
        std::set<std::string> names = every;
        // Erasing the empty name removes nothing, so the first case keeps the full set. Files
        // beyond what the options call for stay in the set and must not be reported.
        names.erase(c.lost);
        RunShape shape{0, 0, c.plot, c.lineage};
        EXPECT_EQ(missingOfEnded(heldRunFiles(names, run), shape, run, 100), c.missing)
            << c.lineage << c.plot << c.lost;
    }
}

} // namespace
