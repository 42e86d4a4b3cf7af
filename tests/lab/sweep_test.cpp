/*
 * Runs the lab program as a child process on small sweeps and checks the files, exit statuses and
 * error lines it leaves behind. Folders are read into maps from file name to bytes, so that two
 * sweeps can be compared whole, with the seconds of the summary left out because they differ from
 * run to run. Tests that interrupt a sweep start it, wait for a sign of progress in its folder,
 * send the signal and then collect the child before they assert anything. The last two tests call
 * the sweep and summary functions directly instead.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lab/summary_table.h"
#include "lab/sweep.h"
#include "lab_process.h"

namespace fs = std::filesystem;

static const std::string DEFAULT_FILE = EXAMPLES_DIR "/default.gnt";
static const std::string GARDEN_FILE = EXAMPLES_DIR "/garden.gnt";

// The common sweep is two files with seeds 3 to 6, so eight runs, with a row every 5 turns and a
// picture every 125. The extra arguments go at the end, which lets callers vary jobs and shards
// while everything that shapes the output stays equal.
static std::vector<std::string> sweepArguments(const fs::path& out, std::vector<std::string> extra)
{
    std::vector<std::string> arguments{"run", DEFAULT_FILE, GARDEN_FILE, "--seeds", "3-6", "--turns", "250",
                                       "--every", "5", "--png-every", "125", "--plot", "--out", out.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

// Every file but summary.csv byte for byte; summary.csv but its timings.
static void expectSameSweep(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b)
{
    std::vector<std::string> namesA;
    std::vector<std::string> namesB;
    for (const auto& entry : a)
        namesA.push_back(entry.first);
    for (const auto& entry : b)
        namesB.push_back(entry.first);
    // Compares the names first, so that a missing file is reported by name and b.at below cannot
    // throw. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(namesA, namesB);
    for (const auto& [name, bytes] : a) {
        // The contents are compared as a plain truth value, which keeps a failure from printing
        // whole pictures and tables.
        if (name == "summary.csv")
            EXPECT_EQ(withoutSeconds(bytes), withoutSeconds(b.at(name)));
        else
            EXPECT_TRUE(bytes == b.at(name)) << name << " differs";
    }
}

// The number of workers may change only the order in which runs finish, never what is written.
// After comparing both folders, the test rebuilds each summary row from the run's own CSV and
// counts the rows of the table.
TEST(Sweep, OneWorkerAndEightWorkersWriteTheSameFiles)
{
    fs::path one = freshFolder("one");
    fs::path eight = freshFolder("eight");
    LabExit exitOne = runLab(sweepArguments(one, {"--jobs", "1"}));
    LabExit exitEight = runLab(sweepArguments(eight, {"--jobs", "8"}));
    ASSERT_EQ(exitOne.status, 0) << exitOne.errors;
    ASSERT_EQ(exitEight.status, 0) << exitEight.errors;
    std::map<std::string, std::string> files = folderFiles(one);
    expectSameSweep(files, folderFiles(eight));

    // 2 files x 4 seeds, each with a CSV, a chart and three pictures
    for (const char* stem : {"default", "garden"})
        for (int seed = 3; seed <= 6; ++seed)
            for (const char* suffix : {".csv", ".svg", "-final.png", "-g125.png"}) {
                std::string name = std::string(stem) + "-s" + std::to_string(seed) + suffix;
                EXPECT_EQ(files.count(name), 1u) << name;
            }
    EXPECT_EQ(files.count("summary.svg"), 1u);
    // A leading dot marks the temporary files of a sweep, so none may remain after a finished one.
    EXPECT_TRUE(std::none_of(files.begin(), files.end(), [](const auto& entry) { return entry.first[0] == '.'; }));

    // the summary in file and seed order, each row ending as its run's CSV ends
    std::vector<std::string> summary = textLines(files["summary.csv"]);
    ASSERT_EQ(summary.size(), 9u);
    EXPECT_EQ(summary[0],
              "file,seed,generations,outcome,population,gene0,gene1,gene2,gene3,gene4,gene5,size,bacteria,seconds");
    std::size_t tableRows = 0;
    // Runs are counted file by file and seed by seed: run 5 is the garden file with seed 3 + 5 % 4
    // = 4.
    for (int run = 0; run < 8; ++run) {
        std::string file = run < 4 ? DEFAULT_FILE : GARDEN_FILE;
        int seed = 3 + run % 4;
        std::string stem = run < 4 ? "default" : "garden";
        std::vector<std::string> rows = textLines(files[stem + "-s" + std::to_string(seed) + ".csv"]);
        // The header of each CSV is not a row of the table.
        tableRows += rows.size() - 1;
        std::string last = rows.back();
        // The last row is cut at its first comma into the generation and everything after it,
        // which begins with the population.
        std::string generation = last.substr(0, last.find(','));
        std::string rest = last.substr(last.find(',') + 1);
        // The comma belongs to the test: a population of 0 gives "0,", while one of 10 starts with
        // "10,".
        std::string outcome = rest.rfind("0,", 0) == 0 ? "extinct" : "limit";
        std::string row = summary[static_cast<std::size_t>(run) + 1];
        // Everything up to the last comma is compared, which drops the seconds. The summary
        // repeats the tail of the run's last row unchanged.
        EXPECT_EQ(row.substr(0, row.rfind(',')), file + "," + std::to_string(seed) + "," + generation + "," + outcome
                                                     + "," + rest);
    }
    std::vector<std::string> table = textLines(files["table.csv"]);
    EXPECT_EQ(table[0], "file,seed,generation,population,gene0,gene1,gene2,gene3,gene4,gene5,size,bacteria");
    // The table has a single header, however many runs feed it.
    EXPECT_EQ(table.size(), tableRows + 1);
    // The first row is generation 0 of the first file and seed, with its 16 bugs.
    EXPECT_EQ(table[1].rfind(DEFAULT_FILE + ",3,0,16,", 0), 0u) << table[1];
}

// Splits the common sweep into three shards, collects their run files and expects exactly those of
// the whole sweep. The job counts differ on purpose, 3 for the whole and 2 for a shard, as they
// must not matter.
TEST(Sweep, ShardsTogetherAreTheWholeSweepAndMergeIntoItsSummary)
{
    fs::path whole = freshFolder("whole");
    ASSERT_EQ(runLab(sweepArguments(whole, {"--jobs", "3"})).status, 0);
    std::map<std::string, std::string> union_;
    std::vector<std::string> mergeArguments{"merge"};
    for (int shard = 0; shard < 3; ++shard) {
        fs::path part = freshFolder("shard" + std::to_string(shard));
        LabExit exit = runLab(sweepArguments(part, {"--jobs", "2", "--shard", std::to_string(shard) + "/3"}));
        ASSERT_EQ(exit.status, 0) << exit.errors;
        // Run files carry "-s" and the seed in their names. The summary, the table and the command
        // record exist in every shard and would look like duplicates.
        for (const auto& [name, bytes] : folderFiles(part))
            if (name.find("-s") != std::string::npos) {
                EXPECT_EQ(union_.count(name), 0u) << name << " is in two shards";
                union_[name] = bytes;
            }
        mergeArguments.push_back(part.string());
    }
    fs::path merged = freshFolder("merged");
    mergeArguments.insert(mergeArguments.end(), {"--out", merged.string(), "--plot"});
    LabExit exit = runLab(mergeArguments);
    ASSERT_EQ(exit.status, 0) << exit.errors;

    std::map<std::string, std::string> wholeFiles = folderFiles(whole);
    std::map<std::string, std::string> wholeRuns;
    for (const auto& [name, bytes] : wholeFiles)
        if (name.find("-s") != std::string::npos)
            wholeRuns[name] = bytes;
    expectSameSweep(wholeRuns, union_);
    std::map<std::string, std::string> mergedFiles = folderFiles(merged);
    EXPECT_EQ(withoutSeconds(mergedFiles["summary.csv"]), withoutSeconds(wholeFiles["summary.csv"]));
    // The table holds no timings, so it must match to the byte, including the order of rows that
    // came from different shards.
    EXPECT_TRUE(mergedFiles["table.csv"] == wholeFiles["table.csv"]);
    EXPECT_EQ(mergedFiles.count("summary.svg"), 1u);

    // merging a shard twice would count its runs twice
    LabExit twice = runLab({"merge", (fs::path(mergeArguments[1])).string(), mergeArguments[1], "--out",
                            freshFolder("twice").string()});
    // Status 2 is the refusal of a command that makes no sense, as opposed to a sweep that failed.
    EXPECT_EQ(twice.status, 2);
}

// The most memory a sweep held, in kilobytes, and its exit status.
static std::pair<long, int> sweepPeak(const fs::path& out, const std::string& every)
{
    // Eight seeds on eight jobs run side by side, so whatever each run holds in memory adds up in
    // the peak.
    std::vector<std::string> arguments{"run",   DEFAULT_FILE, "--seeds", "1-8",        "--jobs", "8", "--turns",
                                       "40000", "--every",    every,     "--out", out.string()};
    // The error file lies beside the output folder, not in it, so that the folder holds only what
    // the sweep wrote.
    const int pid = startLab(arguments, (out.parent_path() / (out.filename().string() + ".errors")).string());
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child. Totals over all children would keep the larger
    // peak of the first sweep and hide the second.
    wait4(pid, &status, 0, &usage);
    // A child ended by a signal gets 128 plus the signal's number, as in a shell, so it can never
    // be taken for a success.
    return {usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

// Eight runs of 40,000 rows make 24 MB of table.csv: the runs hand their rows
// on a block at a time, so the sweep's memory is about that of a sweep of few rows.
TEST(Sweep, HoldsNoMoreOfItsTableThanABlockARun)
{
    fs::path many = freshFolder("many-rows");
    fs::path few = freshFolder("few-rows");
    // The two sweeps simulate the same turns and differ only in rows: up to 40,001 a run against
    // at most 5.
    auto [manyPeak, manyStatus] = sweepPeak(many, "1");
    auto [fewPeak, fewStatus] = sweepPeak(few, "10000");
    ASSERT_EQ(manyStatus, 0);
    ASSERT_EQ(fewStatus, 0);
    // The allowance is 8 MB, about 1 MB a run and a third of the full table. Holding the whole
    // table in memory would go over it.
    EXPECT_LT(manyPeak, fewPeak + 8 * 1024) << "kilobytes at the largest, against " << fewPeak;
    // every run's rows reach the table, and nothing held on the way is left
    std::map<std::string, std::string> files = folderFiles(many);
    std::size_t rows = 0;
    for (const auto& [name, bytes] : files) {
        EXPECT_NE(name.front(), '.') << name << " is left";
        if (name.size() > 4 && name.ends_with(".csv") && name != "table.csv" && name != "summary.csv")
            rows += textLines(bytes).size() - 1;
    }
    // Guards the comparison above: had the bugs died out early, there would be few rows and the
    // memory check would prove nothing.
    EXPECT_GT(rows, 8u * 10000u);
    EXPECT_EQ(textLines(files.at("table.csv")).size(), 1 + rows);
}

// Reads the charts with an XML parser rather than with patterns, so it counts real elements. Every
// check here needs xmllint, hence the skip instead of a partial test.
TEST(Plot, ChartsAreXmlWithOnePolylinePerSeries)
{
    if (!haveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    fs::path out = freshFolder("out");
    ASSERT_EQ(runLab({"run", GARDEN_FILE, DEFAULT_FILE, "--seeds", "1-2", "--turns", "200", "--plot", "--out", out.string()}).status, 0);
    for (const char* chart : {"garden-s1.svg", "default-s2.svg", "summary.svg"})
        EXPECT_EQ(xmllint({"--noout", (out / chart).string()}), "") << chart;
    std::string chart = (out / "garden-s1.svg").string();
    // Elements of an SVG live in its namespace, which a bare name in XPath does not match;
    // local-name() gets round that. A total of 8 together with one for each of the eight names
    // below leaves no room for an extra line.
    EXPECT_EQ(xmllint({"--xpath", "count(//*[local-name()=\"polyline\"])", chart}), "8");
    for (const char* series : {"population", "gene0", "gene1", "gene2", "gene3", "gene4", "gene5", "size"}) {
        std::string path = std::string("count(//*[local-name()=\"polyline\"][@data-series=\"") + series + "\"])";
        EXPECT_EQ(xmllint({"--xpath", path, chart}), "1") << series;
        // Compares the whole text of an element, so a longer label that merely contains the series
        // name does not count.
        std::string legend = std::string("count(//*[local-name()=\"text\"][.=\"") + series + "\"])";
        EXPECT_EQ(xmllint({"--xpath", legend, chart}), "1") << series;
    }
    EXPECT_EQ(xmllint({"--xpath", "count(//*[local-name()=\"text\"][.=\"generation\"])", chart}), "1");
}

// Waits until the folder holds a temporary file of the named output.
static bool waitForTemporary(const fs::path& folder, const std::string& name)
{
    // A temporary file is named with a dot, the final name, something of its own and ".part"; only
    // the fixed ends are matched.
    std::string start = "." + name + ".";
    // 6000 tries with 10 milliseconds between them give a slow machine at least a minute.
    for (int i = 0; i < 6000; ++i) {
        // The sweep makes the folder itself, so it may not exist yet. With the error code the loop
        // then simply finds nothing, where the other form would throw.
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            std::string file = entry.path().filename().string();
            // The length is checked first because size() - 5 is unsigned and would wrap round for
            // a shorter name.
            if (file.rfind(start, 0) == 0 && file.size() > 5 && file.compare(file.size() - 5, 5, ".part") == 0)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Stops a sweep of four runs while its second is under way. The finished run must keep its files
// and its summary row, and the interrupted one must leave nothing, not even a temporary file.
TEST(Sweep, CtrlCKeepsFinishedRunsAndLeavesNoPartOfTheOthers)
{
    fs::path work = freshFolder("work");
    // Without bugs a run is over at generation 0, so it is certain to finish before the signal.
    writeBytes(work / "quick.gnt", "noofbugs: 0\r\n");
    // bugs that never breed and can hardly starve: the run lasts until stopped
    writeBytes(work / "forever.gnt", "maxenergy: 32767\r\ninitialenergy: 32767\r\nbreedenergy: 32767\r\n"
                                     "breedage: 32767\r\nbactenergy: 32767\r\n");
    fs::path out = work / "out";
    int pid = startLab({"run", (work / "quick.gnt").string(), (work / "forever.gnt").string(), "--seeds", "1-2",
                        "--jobs", "1", "--turns", "2000000000", "--every", "1000", "--out", out.string()},
                       (work / "errors").string());
    // With one job, a temporary file of the endless run shows that the quick run before it has
    // finished.
    bool started = waitForTemporary(out, "forever-s1.csv");
    // The signal and the wait come before the ASSERT on started: a failed test must not leave a
    // child running for two billion turns.
    kill(pid, SIGINT);
    int status = waitLab(pid);
    ASSERT_TRUE(started);
    // 130 is 128 plus 2, the number of SIGINT.
    EXPECT_EQ(status, 130);

    std::map<std::string, std::string> files = folderFiles(out);
    // The map hands out names in sorted order, so the expected list is alphabetical and not in the
    // order of writing.
    std::vector<std::string> names;
    for (const auto& entry : files)
        names.push_back(entry.first);
    // one job takes the first run of each file before a second of either
    EXPECT_EQ(names, (std::vector<std::string>{"command.txt", "quick-s1-final.png", "quick-s1.csv", "summary.csv", "table.csv"}));
    std::vector<std::string> summary = textLines(files["summary.csv"]);
    ASSERT_EQ(summary.size(), 2u);
    // Seed 1, generation 0, extinct: the quick run and no trace of the other.
    EXPECT_EQ(summary[1].rfind((work / "quick.gnt").string() + ",1,0,extinct,", 0), 0u) << summary[1];
    std::vector<std::string> errors = textLines(readBytes(work / "errors"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "genota-lab: stopped: 1 of 4 runs finished");
}

// The size of the largest temporary table in the folder, 0 while there is none.
static std::uintmax_t pendingTableBytes(const fs::path& folder)
{
    std::uintmax_t largest = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind(".table.csv.", 0) == 0)
            largest = std::max(largest, entry.file_size(error));
    return largest;
}

// The run next in the table's order writes its rows into the table itself;
// stopped, it takes them out again, and the rows of the runs before it stay:
// those of a run that finished first, and those of a run that an earlier
// command finished, which go in before any run starts.
TEST(Sweep, AStoppedRunTakesItsRowsOutOfTheTable)
{
    fs::path work = freshFolder("work");
    const std::string quick = (work / "quick.gnt").string();
    writeBytes(quick, "noofbugs: 0\r\n");
    writeBytes(work / "forever.gnt", "maxenergy: 32767\r\ninitialenergy: 32767\r\nbreedenergy: 32767\r\n"
                                     "breedage: 32767\r\nbactenergy: 32767\r\n");
    fs::path out = work / "out";
    // The second pass continues in the folder of the first. There the quick run is already done
    // and its row must be brought over from the earlier command.
    for (const char* again : {"", "--continue"}) {
        SCOPED_TRACE(again);
        // No seeds are given, so each file makes one run. Writing every turn lets the pending
        // table grow fast.
        std::vector<std::string> arguments{"run", quick, (work / "forever.gnt").string(), "--jobs", "1",
                                           "--turns", "2000000000", "--every", "1", "--out", out.string()};
        // The empty string stands for no option and must not reach the program as an empty
        // argument.
        if (*again != '\0')
            arguments.push_back(again);
        int pid = startLab(arguments, (work / "errors").string());
        // well past the block a run holds before its rows go on to a file
        bool written = false;
        for (int i = 0; i < 6000 && !written; ++i) {
            // The quick run adds a single row, so a table this large must already hold rows of the
            // endless one, the very rows that have to vanish again.
            written = pendingTableBytes(out) > 300000;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Sent even if the table never grew, so that the child ends before the ASSERT can leave
        // the test.
        kill(pid, SIGINT);
        EXPECT_EQ(waitLab(pid), 130);
        ASSERT_TRUE(written);
        std::map<std::string, std::string> files = folderFiles(out);
        for (const auto& entry : files)
            EXPECT_NE(entry.first.front(), '.') << entry.first << " is left";
        std::vector<std::string> table = textLines(files["table.csv"]);
        // The header and the one row of the quick run; the thousands of rows seen above are gone.
        ASSERT_EQ(table.size(), 2u);
        EXPECT_EQ(table[0], TABLE_HEADER);
        EXPECT_EQ(table[1].rfind(quick + ",", 0), 0u) << table[1];
        // The count is the same in both passes, so a run kept from an earlier command counts as
        // finished.
        EXPECT_EQ(textLines(readBytes(work / "errors")), std::vector<std::string>{"genota-lab: stopped: 1 of 2 runs finished"});
    }
}

// Prepares shards that fit together and folders that each break one rule, then checks every
// refusal by its exact message. Only after these does it merge the good shards, into the same
// output path, which shows that the refusals left it free.
TEST(Merge, TakesOnlyEveryShardOfOneSweepAndSaysWhatIsWrong)
{
    fs::path work = freshFolder("work");
    // Six seeds of one file in four shards, so shard 1/4 holds two runs. A failure is recorded but
    // does not stop the test, since an ASSERT would leave only the lambda.
    auto sweep = [&](const std::string& name, std::vector<std::string> extra, const char* turns = "30") {
        std::vector<std::string> arguments{"run", GARDEN_FILE, "--seeds", "1-6", "--turns", turns,
                                           "--jobs", "2", "--out", (work / name).string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        LabExit exit = runLab(arguments);
        EXPECT_EQ(exit.status, 0) << name << ": " << exit.errors;
    };
    for (int shard = 0; shard < 4; ++shard)
        sweep(std::string("s").append(std::to_string(shard)), {"--shard", std::to_string(shard) + "/4"});
    // Both claim the place of s1 but differ from it in a single option, so the message has just
    // one difference to name.
    sweep("longer", {"--shard", "1/4"}, "40");
    sweep("every7", {"--shard", "1/4", "--every", "7"});
    sweep("whole", {});
    sweep("stopped", {"--shard", "1/4"});
    // a shard stopped after one of its two runs keeps one summary row
    std::vector<std::string> rows = textLines(readBytes(work / "stopped" / "summary.csv"));
    writeBytes(work / "stopped" / "summary.csv", rows[0] + "\n" + rows[1] + "\n");
    // Holds the tables of a real shard without its command record. The tables alone must not be
    // enough, because they do not tell which shard they came from.
    fs::create_directories(work / "bare");
    fs::copy(work / "s1" / "summary.csv", work / "bare" / "summary.csv");
    fs::copy(work / "s1" / "table.csv", work / "bare" / "table.csv");

    auto dir = [&](const std::string& name) { return (work / name).string(); };
    // The folders are names under the work folder; the error is the message without the program's
    // name in front.
    struct Case {
        std::vector<std::string> folders;
        std::string error;
    } cases[] = {
        {{"s0", "s1"}, "shards 2/4 and 3/4 are missing"},
        {{"s3", "s1", "s0"}, "shard 2/4 is missing"},
        {{"s0", "longer"}, dir("longer") + " is not a shard of the sweep in " + dir("s0") + " (--turns 40 there, 30 in "
                               + dir("s0") + ")"},
        {{"s0", "every7"}, dir("every7") + " is not a shard of the sweep in " + dir("s0") + " (--every 7 there, 1 in "
                               + dir("s0") + ")"},
        {{"s0", "s1", "s2", "s3", "stopped"}, dir("stopped") + " holds 1 of the 2 runs of its shard: it was stopped "
                                                                   "before the end"},
        {{"s0", "s1", "s2", "s3", "s1"}, dir("s1") + " and " + dir("s1") + " are both shard 1/4"},
        {{"whole", "s1"}, dir("s1") + " is shard 1/4 but " + dir("whole") + " is one of 1"},
        {{"s0", "bare"}, dir("bare") + " has no command.txt: it is not the folder of a genota-lab run"},
    };
    fs::path out = work / "merged";
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"merge"};
        for (const std::string& folder : c.folders)
            arguments.push_back(dir(folder));
        arguments.insert(arguments.end(), {"--out", out.string()});
        LabExit exit = runLab(arguments);
        EXPECT_EQ(exit.status, 2) << c.error;
        EXPECT_EQ(exit.errors, "genota-lab: " + c.error + "\n");
        // A refusal comes before anything is written, so the output folder must not even be
        // created.
        EXPECT_FALSE(fs::exists(out));
    }

    // The shards are given out of order, and the result must still have the order of the whole
    // sweep.
    LabExit all = runLab({"merge", dir("s2"), dir("s0"), dir("s3"), dir("s1"), "--out", out.string()});
    ASSERT_EQ(all.status, 0) << all.errors;
    EXPECT_EQ(withoutSeconds(readBytes(out / "summary.csv")), withoutSeconds(readBytes(work / "whole" / "summary.csv")));
    // The record describes the merged folder as a complete sweep: shard 0/1, with the options the
    // shards had in common and the defaults for those not given.
    EXPECT_EQ(readBytes(out / "command.txt"), "command: merge\nfile: " + GARDEN_FILE
                                                  + "\nseeds: 1-6\nturns: 30\nevery: 1\npng-every: 0\nplot: no\nshard: 0/1\n");
    // the merged folder is the whole sweep's: a merge of another sweep into it is refused
    LabExit other = runLab({"merge", dir("whole"), "--out", out.string()});
    EXPECT_EQ(other.status, 0) << "the whole sweep is the same sweep: " << other.errors;
    LabExit longer = runLab({"merge", dir("longer"), "--out", out.string()});
    EXPECT_EQ(longer.status, 2);
}

// A merged folder's command.txt tells whether it holds summary.svg, so its
// plot is the merge's own, whatever the shards were run with.
TEST(Merge, RecordsItsOwnPlotNotTheShards)
{
    // All four pairings are tried, since a record copied from the shards would still be right in
    // the two where both values agree.
    struct Case {
        bool shardsPlot;
        bool mergePlot;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    fs::path work = freshFolder("work");
    for (const Case& c : cases) {
        // Each case gets folder names of its own, such as plotted-plot, so no case meets the
        // records of another.
        std::string name = std::string(c.shardsPlot ? "plotted" : "plain") + (c.mergePlot ? "-plot" : "");
        std::vector<std::string> merge{"merge"};
        for (int shard = 0; shard < 2; ++shard) {
            fs::path part = work / (name + "-shard" + std::to_string(shard));
            std::vector<std::string> arguments{"run", GARDEN_FILE, "--seeds", "1-3", "--turns", "20",
                                               "--shard", std::to_string(shard) + "/2", "--out", part.string()};
            if (c.shardsPlot)
                arguments.push_back("--plot");
            ASSERT_EQ(runLab(arguments).status, 0) << name;
            merge.push_back(part.string());
        }
        fs::path out = work / name;
        merge.insert(merge.end(), {"--out", out.string()});
        // The option goes in last, which is what allows pop_back further down to take away exactly
        // this one.
        if (c.mergePlot)
            merge.push_back("--plot");
        LabExit exit = runLab(merge);
        ASSERT_EQ(exit.status, 0) << name << ": " << exit.errors;
        std::string record = readBytes(out / "command.txt");
        // The line breaks on both sides make sure that the whole line is matched.
        EXPECT_NE(record.find(c.mergePlot ? "\nplot: yes\n" : "\nplot: no\n"), std::string::npos) << name << ":\n"
                                                                                                  << record;
        EXPECT_EQ(fs::exists(out / "summary.svg"), c.mergePlot) << name;
        // the same merge may write there again; the other plot is another command
        EXPECT_EQ(runLab(merge).status, 0) << name;
        std::vector<std::string> other = merge;
        if (c.mergePlot)
            other.pop_back();
        else
            other.push_back("--plot");
        EXPECT_EQ(runLab(other).status, 2) << name;
    }
}

// A sweep that writes no file hands over the rows table.csv would hold, in its
// order whatever the jobs, from settings it was handed under the files' names:
// the files themselves are gone by then, and no folder is made.
TEST(Sweep, WithoutFilesHandsBackTheRowsOfItsTableFromTheSettingsItIsHanded)
{
    fs::path work = freshFolder("work");
    // The comma in the second name forces the CSV to quote it, so the rows handed back must be
    // quoted in the same way.
    std::vector<std::string> files = {(work / "default.gnt").string(), (work / "gar,den.gnt").string()};
    writeBytes(files[0], readBytes(DEFAULT_FILE));
    writeBytes(files[1], readBytes(GARDEN_FILE));
    // Writes the reference table while the files still exist.
    LabExit lab = runLab({"run", files[0], files[1], "--seeds", "3-6", "--turns", "250", "--every", "5", "--out",
                          (work / "lab").string()});
    ASSERT_EQ(lab.status, 0) << lab.errors;

    SweepPlan plan;
    plan.files = files;
    // Each file is loaded and then deleted. The tables must stay in step with plan.files, as the
    // position is all that ties settings to a name. Any later attempt to read a file would fail.
    for (const std::string& file : files) {
        std::array<std::int16_t, SETTING_SLOTS> table{};
        ASSERT_EQ(loadSettingsFile(file, table.data()), "");
        plan.tables.push_back(table);
        fs::remove(file);
    }
    plan.seedsGiven = true;
    plan.firstSeed = 3;
    plan.lastSeed = 6;
    plan.turns = 250;
    plan.every = 5;
    plan.jobs = 3;
    plan.outDir = (work / "unmade").string();
    plan.writesFiles = false;
    // Both callbacks write to local variables by reference and take no lock, so the locals must
    // outlive runSweep and the calls must not overlap.
    SweepControl control;
    std::vector<std::string> said;
    control.report = [&said](const std::string& line) { said.push_back(line); };
    // The rows arrive without a header, so it is put in front to match the file.
    std::string table = std::string(TABLE_HEADER) + "\n";
    control.tableRows = [&table](const std::string& rows) { table += rows; };
    EXPECT_EQ(runSweep(plan, control), EXIT_OK);
    EXPECT_EQ(said, std::vector<std::string>{});
    EXPECT_TRUE(table == readBytes(work / "lab/table.csv"));
    // The plan names an output folder, but with writesFiles off it must not be created.
    EXPECT_FALSE(fs::exists(work / "unmade"));
}

// A summary row is the same from a run's last row as from its CSV read back
// (a run --continue keeps), but for the seconds: a limit, an extinction, a
// file name CSV quotes.
TEST(SummaryTable, ARunsLastRowAndItsCsvGiveTheSameSummaryRow)
{
    // Generation, population, the six gene sums, the size sum and the bacteria. The summary
    // divides the sums by the population of 3: 1 becomes 0.3333, -2 becomes -0.6667 and the size
    // 10 becomes 3.3333.
    const RunRow living{2500, 3, {1, -2, 3, 0, 7, -9}, 10, 4321};
    // With no bugs there is nothing to divide by, so the six genes and the size become seven empty
    // fields, while the bacteria are still given.
    const RunRow extinct{77, 0, {}, 0, 5};
    struct Case {
        std::string file;
        RunRow last;
        std::string expected;
    } cases[] = {
        {"examples/garden.gnt", living,
         "examples/garden.gnt,4,2500,limit,3,0.3333,-0.6667,1.0000,0.0000,2.3333,-3.0000,3.3333,4321,1.250"},
        {"starve.gnt", extinct, "starve.gnt,4,77,extinct,0,,,,,,,,5,1.250"},
        {"a,\"b\".gnt garden=0", living,
         "\"a,\"\"b\"\".gnt garden=0\",4,2500,limit,3,0.3333,-0.6667,1.0000,0.0000,2.3333,-3.0000,3.3333,4321,1.250"},
    };
    for (const Case& c : cases) {
        RunResult result;
        result.seed = 4;
        result.last = c.last;
        result.seconds = 1.25;
        EXPECT_EQ(summaryEntry(c.file, result).line, c.expected);
        SummaryEntry fromCsv;
        // The zero row in front shows that the last row of the CSV decides, not the first.
        ASSERT_TRUE(summaryEntryFromCsv(c.file, 4, csvText({RunRow{}, c.last}), fromCsv)) << c.file;
        // A run's CSV does not record its time, so the last five characters, "1.250", become
        // "0.000".
        EXPECT_EQ(fromCsv.line, c.expected.substr(0, c.expected.size() - 5) + "0.000");
    }
}
