/*
 * Builds the expected lineage, gene count and phylogeny texts independently and compares them byte
 * for byte with what the lab produces. runOracle starts a world from a settings table, turns it
 * with oracleTurn and lets noteRow append to three growing texts at the sampled generations; the
 * phylogeny is written afterwards from the table of organisms. One test holds this against the
 * files of the lab program, the other against a RunRecord stepped in the same process. The account
 * stays right only while slotId follows the bugs as they change slots.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/settings_file.h"
#include "lab/experiment.h"
#include "lab/option_values.h"
#include "lab_process.h"
#include "state/csv_row.h"
#include "state/run_record.h"
#include "world/deaths_births.h"
#include "world/growth.h"
#include "world/measure.h"
#include "world/movement.h"
#include "world/run.h"
#include "world/world.h"

// genota-lab's lineage files against a plain account of the same run: the
// world turned with its scan of deaths and births replaced by one that kills
// and breeds one bug at a time through killBug and breedBug, noting in a table
// of every organism what each death and split did to which slot.
namespace {

struct Case {
    const char* name;
    const char* file;    // under the examples
    const char* changes; // "key=value ..." over the file, or ""
    int turns;
    int every;
};

// Worlds that breed, that fill the store, that breed and die out, and one
// whose last common ancestor moves on as lines die.
const Case CASES[] = {
    {"default", "default.gnt", "", 3000, 10},
    {"garden", "garden.gnt", "", 3000, 100},
    {"crowded", "garden.gnt", "noofbugs=15000 initialenergy=1500 breedage=20 breedenergy=40", 60, 7},
    {"dies_out", "default.gnt", "probact=0 ininumber=2000 initialenergy=300 breedage=5 breedenergy=100", 2000, 3},
    {"few_founders", "garden.gnt", "noofbugs=6", 4000, 50},
};

struct Row {
    std::int64_t parent = 0; // 0: a founder
    std::int32_t origin = 0;
    // -1 while alive. A split ends the parent too, so this gets a time on death or on breeding.
    std::int32_t destruction = -1;
    std::int16_t genes[GENE_COUNT]{};
    std::int16_t size = 0;
};

// Rows are added and never removed, so ids run from 1 in order of birth and 0 is free to mean no
// parent. slotId maps the living slots, 1 to the population, to those ids; entries above the
// population are stale.
struct Oracle {
    std::vector<Row> rows; // organism id - 1
    std::vector<std::int64_t> slotId = std::vector<std::int64_t>(BUG_CAPACITY, 0);
    std::string csv, lineage, genes;
};

// Reads the genes and size as they stand in the slot, so it must come after the world has filled
// that slot. The push_back can move the rows, which invalidates references got from organism.
std::int64_t newOrganism(Oracle& oracle, const World& world, int slot, std::int64_t parent, std::int32_t origin)
{
    Row row;
    row.parent = parent;
    row.origin = origin;
    std::copy(world.bugs.genes[slot], world.bugs.genes[slot] + GENE_COUNT, row.genes);
    row.size = world.bugs.size[slot];
    oracle.rows.push_back(row);
    oracle.slotId[static_cast<std::size_t>(slot)] = static_cast<std::int64_t>(oracle.rows.size());
    return static_cast<std::int64_t>(oracle.rows.size());
}

Row& organism(Oracle& oracle, std::int64_t id)
{
    return oracle.rows[static_cast<std::size_t>(id - 1)];
}

void oracleTurn(Oracle& oracle, World& world)
{
    const WorkingValues& working = world.working;
    // The generation is raised at the end of the turn, so deaths and births carry the number of
    // the turn being made.
    const std::int32_t time = world.generation + 1;
    moveAndFeed(world);
    for (int i = 1; i <= world.population; ++i)
        if (world.bugs.energy[i] < 1) {
            organism(oracle, oracle.slotId[static_cast<std::size_t>(i)]).destruction = time;
            // The last slot's id takes the dead one's place, and must be read before killBug
            // changes the population. The loop then goes on to i + 1, so the bug now in slot i is
            // not tested again this turn.
            oracle.slotId[static_cast<std::size_t>(i)] = oracle.slotId[static_cast<std::size_t>(world.population)];
            killBug(world, static_cast<std::int16_t>(i));
        }
    // Fixed before the loop, so children added behind the last slot do not breed in the turn of
    // their birth. The limit below uses the live population, so breeding stops as soon as the
    // store is full.
    const int count = world.population;
    for (int i = 1; i <= count; ++i) {
        BugStore& bugs = world.bugs;
        if (bugs.age[i] > working.breedage && bugs.energy[i] > working.breedenergy && world.population < MAX_BUGS) {
            setDrawColour(world.surface, 0);
            drawBugSquare(world.surface, bugs.x[i], bugs.y[i], bugs.size[i]);
            // Read before newOrganism gives the slot a new id. The split ends the parent and makes
            // two organisms: with ten founders all alive, a first split in slot 3 closes id 3 and
            // puts ids 11 and 12 in slots 3 and 11.
            const std::int64_t parent = oracle.slotId[static_cast<std::size_t>(i)];
            breedBug(world, static_cast<std::int16_t>(i));
            organism(oracle, parent).destruction = time;
            newOrganism(oracle, world, i, parent, time);
            newOrganism(oracle, world, world.population, parent, time);
        }
    }
    growBacteria(world, working.probact, working.garden, working.gardenxsz, working.gardenysz);
    ++world.generation;
}

// Root first: the founder, ..., the organism.
std::vector<std::int64_t> lineOf(Oracle& oracle, std::int64_t id)
{
    std::vector<std::int64_t> line;
    for (; id != 0; id = organism(oracle, id).parent)
        line.push_back(id);
    std::reverse(line.begin(), line.end());
    return line;
}

void noteRow(Oracle& oracle, const World& world)
{
    char text[CSV_ROW_BYTES];
    oracle.csv.append(text, formatCsvRow(measureWorld(world), text));
    std::set<std::int64_t> founders;
    std::vector<std::int64_t> common;
    std::int64_t depths = 0;
    for (int slot = 1; slot <= world.population; ++slot) {
        std::vector<std::int64_t> line = lineOf(oracle, oracle.slotId[static_cast<std::size_t>(slot)]);
        founders.insert(line.front());
        depths += static_cast<std::int64_t>(line.size()) - 1;
        // common starts as the first bug's line and is cut to the part that each further line
        // shares: 1,4,9 against 1,4,8 leaves 1,4, so organism 4 is the last common ancestor. A
        // lone bug is its own.
        if (slot == 1)
            common = line;
        std::size_t shared = 0;
        while (shared < common.size() && shared < line.size() && common[shared] == line[shared])
            ++shared;
        common.resize(shared);
    }
    std::ostringstream row;
    row << world.generation << ',' << founders.size() << ',';
    // With one founder left, common holds at least that founder, so back() is valid. With several
    // founders the field stays empty; with nobody alive the mean does too, as in "120,0,,".
    if (founders.size() == 1)
        row << organism(oracle, common.back()).origin;
    row << ',';
    if (world.population > 0) {
        char mean[32];
        std::snprintf(mean, sizeof mean, "%.4f", static_cast<double>(depths) / world.population);
        row << mean;
    }
    oracle.lineage += row.str() + "\n";
    // The step after the last gene stands for the size. The map puts the values in rising order,
    // and a world with nobody alive adds no lines.
    for (int k = 0; k <= GENE_COUNT; ++k) {
        std::map<int, int> counts;
        for (int slot = 1; slot <= world.population; ++slot)
            ++counts[k < GENE_COUNT ? world.bugs.genes[slot][k] : world.bugs.size[slot]];
        for (auto [value, number] : counts)
            oracle.genes += std::to_string(world.generation) + (k < GENE_COUNT ? ",gene" + std::to_string(k) : ",size") +
                            "," + std::to_string(value) + "," + std::to_string(number) + "\n";
    }
}

Oracle runOracle(const std::int16_t settings[], int turns, int every)
{
    auto world = std::make_unique<World>();
    startWorld(*world, settings);
    Oracle oracle;
    oracle.csv = std::string(CSV_HEADER) + "\n";
    oracle.lineage = "generation,lineages,mrca_time,mean_depth\n";
    oracle.genes = "generation,trait,value,count\n";
    for (int slot = 1; slot <= world->population; ++slot)
        newOrganism(oracle, *world, slot, 0, 0);
    noteRow(oracle, *world);
    while (world->population > 0 && world->generation < turns) {
        oracleTurn(oracle, *world);
        // One condition covers the three reasons, so a last turn that is also a multiple of every
        // is noted once. Sixty turns at every 7 give rows at 7, 14 and so on to 56, then 60.
        if (world->generation % every == 0 || world->population == 0 || world->generation == turns)
            noteRow(oracle, *world);
    }
    return oracle;
}

std::string phylogenyLine(Oracle& oracle, std::int64_t id)
{
    const Row& row = organism(oracle, id);
    // A living organism 12 born of 3 in turn 40 starts "12,[3],40,,", its destruction field left
    // empty.
    std::string line = std::to_string(id) + (row.parent == 0 ? ",[NONE]," : ",[" + std::to_string(row.parent) + "],") +
                       std::to_string(row.origin) + "," +
                       (row.destruction < 0 ? std::string() : std::to_string(row.destruction));
    for (std::int16_t gene : row.genes)
        line += "," + std::to_string(gene);
    return line + "," + std::to_string(row.size) + "\n";
}

// The six gene names are written out, so they fit the rows only while GENE_COUNT is 6.
const char PHYLOGENY_HEAD[] = "id,ancestor_list,origin_time,destruction_time,gene0,gene1,gene2,gene3,gene4,gene5,size\n";

std::string allPhylogeny(Oracle& oracle)
{
    std::string text = PHYLOGENY_HEAD;
    for (std::int64_t id = 1; id <= static_cast<std::int64_t>(oracle.rows.size()); ++id)
        text += phylogenyLine(oracle, id);
    return text;
}

// The organisms that end the run (the living, or for a run that died out
// those that died in its last turn) and their ancestors.
std::string extantPhylogeny(Oracle& oracle)
{
    std::set<std::int64_t> parents;
    std::int32_t lastTime = -1;
    bool anyAlive = false;
    for (const Row& row : oracle.rows) {
        parents.insert(row.parent);
        lastTime = std::max(lastTime, row.destruction);
        anyAlive = anyAlive || row.destruction < 0;
    }
    // The set drops ancestors shared by several lines and gives the ids back in rising order.
    std::set<std::int64_t> kept;
    for (std::int64_t id = 1; id <= static_cast<std::int64_t>(oracle.rows.size()); ++id) {
        const Row& row = organism(oracle, id);
        // Splitting sets a destruction time as well, so for a dead world the organisms with
        // children are ruled out and those that died last remain.
        bool ends = anyAlive ? row.destruction < 0 : row.destruction == lastTime && parents.count(id) == 0;
        if (ends)
            for (std::int64_t up : lineOf(oracle, id))
                kept.insert(up);
    }
    std::string text = PHYLOGENY_HEAD;
    for (std::int64_t id : kept)
        text += phylogenyLine(oracle, id);
    return text;
}

// The example's settings with the case's changes, written where the lab reads them.
std::string settingsFor(const Case& c, const std::filesystem::path& folder, std::int16_t table[])
{
    std::string error = loadSettingsFile(std::string(EXAMPLES_DIR) + "/" + c.file, table);
    EXPECT_EQ(error, "");
    std::istringstream changes(c.changes);
    for (std::string assignment; changes >> assignment;) {
        int slot = 0;
        std::int16_t value = 0;
        EXPECT_EQ(parseAssignment(assignment, slot, value), "");
        table[slot] = value;
    }
    // The lab names its output files after this one, so the case's name becomes their stem.
    std::string path = (folder / (std::string(c.name) + ".gnt")).string();
    writeBytes(path, settingsFileBytes(table));
    return path;
}

class LineageFiles : public testing::TestWithParam<Case> {};

TEST_P(LineageFiles, EqualAPlainAccountOfEachBug)
{
    const Case& c = GetParam();
    std::filesystem::path folder = freshFolder(std::string("lineage-") + c.name);
    std::int16_t table[SETTING_SLOTS];
    std::string settings = settingsFor(c, folder, table);
    Oracle oracle = runOracle(table, c.turns, c.every);
    const std::string stem = c.name;
    std::map<std::string, std::map<std::string, std::string>> files;
    // The empty mode runs without --lineage and writes into the folder itself. folderFiles does
    // not go down into the "all" and "extant" folders there, so their files stay out of its map.
    for (const char* mode : {"all", "extant", ""}) {
        std::vector<std::string> arguments = {"run", settings, "--turns", std::to_string(c.turns), "--every",
                                              std::to_string(c.every), "--out", (folder / mode).string()};
        if (*mode != '\0') {
            arguments.push_back("--lineage");
            arguments.push_back(mode);
        }
        LabExit exit = runLab(arguments);
        ASSERT_EQ(exit.status, 0) << exit.errors;
        files[mode] = folderFiles(folder / mode);
    }
    // the account runs the same world
    ASSERT_EQ(files["all"][stem + ".csv"], oracle.csv);
    EXPECT_EQ(files["all"][stem + "-phylogeny.csv"], allPhylogeny(oracle));
    EXPECT_EQ(files["extant"][stem + "-phylogeny.csv"], extantPhylogeny(oracle));
    for (const char* mode : {"all", "extant"}) {
        EXPECT_EQ(files[mode][stem + "-lineage.csv"], oracle.lineage) << mode;
        EXPECT_EQ(files[mode][stem + "-genes.csv"], oracle.genes) << mode;
        // tracking only looks on
        EXPECT_EQ(files[mode][stem + ".csv"], files[""][stem + ".csv"]) << mode;
        EXPECT_EQ(files[mode][stem + "-final.png"], files[""][stem + "-final.png"]) << mode;
    }
    EXPECT_EQ(files[""].count(stem + "-phylogeny.csv") + files[""].count(stem + "-lineage.csv") +
                  files[""].count(stem + "-genes.csv"),
              0u);
}

// The core's run, which the page and Python hold, keeps the same account.
TEST_P(LineageFiles, OfTheCoresRunEqualThePlainAccount)
{
    const Case& c = GetParam();
    std::int16_t table[SETTING_SLOTS];
    settingsFor(c, freshFolder(std::string("run-lineage-") + c.name), table);
    Oracle oracle = runOracle(table, c.turns, c.every);
    for (bool keepAll : {true, false}) {
        RunRecord run;
        startRun(run, c.name, c.file, table, c.every);
        startRunLineage(run, keepAll);
        stepRun(run, c.turns);
        ASSERT_EQ(runCsvBytes(run), oracle.csv);
        EXPECT_EQ(runPhylogenyCsvBytes(run), keepAll ? allPhylogeny(oracle) : extantPhylogeny(oracle)) << keepAll;
        // the whole tree pruned is the tree of the living
        EXPECT_EQ(runExtantPhylogenyCsvBytes(run), extantPhylogeny(oracle)) << keepAll;
        EXPECT_EQ(runLineageCsvBytes(run), oracle.lineage) << keepAll;
        EXPECT_EQ(runGeneCountsCsvBytes(run), oracle.genes) << keepAll;
    }
}

// gtest takes only letters, digits and underscores in these names, which binds the name field of
// the cases.
INSTANTIATE_TEST_SUITE_P(Worlds, LineageFiles, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& tested) { return std::string(tested.param.name); });

} // namespace
