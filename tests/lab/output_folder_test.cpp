// The output folder: one genota-lab at a time, the command that made it
// recorded, another command's results refused unless --force, and writes
// that fail at a file-size limit like any other.
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lab/folder_record.h"
#include "lab_process.h"

namespace fs = std::filesystem;

static const std::string GARDEN_FILE = EXAMPLES_DIR "/garden.gnt";

// Looks for a name with ".part" in it, the mark of a file still being written. A folder that does
// not exist yet gives false, since the error_code overload yields an empty iteration and does not
// throw; the waiting loop below polls before the lab may have made the folder.
static bool anyTemporary(const fs::path& folder)
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().find(".part") != std::string::npos)
            return true;
    return false;
}

TEST(OutputFolder, ASecondLabIsRefusedAtOnceWhileTheFirstWrites)
{
    fs::path work = freshFolder("work");
    // bugs that never breed and can hardly starve: the run lasts until stopped
    writeBytes(work / "forever.gnt", "maxenergy: 32767\r\ninitialenergy: 32767\r\nbreedenergy: 32767\r\n"
                                     "breedage: 32767\r\nbactenergy: 32767\r\n");
    fs::path out = work / "out";
    // Started in the background, so that the other commands can meet it while it holds the folder.
    int first = startLab({"run", (work / "forever.gnt").string(), "--turns", "2000000000", "--every", "1000",
                          "--out", out.string()},
                         (work / "first-errors").string());
    bool started = false;
    // Waits up to about a minute (6000 times 10 ms) for the first temporary file, the sign that
    // the first lab is at work in the folder.
    for (int i = 0; i < 6000 && !started; ++i) {
        started = anyTemporary(out);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    LabExit second = runLab({"run", GARDEN_FILE, "--turns", "20", "--out", out.string()});
    LabExit forced = runLab({"run", GARDEN_FILE, "--turns", "20", "--force", "--out", out.string()});
    LabExit merge = runLab({"merge", out.string(), "--out", (work / "merged").string()});
    // The first lab is stopped and waited for before any fatal assertion, as one that returned
    // earlier would leave it running.
    kill(first, SIGINT);
    // 130 is the usual exit status for an interrupt: 128 plus signal number 2.
    EXPECT_EQ(waitLab(first), 130);
    ASSERT_TRUE(started);

    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.errors, "genota-lab: " + out.string() + " is being written by another genota-lab\n");
    EXPECT_EQ(forced.status, 2) << "--force does not break a lock";
    EXPECT_EQ(merge.status, 2) << "a shard being written is not merged";
    EXPECT_EQ(merge.errors, second.errors);
    // A refused merge does not even create its output folder.
    EXPECT_FALSE(fs::exists(work / "merged"));
    // the first sweep's folder holds its own record and summary, and nothing of the second
    std::map<std::string, std::string> files = folderFiles(out);
    std::vector<std::string> names;
    for (const auto& entry : files)
        names.push_back(entry.first);
    // The map sorts by name, so the list is in alphabetical order. An exact match also shows that
    // the interrupted run left no temporary file.
    EXPECT_EQ(names, (std::vector<std::string>{"command.txt", "summary.csv", "table.csv"}));
    EXPECT_NE(files["command.txt"].find("forever.gnt"), std::string::npos);

    // once it has ended, the folder is free again for the same command
    LabExit after = runLab({"run", (work / "forever.gnt").string(), "--turns", "20", "--every", "1000",
                            "--out", out.string(), "--force"});
    EXPECT_EQ(after.status, 0) << after.errors;
}

TEST(OutputFolder, RecordsItsCommandAndRefusesAnotherCommandsResultsUnlessForced)
{
    fs::path work = freshFolder("work");
    fs::path out = work / "out";
    // --out and its folder must stay the last two arguments, because the loop below inserts new
    // options just before them.
    std::vector<std::string> sweep{"run", GARDEN_FILE, "--seeds", "3-4", "--turns", "30", "--every", "7",
                                   "--shard", "1/2", "--out", out.string()};
    ASSERT_EQ(runLab(sweep).status, 0);
    // Options that were not given are recorded with their defaults, such as png-every 0 and plot
    // no.
    EXPECT_EQ(readBytes(out / "command.txt"), "command: run\nfile: " + GARDEN_FILE
                                                  + "\nseeds: 3-4\nturns: 30\nevery: 7\npng-every: 0\nplot: no\nshard: 1/2\n");
    // Taken before the repeated run, so the comparison further down covers that run as well as the
    // refused ones.
    std::map<std::string, std::string> before = folderFiles(out);

    // the same command again, with another number of workers, may write its results again
    std::vector<std::string> again = sweep;
    // The number of workers is no part of the record, so this counts as the same command.
    again.insert(again.end(), {"--jobs", "1"});
    LabExit same = runLab(again);
    EXPECT_EQ(same.status, 0) << same.errors;

    // The options to change in the sweep, and the reason the refusal must give in its brackets.
    struct Other {
        std::vector<std::string> arguments;
        std::string why;
    } others[] = {
        {{"--turns", "31"}, "--turns 30 there, 31 now"},
        {{"--seeds", "3-5"}, "the seeds 3-4 there, 3-5 now"},
        {{"--every", "1"}, "--every 7 there, 1 now"},
        {{"--plot"}, "--plot no there, yes now"},
        {{"--shard", "0/2"}, "--shard 1/2 there, 0/2 now"},
        {{"--lineage", "all"}, "--lineage none there, all now"},
    };
    for (const Other& other : others) {
        std::vector<std::string> arguments = sweep;
        // An option already in the sweep gets its new value in place, and ++i skips that value:
        // "--turns", "31" turns 30 into 31. One that is not there goes in before --out, word by
        // word, so "--lineage" and then "all" land side by side in that order.
        for (std::size_t i = 0; i < other.arguments.size(); ++i) {
            auto at = std::find(arguments.begin(), arguments.end(), other.arguments[i]);
            if (at != arguments.end() && i + 1 < other.arguments.size())
                *(at + 1) = other.arguments[++i];
            else
                arguments.insert(arguments.end() - 2, other.arguments[i]);
        }
        LabExit refused = runLab(arguments);
        EXPECT_EQ(refused.status, 2) << other.why;
        EXPECT_EQ(refused.errors, "genota-lab: " + out.string() + " holds results of another command (" + other.why
                                      + "); --force writes over them\n");
    }
    std::map<std::string, std::string> after = folderFiles(out);
    EXPECT_EQ(after["command.txt"], before["command.txt"]);
    // Seconds are left out, since the repeated run wrote the summary anew with its own timings.
    EXPECT_EQ(withoutSeconds(after["summary.csv"]), withoutSeconds(before["summary.csv"]));
    EXPECT_EQ(after.size(), before.size());

    LabExit forced = runLab({"run", GARDEN_FILE, "--turns", "10", "--force", "--out", out.string()});
    EXPECT_EQ(forced.status, 0) << forced.errors;
    EXPECT_NE(readBytes(out / "command.txt").find("turns: 10\n"), std::string::npos);
    // A header and one row: the forced run's summary replaces the old one and is not added to it.
    EXPECT_EQ(textLines(readBytes(out / "summary.csv")).size(), 2u);
}

TEST(OutputFolder, ResultsWithoutARecordAreAnotherCommandsButOtherFilesAreNot)
{
    fs::path work = freshFolder("work");
    // Names that a lab gives its results count as results whatever they contain; other names, even
    // the world file's, do not stand in the way.
    struct Case {
        const char* file;
        bool refused;
    } cases[] = {
        {"summary.csv", true},
        {"table.csv", true},
        {"garden-s1-final.png", true},
        {"command.txt", true}, // a record that cannot be read
        {"notes.txt", false},
        {"garden.gnt", false},
    };
    for (const Case& c : cases) {
        // Each case has a folder named after its file, so one case's results cannot cause the
        // refusal of the next.
        fs::path out = work / c.file;
        fs::create_directories(out);
        writeBytes(out / c.file, "something\n");
        LabExit exit = runLab({"run", GARDEN_FILE, "--turns", "10", "--out", out.string()});
        EXPECT_EQ(exit.status, c.refused ? 2 : 0) << c.file << ": " << exit.errors;
        if (c.refused) {
            EXPECT_NE(exit.errors.find("holds results of another command"), std::string::npos) << exit.errors;
            // Only the planted file is there: a refused run leaves no record behind.
            EXPECT_EQ(folderFiles(out).size(), 1u) << c.file;
        }
    }
}

TEST(OutputFolder, AFileSizeLimitIsAFailedWriteThatLeavesNoPartialFile)
{
    fs::path work = freshFolder("work");
    // "OUT" stands for the case's folder, both as an argument and inside the expected message, and
    // is replaced in the loop.
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        // the run's CSV outgrows the limit: about 60 bytes a row, a row a turn
        {"csv", {"run", GARDEN_FILE, "--turns", "5000", "--out", "OUT"}, "cannot write OUT/garden.csv: File too large"},
        // a picture does (an indexed page takes a few kilobytes)
        {"png", {"run", GARDEN_FILE, "--turns", "5", "--png-every", "1", "--out", "OUT"},
         "cannot write OUT/garden-g1.png: File too large"},
    };
    for (const Case& c : cases) {
        fs::path out = work / c.what;
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments)
            arguments.push_back(argument == "OUT" ? out.string() : argument);
        // At about 60 bytes a row, 5000 rows come to some 300000 bytes, far over the 51200
        // allowed. The picture case has only five turns, so its CSV stays under 1024 bytes and a
        // picture is the first to fail. The std::string makes this a comparison of text, not of
        // pointers.
        LabExit exit = runLabWithFileLimit(arguments, c.what == std::string("csv") ? 50 * 1024 : 1024);
        // Going over the limit raises SIGXFSZ, which by default ends the process. Status 2 with a
        // message shows that the write failed with an error the program could report.
        EXPECT_EQ(exit.status, 2) << c.what << ": " << exit.errors;
        EXPECT_EQ(textLines(exit.errors).size(), 1u) << exit.errors;
        std::string error = c.error;
        if (std::size_t at = error.find("OUT"); at != std::string::npos)
            error.replace(at, 3, out.string());
        EXPECT_EQ(exit.errors, "genota-lab: " + error + "\n");
        EXPECT_FALSE(anyTemporary(out)) << c.what;
        std::map<std::string, std::string> files = folderFiles(out);
        // This holds for the picture case too: a failed run leaves no CSV, even where the CSV was
        // not what outgrew the limit.
        EXPECT_EQ(files.count("garden.csv"), 0u) << c.what;
        EXPECT_EQ(files.count("garden-final.png"), 0u) << c.what;
    }
}

TEST(FolderRecord, ReadsBackWhatItWritesAndRefusesWhatItCannotRead)
{
    FolderRecord record;
    // The second name holds a backslash, a newline and a carriage return. The record has one entry
    // a line, so a raw newline would split the name in two.
    record.files = {"a.gnt", "odd\\name\nwith\rends.gnt"};
    record.seedsGiven = true;
    record.firstSeed = 7;
    record.lastSeed = 7;
    record.turns = 2000;
    record.every = 7;
    record.pngEvery = 100;
    record.plot = true;
    record.shardIndex = 2;
    record.shardCount = 4;
    record.lineage = "extant";
    std::string text = formatRecord(record);
    EXPECT_NE(text.find("\nlineage: extant\n"), std::string::npos) << text;
    // The backslash comes out doubled and the line ends as \n and \r in letters. First and last
    // seed are equal, so they are written as "7" and not "7-7".
    EXPECT_NE(text.find("file: odd\\\\name\\nwith\\rends.gnt\nseeds: 7\n"), std::string::npos) << text;
    FolderRecord read;
    ASSERT_EQ(parseRecord(text, read), "");
    EXPECT_TRUE(sameCommand(read, record));

    FolderRecord otherShard = record;
    // Shards 2/4 and 3/4 are different commands but belong to one sweep.
    otherShard.shardIndex = 3;
    EXPECT_FALSE(sameCommand(otherShard, record));
    EXPECT_TRUE(sameSweep(otherShard, record));
    FolderRecord ownSeeds = record;
    // The two seed numbers still match, so the flag alone makes it another sweep.
    ownSeeds.seedsGiven = false;
    EXPECT_FALSE(sameSweep(ownSeeds, record));
    // read still holds the earlier record with seedsGiven true, so the parser must clear the flag
    // when the text has no seeds.
    EXPECT_EQ(parseRecord(formatRecord(ownSeeds), read), "");
    EXPECT_FALSE(read.seedsGiven);

    // Values follow the limits of the options: a range may not run backwards, 40000 is above the
    // highest seed 32767, and shard 2/2 has an index that is not below its count. An unknown
    // escape, command or key is refused and not passed over.
    const char* bad[] = {
        "",
        "command: run\nseeds: 1\n",                           // no file
        "command: run\nfile: a\nturns: -1\n",
        "command: run\nfile: a\nturns: many\n",
        "command: run\nfile: a\nseeds: 5-1\n",
        "command: run\nfile: a\nseeds: 40000\n",
        "command: run\nfile: a\nshard: 2/2\n",
        "command: run\nfile: a\nplot: maybe\n",
        "command: resume\nfile: a\nhistory: maybe\n",
        "command: run\nfile: a\nlineage: some\n",
        "command: run\nfile: a\\x\n",
        "command: frob\nfile: a\n",
        "command: run\nfile: a\ncolour: red\n",
        "something\n",
    };
    for (const char* badText : bad)
        EXPECT_NE(parseRecord(badText, read), "") << badText;
}
