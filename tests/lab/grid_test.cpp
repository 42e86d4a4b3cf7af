// Experiments over settings: a grid of --vary values, each point run with
// every seed, summed up in points.csv and drawn with --plot.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lab/folder_record.h"
#include "lab/grid_pictures.h"
#include "lab/statistics.h"
#include "lab/summary_table.h"
#include "lab/sweep.h"
#include "lab_process.h"

namespace fs = std::filesystem;

// The path given on the command line comes back unchanged in the file column of the tables, so the
// expected rows are built from the same string.
static const std::string DEFAULT_FILE = EXAMPLES_DIR "/default.gnt";
static const std::string GARDEN_FILE = EXAMPLES_DIR "/garden.gnt";

// Two files over a 2 x 2 grid with two seeds: 16 runs.
static std::vector<std::string> gridArguments(const fs::path& out, std::vector<std::string> extra)
{
    // The range 2:8:6 starts at 2 and steps by 6, so probact takes the values 2 and 8.
    std::vector<std::string> arguments{"run",     DEFAULT_FILE, GARDEN_FILE,          "--vary", "bactenergy=20,60",
                                       "--vary",  "probact=2:8:6", "--seeds",          "4-5",    "--turns",
                                       "240",     "--every",      "20",               "--out",  out.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

static std::vector<std::string> fields(const std::string& line)
{
    return splitCsvLine(line);
}

TEST(Grid, EachPointsRunIsTheRunOfASettingsFileWrittenForItAlone)
{
    fs::path grid = freshFolder("grid");
    // Four jobs may finish in any order, yet the checks below expect the summary and the table in
    // grid order.
    LabExit exit = runLab(gridArguments(grid, {"--jobs", "4"}));
    ASSERT_EQ(exit.status, 0) << exit.errors;
    std::map<std::string, std::string> files = folderFiles(grid);

    fs::path work = freshFolder("alone");
    int runs = 0;
    for (const char* file : {"default", "garden"})
        for (int bactenergy : {20, 60})
            for (int probact : {2, 8}) {
                // The lab names a point the same way, key=value parts in the order of the --vary
                // options, so this text also serves to find its files.
                std::string point = "bactenergy=" + std::to_string(bactenergy) + "-probact=" + std::to_string(probact);
                fs::path settings = work / (std::string(file) + "-" + point + ".gnt");
                std::vector<std::string> write{"write-settings", settings.string(), "bactenergy=" + std::to_string(bactenergy),
                                               "probact=" + std::to_string(probact)};
                // The written file holds defaults apart from the keys given. The comparison
                // therefore rests on garden.gnt being those defaults with garden=1.
                if (std::string(file) == "garden")
                    write.push_back("garden=1");
                ASSERT_EQ(runLab(write).status, 0);
                for (int seed : {4, 5}) {
                    // A single run's file names carry no seed, so seeds 4 and 5 would overwrite
                    // each other in a shared folder.
                    fs::path alone = work / ("out-" + std::string(file) + point + std::to_string(seed));
                    ASSERT_EQ(runLab({"run", settings.string(), "--seed", std::to_string(seed), "--turns", "240", "--every",
                                      "20", "--out", alone.string()})
                                  .status,
                              0);
                    std::string stem = std::string(file) + "-" + point;
                    std::string name = stem + "-s" + std::to_string(seed);
                    // Comparing inside EXPECT_TRUE keeps whole files, PNG bytes included, out of a
                    // failure's message. A name the grid didn't write looks up as an empty string
                    // and fails against the real file.
                    EXPECT_TRUE(files[name + ".csv"] == readBytes(alone / (stem + ".csv"))) << name;
                    EXPECT_TRUE(files[name + "-final.png"] == readBytes(alone / (stem + "-final.png"))) << name;
                    ++runs;
                }
            }
    EXPECT_EQ(runs, 16);

    // the varied keys' columns come after the file, in the order given, and
    // the runs in file, point and seed order
    std::vector<std::string> summary = textLines(files["summary.csv"]);
    ASSERT_EQ(summary.size(), 17u);
    EXPECT_EQ(summary[0], "file,bactenergy,probact,seed,generations,outcome,population,gene0,gene1,gene2,gene3,gene4,"
                          "gene5,size,bacteria,seconds");
    // The seed changes fastest and the file slowest: row 2 is the next seed, row 3 the next
    // probact, and row 16 has the last value of each.
    EXPECT_EQ(summary[1].rfind(DEFAULT_FILE + ",20,2,4,", 0), 0u) << summary[1];
    EXPECT_EQ(summary[2].rfind(DEFAULT_FILE + ",20,2,5,", 0), 0u) << summary[2];
    EXPECT_EQ(summary[3].rfind(DEFAULT_FILE + ",20,8,4,", 0), 0u) << summary[3];
    EXPECT_EQ(summary[16].rfind(GARDEN_FILE + ",60,8,5,", 0), 0u) << summary[16];
    std::vector<std::string> table = textLines(files["table.csv"]);
    EXPECT_EQ(table[0], "file,bactenergy,probact,seed,generation,population,gene0,gene1,gene2,gene3,gene4,gene5,size,"
                        "bacteria");
    EXPECT_EQ(table[1].rfind(DEFAULT_FILE + ",20,2,4,0,", 0), 0u) << table[1];
    // 13 rows for each of the 16 runs under one header. This holds only while no run dies out
    // early, because an extinct run stops adding rows.
    EXPECT_EQ(table.size(), 1u + 16u * 13u); // rows at 0, 20, ..., 240

    FolderRecord record;
    ASSERT_EQ(parseRecord(files["command.txt"], record), "");
    // The record keeps the range as its values: 2:8:6 was given and 2,8 is stored.
    EXPECT_EQ(record.vary, (std::vector<std::string>{"bactenergy=20,60", "probact=2,8"}));
}

// The lines a test computes from the runs' CSVs by hand: the last row of each
// seed, the survivors' mean, their sample deviation and mean +- t * sd / sqrt(n).
static std::string expectedPointRow(const std::string& file, const std::string& point,
                                    const std::vector<std::string>& lastRows)
{
    // Student's t at 0.975 for 1 to 4 degrees of freedom, from a printed table
    const double t975[] = {0, 12.7062047, 4.3026527, 3.1824463, 2.7764451};
    // One list for each of the nine figures from population to bacteria, holding only the seeds
    // that lived.
    std::vector<std::vector<double>> alive(9);
    int extinct = 0;
    for (const std::string& row : lastRows) {
        std::vector<std::string> values = fields(row);
        // An extinct run's row has empty means, which atof would read as 0 and pull the averages
        // down, so it is counted and left out.
        if (values[1] == "0") {
            ++extinct;
            continue;
        }
        // Column 0 is the generation, hence the shift by one.
        for (std::size_t k = 0; k < 9; ++k)
            alive[k].push_back(std::atof(values[k + 1].c_str()));
    }
    // Four decimals, with a small negative such as -0.00001 printed as 0.0000 instead of -0.0000.
    auto decimal = [](double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.4f", value);
        return std::string(text) == "-0.0000" ? std::string("0.0000") : std::string(text);
    };
    // The point text already ends in a comma, as in "2,6,", so the number of seeds follows it
    // directly.
    std::string line = file + "," + point + std::to_string(lastRows.size()) + "," + std::to_string(extinct);
    for (const std::vector<double>& values : alive) {
        double n = static_cast<double>(values.size());
        double mean = 0;
        // Dividing inside the loop means that n is never a divisor when no seed lived.
        for (double value : values)
            mean += value / n;
        line += ',';
        if (!values.empty())
            line += decimal(mean);
        // A deviation needs two values. One survivor gives a mean and three empty fields, none
        // gives four empty fields, and the row keeps its number of columns either way.
        if (values.size() < 2) {
            line += ",,,";
            continue;
        }
        double squares = 0;
        for (double value : values)
            squares += (value - mean) * (value - mean);
        double sd = std::sqrt(squares / (n - 1));
        // The index is the degrees of freedom, one less than the survivors, so the table reaches
        // to five of them. For the values 1 and 3 the mean is 2, the deviation 1.4142, and half
        // the interval 12.7062 * 1.4142 / 1.4142 = 12.7062.
        double half = t975[values.size() - 1] * sd / std::sqrt(n);
        for (double part : {sd, mean - half, mean + half}) {
            line += ',';
            line += decimal(part);
        }
    }
    return line;
}

TEST(Grid, PointsHoldTheStatisticsOfTheRunsLastRowsOverTheSeedsThatLived)
{
    // few bugs on little food: at bactenergy 2 every seed dies out, at 5 some do
    fs::path out = freshFolder("points");
    // Three points with three seeds each, nine runs. The single value for noofbugs still counts as
    // a varied key, so it gets its own column and its part in the file names.
    LabExit exit = runLab({"run", DEFAULT_FILE, "--vary", "bactenergy=2,5,40", "--vary", "noofbugs=6", "--seeds", "1-3",
                           "--turns", "600", "--every", "50", "--plot", "--out", out.string()});
    ASSERT_EQ(exit.status, 0) << exit.errors;
    std::map<std::string, std::string> files = folderFiles(out);
    std::vector<std::string> points = textLines(files["points.csv"]);
    ASSERT_EQ(points.size(), 4u);
    std::string header = "file,bactenergy,noofbugs,seeds,extinct";
    // Nine figures with four parts each give 36 columns after the first five.
    for (const char* figure : {"population", "gene0", "gene1", "gene2", "gene3", "gene4", "gene5", "size", "bacteria"})
        for (const char* part : {"_mean", "_sd", "_low", "_high"})
            header += std::string(",") + figure + part;
    EXPECT_EQ(points[0], header);
    std::vector<int> extinct;
    int line = 1;
    for (int bactenergy : {2, 5, 40}) {
        std::vector<std::string> lastRows;
        // A seed's last row is at turn 600, or at its extinction if that came earlier.
        for (int seed = 1; seed <= 3; ++seed)
            lastRows.push_back(textLines(files["default-bactenergy=" + std::to_string(bactenergy) + "-noofbugs=6-s"
                                               + std::to_string(seed) + ".csv"])
                                   .back());
        std::string point = std::to_string(bactenergy) + ",6,";
        EXPECT_EQ(points[static_cast<std::size_t>(line)], expectedPointRow(DEFAULT_FILE, point, lastRows));
        // Column 4 is the extinct count, after the file, the two varied keys and the seeds.
        extinct.push_back(std::atoi(fields(points[static_cast<std::size_t>(line)])[4].c_str()));
        ++line;
    }
    // the cases that matter: none alive, some alive, all alive
    EXPECT_EQ(extinct[0], 3);
    // With three seeds this means one or two extinct, which leaves either two survivors with an
    // interval or one with a mean alone.
    EXPECT_GT(extinct[1], 0);
    EXPECT_LT(extinct[1], 3);
    // a point of two keys but one with a single value is still a map of one row
    EXPECT_EQ(files.count("outcome.svg"), 1u);
    EXPECT_EQ(files.count("ensemble-default-bactenergy=5-noofbugs=6.svg"), 1u);
}

TEST(Grid, ShardsOfAGridMergeIntoTheWholeGrid)
{
    fs::path whole = freshFolder("whole");
    ASSERT_EQ(runLab(gridArguments(whole, {"--plot", "--jobs", "3"})).status, 0);
    std::vector<std::string> merge{"merge"};
    std::map<std::string, std::string> runFiles;
    for (int shard = 0; shard < 3; ++shard) {
        fs::path part = freshFolder("part" + std::to_string(shard));
        // Shards count from 0. By index the 16 runs fall into shares of 6, 5 and 5, so no two
        // shards are the same work.
        LabExit exit = runLab(gridArguments(part, {"--plot", "--jobs", "2", "--shard", std::to_string(shard) + "/3"}));
        ASSERT_EQ(exit.status, 0) << exit.errors;
        for (const auto& [name, bytes] : folderFiles(part))
            if (name.find("-s") != std::string::npos) {
                // A name seen before would mean that two shards did the same run. The check comes
                // before the store, which would otherwise hide it.
                EXPECT_EQ(runFiles.count(name), 0u) << name << " is in two shards";
                runFiles[name] = bytes;
            }
        merge.push_back(part.string());
    }
    fs::path merged = freshFolder("merged");
    merge.insert(merge.end(), {"--out", merged.string(), "--plot"});
    LabExit exit = runLab(merge);
    ASSERT_EQ(exit.status, 0) << exit.errors;

    std::map<std::string, std::string> wholeFiles = folderFiles(whole);
    std::size_t wholeRuns = 0;
    for (const auto& [name, bytes] : wholeFiles)
        if (name.find("-s") != std::string::npos && name.rfind("ensemble-", 0) != 0) {
            ++wholeRuns;
            // A run that no shard did looks up as an empty string here and fails.
            EXPECT_TRUE(runFiles[name] == bytes) << name;
        }
    EXPECT_EQ(wholeRuns, 16u * 3u); // a CSV, a chart and a final picture each
    std::map<std::string, std::string> mergedFiles = folderFiles(merged);
    // The seconds column is taken out because the time a run takes differs from one execution to
    // the next.
    EXPECT_EQ(withoutSeconds(mergedFiles["summary.csv"]), withoutSeconds(wholeFiles["summary.csv"]));
    EXPECT_TRUE(mergedFiles["table.csv"] == wholeFiles["table.csv"]);
    // A point's two seeds have neighbouring indices, such as 0 and 1 or 2 and 3, and so land in
    // different shards. The merge has to work the statistics out from both shards' runs; none of
    // the parts holds them complete.
    EXPECT_TRUE(mergedFiles["points.csv"] == wholeFiles["points.csv"]);
    EXPECT_TRUE(mergedFiles["outcome.svg"] == wholeFiles["outcome.svg"]);
}

TEST(Grid, ContinueOfAnInterruptedGridEndsAsTheWholeGrid)
{
    fs::path whole = freshFolder("whole");
    ASSERT_EQ(runLab(gridArguments(whole, {"--plot", "--checkpoint-every", "120"})).status, 0);
    // as a stop leaves it: some runs finished, one with only its first
    // state, one never started, and no summary
    fs::path stopped = freshFolder("stopped");
    for (const auto& [name, bytes] : folderFiles(whole)) {
        // Of this run only the state at turn 120 is copied, so the continued run must make up the
        // rest, the rows before the state included.
        bool halfway = name.rfind("garden-bactenergy=60-probact=2-s5", 0) == 0;
        bool unstarted = name.rfind("default-bactenergy=20-probact=8-s4", 0) == 0;
        // Files that belong to no single seed: the tables, the pictures over the grid and the
        // record of the command.
        bool common = name.find("-s") == std::string::npos || name.rfind("ensemble-", 0) == 0;
        // Of the common files only command.txt is copied; the others have to be made anew from
        // finished and continued runs together.
        if ((common && name != "command.txt") || unstarted || (halfway && name.find("-g120.state") == std::string::npos))
            continue;
        writeBytes(stopped / name, bytes);
    }
    LabExit exit = runLab(gridArguments(stopped, {"--plot", "--checkpoint-every", "120", "--continue"}));
    ASSERT_EQ(exit.status, 0) << exit.errors;
    // the finished runs are kept as they are and the others go on from their
    // newest states, with nothing to say about either
    EXPECT_EQ(exit.errors, "");
    std::map<std::string, std::string> wholeFiles = folderFiles(whole);
    std::map<std::string, std::string> continued = folderFiles(stopped);
    // Checked before the loop, since looking up a missing name there adds it to the map. Equal
    // sizes also show that continuing left no extra files.
    ASSERT_EQ(continued.size(), wholeFiles.size());
    for (const auto& [name, bytes] : wholeFiles)
        if (name == "summary.csv")
            EXPECT_EQ(withoutSeconds(continued[name]), withoutSeconds(bytes));
        else
            EXPECT_TRUE(continued[name] == bytes) << name;
}

TEST(Grid, PlanListsTheRunsOfTheGridAndTheirCountAndWritesNothing)
{
    SweepPlan plan;
    plan.files = {DEFAULT_FILE};
    // parseVary fills an axis that is already there, so the places are made first.
    plan.vary.resize(2);
    ASSERT_EQ(parseVary("garden=0,1", plan.vary[0]), "");
    ASSERT_EQ(parseVary("bactenergy=10:30:10", plan.vary[1]), "");
    plan.seedsGiven = true;
    plan.firstSeed = 7;
    plan.lastSeed = 8;
    plan.turns = 10;
    SweepControl control;
    std::string text;
    // An empty string means success, and anything else is the message of what went wrong. The plan
    // itself comes back through text.
    ASSERT_EQ(planText(plan, text, control), "");
    std::vector<std::string> lines = textLines(text);
    // 2 values of garden x 3 of bactenergy x 2 seeds make 12 runs, and the count takes one more
    // line.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "default-garden=0-bactenergy=10-s7");
    EXPECT_EQ(lines[1], "default-garden=0-bactenergy=10-s8");
    EXPECT_EQ(lines[2], "default-garden=0-bactenergy=20-s7");
    EXPECT_EQ(lines[11], "default-garden=1-bactenergy=30-s8");
    EXPECT_EQ(lines[12], "12 runs");

    // a shard takes the runs whose index over files x points x seeds is its own
    plan.shardIndex = 1;
    // Index modulo 5 has to be 1, which picks runs 1, 6 and 11. Run 6 is point 3 with the first
    // seed: garden=1, bactenergy=10, s7.
    plan.shardCount = 5;
    // Emptied so that the comparison doesn't depend on whether planText appends or replaces.
    text.clear();
    ASSERT_EQ(planText(plan, text, control), "");
    EXPECT_EQ(textLines(text), (std::vector<std::string>{"default-garden=0-bactenergy=10-s8",
                                                         "default-garden=1-bactenergy=10-s7",
                                                         "default-garden=1-bactenergy=30-s8", "3 runs"}));

    // freshFolder's own folder is there already, so the run is pointed at one beneath it that must
    // stay unmade.
    fs::path out = freshFolder("plan");
    LabExit exit = runLab({"run", DEFAULT_FILE, "--vary", "garden=0,1", "--seeds", "1-3", "--plan", "--out",
                           (out / "results").string()});
    EXPECT_EQ(exit.status, 0) << exit.errors;
    EXPECT_FALSE(fs::exists(out / "results"));
}

TEST(VaryValues, ListsAndRangesGiveTheirValuesAndTheGridRunsTheFirstKeySlowest)
{
    // Lists keep the order given, as 10,80,20 shows. A range includes its end only when a step
    // lands on it: 10:85:25 reaches 85, while 10:84:25 stops at 60. Equal ends give a single
    // value.
    struct Case {
        const char* text;
        std::vector<std::int16_t> values;
    } cases[] = {
        {"bactenergy=40", {40}},
        {"bactenergy=10,80,20", {10, 80, 20}},
        {"bactenergy=10:80:10", {10, 20, 30, 40, 50, 60, 70, 80}},
        {"bactenergy=10:85:25", {10, 35, 60, 85}},
        {"bactenergy=10:84:25", {10, 35, 60}},
        {"garden=0:1:1", {0, 1}},
        {"redraw=-2:2:2", {-2, 0, 2}},
        {"noofbugs=5:5:1", {5}},
    };
    for (const Case& c : cases) {
        VaryAxis axis;
        EXPECT_EQ(parseVary(c.text, axis), "") << c.text;
        EXPECT_EQ(axis.values, c.values) << c.text;
    }
    VaryAxis big;
    // Ten thousand values are accepted and one more is refused with a message, which pins the
    // limit from both sides.
    EXPECT_EQ(parseVary("ininumber=1:10000:1", big), "");
    EXPECT_EQ(big.values.size(), 10000u);
    EXPECT_NE(parseVary("ininumber=1:10001:1", big), "");

    std::vector<VaryAxis> axes(2);
    ASSERT_EQ(parseVary("garden=0,1", axes[0]), "");
    ASSERT_EQ(parseVary("bactenergy=5,6,7", axes[1]), "");
    EXPECT_EQ(gridPointCount(axes), 6u);
    // A point's index is the place in garden times 3 plus the place in bactenergy: 2 is 0 * 3 + 2,
    // which gives 0 and 7, and 3 is 1 * 3 + 0, which gives 1 and 5.
    EXPECT_EQ(gridPoint(axes, 0), (std::vector<std::int16_t>{0, 5}));
    EXPECT_EQ(gridPoint(axes, 2), (std::vector<std::int16_t>{0, 7}));
    EXPECT_EQ(gridPoint(axes, 3), (std::vector<std::int16_t>{1, 5}));
    EXPECT_EQ(pointNamePart(axes, gridPoint(axes, 5)), "-garden=1-bactenergy=7");
}

TEST(VaryValues, AValueOutOfItsKeysRangeIsRefusedUnlessForced)
{
    fs::path out = freshFolder("range");
    // The third case is held to the varied maxenergy of 100, not the file's 1500, and the last
    // passes because its 2000 makes room for 1600.
    struct Case {
        std::vector<std::string> vary;
        std::string line; // empty: it runs
    } cases[] = {
        {{"probact=50,101"}, "--vary probact=101 is out of the key's range, 1 to 100; --force-range runs it as given"},
        // the energies are bounded by the maxenergy the point runs with
        {{"bactenergy=1600"},
         "--vary bactenergy=1600 is out of the key's range, 1 to 1500 with maxenergy 1500 in " + DEFAULT_FILE
             + "; --force-range runs it as given"},
        {{"maxenergy=100", "bactenergy=150"},
         "--vary bactenergy=150 is out of the key's range, 1 to 100 with maxenergy 100 in " + DEFAULT_FILE
             + "; --force-range runs it as given"},
        {{"maxenergy=2000", "bactenergy=1600"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"run", DEFAULT_FILE, "--turns", "5", "--out", (out / "a").string()};
        // Each varied key needs its own --vary before its value.
        for (const std::string& vary : c.vary)
            arguments.insert(arguments.end(), {"--vary", vary});
        LabExit exit = runLab(arguments);
        if (c.line.empty()) {
            EXPECT_EQ(exit.status, 0) << exit.errors;
        } else {
            EXPECT_EQ(exit.status, 2);
            EXPECT_EQ(exit.errors, "genota-lab: " + c.line + "\n");
            // The refusal has to come before the output folder is made.
            EXPECT_FALSE(fs::exists(out / "a"));
            // The same command again with one option more, so only the range check can have
            // stopped the first try.
            arguments.push_back("--force-range");
            EXPECT_EQ(runLab(arguments).status, 0) << c.line;
        }
        // The next case uses the same folder and expects it not to exist if it is refused.
        fs::remove_all(out / "a");
    }
}

TEST(GridPictures, AreXmlWithACellPerPointAndAPanelPerGene)
{
    // The checks need an external program, so without it the test is skipped and not failed.
    if (!haveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    fs::path out = freshFolder("pictures");
    ASSERT_EQ(runLab({"run", DEFAULT_FILE, GARDEN_FILE, "--vary", "bactenergy=20,60", "--vary", "garden=0,1", "--seeds",
                      "1-2", "--turns", "200", "--every", "20", "--plot", "--outcome", "extinct", "--out", out.string()})
                  .status,
              0);
    // One varied key draws curves in response.svg, where the two keys above draw a map in
    // outcome.svg.
    fs::path one = freshFolder("one-key");
    ASSERT_EQ(runLab({"run", DEFAULT_FILE, "--vary", "bactenergy=20,40,60", "--seeds", "1-2", "--turns", "200", "--every",
                      "20", "--plot", "--out", one.string()})
                  .status,
              0);
    std::string map = (out / "outcome.svg").string();
    std::string response = (one / "response.svg").string();
    std::string ensemble = (one / "ensemble-default-bactenergy=40.svg").string();
    // With --noout xmllint prints nothing for well-formed XML, so any text here is a complaint.
    for (const std::string& file : {map, response, ensemble})
        EXPECT_EQ(xmllint({"--noout", file}), "") << file;
    // two files x four points, each a cell with its value written in it
    EXPECT_EQ(xmllint({"--xpath", "count(//*[local-name()=\"rect\"][*[local-name()=\"title\"]])", map}), "8");
    // local-name() is used because a plain element name in XPath 1.0 matches only elements without
    // a namespace. The response has six series, one for each gene, and the ensemble has one more.
    EXPECT_EQ(xmllint({"--xpath", "count(//*[local-name()=\"g\"][@data-series])", response}), "6");
    EXPECT_EQ(xmllint({"--xpath", "count(//*[local-name()=\"g\"][@data-series])", ensemble}), "7");
    // and beneath them how many seeds still count
    EXPECT_EQ(xmllint({"--xpath", "count(//*[local-name()=\"polyline\"][@data-series=\"seeds alive\"])", ensemble}),
              "1");
    // The map was asked for with --outcome extinct, and its label has to say so.
    EXPECT_NE(readBytes(map).find("extinct (share of seeds that died out)"), std::string::npos);
}

TEST(OutcomeMap, ColoursAPointByItsOutcomeAndSaysWhereNoneLived)
{
    std::vector<VaryAxis> axes(2);
    ASSERT_EQ(parseVary("garden=0,1", axes[0]), "");
    ASSERT_EQ(parseVary("bactenergy=5,6", axes[1]), "");
    std::vector<PointStatistics> points(4);
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].file = "a.gnt";
        points[i].pointIndex = i;
        points[i].seeds = 4;
        // gene0 runs through -3, -1, 1 and 3 over the four points, so straight would be -4, -2, 0
        // and 2.
        double genes[6] = {2.0 * static_cast<double>(i) - 3, 0, 1, 1, 1, 0}; // straight = gene0 - 1
        points[i].figures[0] = SampleStatistics{4, 10, 1, 9, 11};
        // Figure 0 is the population, so gene g sits at g + 1. Low and high equal the mean because
        // the deviation is 0.
        for (int gene = 0; gene < 6; ++gene)
            points[i].figures[gene + 1] = SampleStatistics{4, genes[gene], 0, genes[gene], genes[gene]};
    }
    // All four seeds are dead and the population is blank, but the gene figures stay filled in.
    // The map must leave the point without a value although a straight of 2 could still be worked
    // out.
    points[3].extinct = 4;
    points[3].figures[0] = SampleStatistics{};
    // A default Outcome selects straight. The bytes looked for below are the UTF-8 form of an en
    // dash, which stands where no seed lived.
    std::string svg = outcomeMapSvg(axes, points, Outcome{});
    // straight: -4, -2 and 0 written, the point with none alive greyed
    for (const char* value : {">-4.00<", ">-2.00<", ">0.00<", ">\xe2\x80\x93<"})
        EXPECT_NE(svg.find(value), std::string::npos) << value;
    EXPECT_NE(svg.find("fill=\"#dddddd\""), std::string::npos);
    // the most negative end of the scale is the blue of turning back
    EXPECT_NE(svg.find("fill=\"#0072b2\""), std::string::npos);
}

TEST(Statistics, StudentsTMatchesTheTablesToTheDecimalsPrinted)
{
    struct Case {
        int freedom;
        double t;
    } cases[] = {{1, 12.7062}, {2, 4.3027}, {3, 3.1824}, {4, 2.7764}, {7, 2.3646}, {15, 2.1314},
                 {30, 2.0423}, {31, 2.0395}, {100, 1.9840}, {1000, 1.9623}, {32767, 1.9600}};
    // The tolerance is half a unit in the fourth decimal, as close as a rounded table can tell.
    // The freedoms run from 1 up to 32767, where t has come down to 1.9600.
    for (const Case& c : cases)
        EXPECT_NEAR(studentT975(c.freedom), c.t, 0.00005) << c.freedom;
}

TEST(Statistics, GiveAMeanFromOneValueAndADeviationAndIntervalFromTwo)
{
    // An empty sample is allowed, and its count of 0 is what tells that the other figures mean
    // nothing.
    SampleStatistics none = sampleStatistics({});
    EXPECT_EQ(none.count, 0);
    std::vector<double> one{3.5};
    SampleStatistics single = sampleStatistics(one);
    EXPECT_EQ(single.count, 1);
    EXPECT_EQ(single.mean, 3.5);
    std::vector<double> two{1, 3};
    SampleStatistics pair = sampleStatistics(two);
    EXPECT_EQ(pair.mean, 2);
    // The squares around the mean of 2 add up to 2 and are divided by n - 1 = 1, so the deviation
    // is the root of 2.
    EXPECT_NEAR(pair.sd, std::sqrt(2.0), 1e-12);
    // The deviation and the root of n are both the root of 2 and cancel, which leaves t for one
    // degree of freedom. The interval runs from about -10.71 to 14.71.
    EXPECT_NEAR(pair.high - pair.mean, 12.7062047 * std::sqrt(2.0) / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(pair.mean - pair.low, pair.high - pair.mean, 1e-12);
    // -1.25 is exact in binary, so the mean has no rounding error, the deviation is exactly 0 and
    // both ends of the interval fall on the mean.
    std::vector<double> same(5, -1.25);
    SampleStatistics flat = sampleStatistics(same);
    EXPECT_EQ(flat.sd, 0);
    EXPECT_EQ(flat.low, -1.25);
    EXPECT_EQ(flat.high, -1.25);
}
