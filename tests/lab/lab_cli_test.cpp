/*
 * Runs the lab program as a user would, with lists of arguments and fresh folders, and judges it
 * by its exit status, its error lines and the bytes it writes. Calls that work are checked through
 * their CSV, picture and summary files, often against a second run that must give the same rows.
 * Calls that are refused must exit with 2, say why in one line after any warnings, and leave no
 * output behind. A named pipe served by a thread stands in for an input file where the number of
 * times it is opened matters. The tests share nothing but the two example files, which they only
 * read.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lab_process.h"

namespace fs = std::filesystem;

// The example that write-settings gives without changes, used below wherever a call needs a
// settings file that is in order.
static const std::string DEFAULT_FILE = EXAMPLES_DIR "/default.gnt";
static const std::string GARDEN_FILE = EXAMPLES_DIR "/garden.gnt";

// Without changes the program writes its defaults, and garden=1 is the one setting that turns them
// into the garden example. A changed default therefore fails here until the examples are written
// anew.
TEST(WriteSettings, ReproducesTheCommittedExamples)
{
    fs::path out = freshFolder("out");
    ASSERT_EQ(runLab({"write-settings", (out / "default.gnt").string()}).status, 0);
    ASSERT_EQ(runLab({"write-settings", (out / "garden.gnt").string(), "garden=1"}).status, 0);
    EXPECT_EQ(readBytes(out / "default.gnt"), readBytes(DEFAULT_FILE));
    EXPECT_EQ(readBytes(out / "garden.gnt"), readBytes(GARDEN_FILE));
    // Pins the start of the default file, with its CRLF line ends, to fixed text. The comparisons
    // above would still pass if the program and the example changed together.
    EXPECT_EQ(readBytes(DEFAULT_FILE).rfind("noofbugs: 16\r\nrange: 4\r\nininumber: 10000\r\n", 0), 0u);
}

TEST(LabRun, TwoRunsOfOneFileGiveTheSameBytes)
{
    fs::path first = freshFolder("first");
    fs::path second = freshFolder("second");
    for (const fs::path& out : {first, second}) {
        // Pictures every 100 of 300 turns give g100, g200 and g300, the names looked for below,
        // beside the final one.
        LabExit exit = runLab({"run", GARDEN_FILE, "--turns", "300", "--every", "7", "--png-every", "100", "--out", out.string()});
        ASSERT_EQ(exit.status, 0) << exit.errors;
    }
    std::map<std::string, std::string> a = folderFiles(first);
    std::map<std::string, std::string> b = folderFiles(second);
    // Looking for these names first keeps two equally incomplete folders from passing as the same.
    for (const char* name : {"garden.csv", "garden-final.png", "garden-g100.png", "garden-g200.png", "garden-g300.png",
                             "summary.csv", "table.csv"})
        EXPECT_EQ(a.count(name), 1u) << name;
    // With equal counts, a name missing from the second folder is still noticed: b[name] then
    // yields an empty text, which differs from the first run's bytes.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        // The summary is the one file whose bytes may differ between equal runs, so it is compared
        // through withoutSeconds. The others are compared inside EXPECT_TRUE, which keeps a
        // mismatch from printing whole pictures.
        if (name == "summary.csv")
            EXPECT_EQ(withoutSeconds(bytes), withoutSeconds(b[name]));
        else
            EXPECT_TRUE(bytes == b[name]) << name << " differs";
    }
}

// 300 is not a multiple of 7, so the last turn has a row only because the program adds one beyond
// the regular steps.
TEST(LabRun, RowsComeEveryKTurnsAndTheLastTurnAlways)
{
    fs::path out = freshFolder("out");
    LabExit exit = runLab({"run", GARDEN_FILE, "--turns", "300", "--every", "7", "--seed", "5", "--out", out.string()});
    ASSERT_EQ(exit.status, 0) << exit.errors;
    std::vector<std::string> lines = textLines(readBytes(out / "garden.csv"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "generation,population,gene0,gene1,gene2,gene3,gene4,gene5,size,bacteria");
    std::vector<long> generations;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // stol stops at the first comma, so it reads just the generation at the front of the row.
        generations.push_back(std::stol(lines[i]));
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 9) << lines[i];
    }
    std::vector<long> expected;
    // The steps end at 294, which is 42 times 7, and 300 is added after them. With a number of
    // turns that 7 divides, that extra entry would be a duplicate.
    for (long g = 0; g <= 300; g += 7)
        expected.push_back(g);
    expected.push_back(300);
    EXPECT_EQ(generations, expected);
    // the summary names the seed the run used and ends with the last row
    std::vector<std::string> summary = textLines(readBytes(out / "summary.csv"));
    ASSERT_EQ(summary.size(), 2u);
    std::string lastRow = lines.back();
    // Despite its name this holds everything after the generation: the population, the genes, the
    // size and the bacteria. The summary must repeat all of it behind the file, the seed 5, the
    // turn 300 and the reason "limit".
    std::string population = lastRow.substr(lastRow.find(',') + 1);
    EXPECT_EQ(summary[1].rfind(GARDEN_FILE + ",5,300,limit," + population + ",", 0), 0u) << summary[1];
}

TEST(LabRun, NoBugsGivesOneExtinctRow)
{
    fs::path out = freshFolder("out");
    writeBytes(out / "empty.gnt", "noofbugs: 0\r\n");
    fs::path results = out / "results";
    // The world is empty from the start, so the run ends at generation 0 although 50 turns were
    // asked for.
    LabExit exit = runLab({"run", (out / "empty.gnt").string(), "--turns", "50", "--out", results.string()});
    ASSERT_EQ(exit.status, 0) << exit.errors;
    std::vector<std::string> lines = textLines(readBytes(results / "empty.csv"));
    ASSERT_EQ(lines.size(), 2u);
    // The gene and size fields stay empty, since there are no bugs to take a mean of; zeros would
    // read as measured values.
    EXPECT_EQ(lines[1].rfind("0,0,,,,,,,,", 0), 0u) << lines[1];
    std::vector<std::string> summary = textLines(readBytes(results / "summary.csv"));
    ASSERT_EQ(summary.size(), 2u);
    // Neither the settings nor the call names a seed, so 33 is the one the program falls back on.
    // The turn reached is 0 and the reason is "extinct", not "limit".
    EXPECT_NE(summary[1].find(",33,0,extinct,0,,,,,,,,"), std::string::npos) << summary[1];
}

// Settings that are taken: a byte-order mark skipped, and files that may not
// say what their writer meant run as they always did, with a warning each.
TEST(LabRun, TakesAByteOrderMarkAndWarnsOnceOfSettingsThatAreNone)
{
    fs::path work = freshFolder("work");
    // This and the next file say in plain numbers what two of the odd files below are read as:
    // "many" counts as 0 and "12 bugs" as 12.
    writeBytes(work / "zero.gnt", "noofbugs: 0\r\n");
    writeBytes(work / "twelve.gnt", "noofbugs: 12\r\nseed: 5\r\n");
    // The garbage text is built with its length, 16, because it holds zero bytes that would end a
    // plain literal early. In words.gnt the first seed, "five", gets no warning: a later line sets
    // the seed again, and only the value that counts is judged.
    struct Case {
        const char* name;
        std::string bytes;
        std::string runsAs; // a file whose runs give the same rows
        // WORK at the front stands for the test's folder, which is not known until the test runs.
        std::vector<std::string> warnings;
    } cases[] = {
        {"bom.gnt", "\xEF\xBB\xBF" + readBytes(GARDEN_FILE), GARDEN_FILE, {}},
        {"garbage.bin", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), DEFAULT_FILE,
         {"WORK/garbage.bin holds no settings; the defaults run"}},
        {"empty.gnt", "", DEFAULT_FILE, {"WORK/empty.gnt holds no settings; the defaults run"}},
        {"many.gnt", "noofbugs: many\r\n", (work / "zero.gnt").string(),
         {"WORK/many.gnt: noofbugs: \"many\" is not a number, read as 0"}},
        {"words.gnt", "\xEF\xBB\xBFnoofbugs: 12 bugs\r\nseed: five\r\nseed: 5\r\n", (work / "twelve.gnt").string(),
         {"WORK/words.gnt: noofbugs: \"12 bugs\" is not a number, read as 12"}},
    };
    // Runs a well-formed file with the same seeds and turns as the odd one and returns the rows of
    // seed 1 and seed 2, in that order.
    auto csvsOf = [&](const std::string& file, const fs::path& out) {
        LabExit exit = runLab({"run", file, "--seeds", "1-2", "--turns", "30", "--out", out.string()});
        EXPECT_EQ(exit.status, 0) << exit.errors;
        std::string stem = fs::path(file).stem().string();
        return std::vector<std::string>{readBytes(out / (stem + "-s1.csv")), readBytes(out / (stem + "-s2.csv"))};
    };
    for (const Case& c : cases) {
        fs::path file = work / c.name;
        writeBytes(file, c.bytes);
        // The cases share one output folder and so pass --force, while each reference run gets a
        // folder of its own. Two seeds also show that a warning is not repeated for each run.
        LabExit exit = runLab({"run", file.string(), "--seeds", "1-2", "--turns", "30", "--out", (work / "out").string(),
                               "--force"});
        EXPECT_EQ(exit.status, 0) << c.name << ": " << exit.errors;
        std::vector<std::string> expected;
        // Dropping four characters takes off "WORK" and keeps the slash, so "WORK/many.gnt"
        // becomes the folder's path and "/many.gnt".
        for (const std::string& warning : c.warnings)
            expected.push_back("genota-lab: " + work.string() + warning.substr(4));
        EXPECT_EQ(textLines(exit.errors), expected) << c.name;
        std::string stem = fs::path(c.name).stem().string();
        std::vector<std::string> reference = csvsOf(c.runsAs, work / ("reference-" + stem));
        EXPECT_EQ(readBytes(work / "out" / (stem + "-s1.csv")), reference[0]) << c.name;
        EXPECT_EQ(readBytes(work / "out" / (stem + "-s2.csv")), reference[1]) << c.name;
    }
}

// Each file is read once for its runs and its warnings: the warnings of every
// file that is taken come first, in file order and once whatever the seeds,
// then the one refusal, and nothing runs.
TEST(LabRun, WarnsOfEveryFileTakenBeforeRefusingAnother)
{
    fs::path work = freshFolder("work");
    writeBytes(work / "many.gnt", "noofbugs: many\r\n");
    writeBytes(work / "unknown.gnt", "bugcount: 3\r\n");
    writeBytes(work / "words.gnt", "noofbugs: 12 bugs\r\n");
    // A second many.gnt in another folder is in order by itself, but its outputs would have the
    // same names as the first one's.
    fs::create_directory(work / "twin");
    writeBytes(work / "twin/many.gnt", "noofbugs: 5\r\n");
    std::string dir = work.string();
    std::string many = "genota-lab: " + dir + "/many.gnt: noofbugs: \"many\" is not a number, read as 0";
    std::string words = "genota-lab: " + dir + "/words.gnt: noofbugs: \"12 bugs\" is not a number, read as 12";
    // The refused file stands between two that draw warnings, yet the warning for words.gnt is
    // expected before the refusal: the program has to look at the files behind a bad one too. In
    // the second case twin/many.gnt brings no warning, only the clash of names.
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> lines;
    } cases[] = {
        {{"many.gnt", "unknown.gnt", "words.gnt"},
         {many, words, "genota-lab: " + dir + "/unknown.gnt: unknown key \"bugcount\""}},
        {{"many.gnt", "words.gnt", "twin/many.gnt"},
         {many, words, "genota-lab: two settings files share the name many; their outputs would collide"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"run"};
        for (const std::string& file : c.files)
            arguments.push_back((work / file).string());
        for (const char* option : {"--seeds", "1-3", "--turns", "10", "--out"})
            arguments.push_back(option);
        arguments.push_back((work / "out").string());
        LabExit exit = runLab(arguments);
        EXPECT_EQ(exit.status, 2);
        EXPECT_EQ(textLines(exit.errors), c.lines);
        // The output folder itself must not exist, so a refusal has to come before the program
        // prepares its output.
        EXPECT_FALSE(fs::exists(work / "out"));
    }
}

// A named pipe that gives the same bytes to every reader that opens it, and
// counts them: what a program reads twice is seen opened twice.
class CountedPipe {
public:
    CountedPipe(const fs::path& path, std::string bytes) : path_(path), bytes_(std::move(bytes))
    {
        // Writing to a pipe whose reader has gone raises SIGPIPE, which would end the whole test
        // program. Ignored, it makes write fail, and the loop below goes on to the next reader.
        // The old handler is kept for the destructor to put back.
        previous_ = ::signal(SIGPIPE, SIG_IGN); // a reader that stops early is no failure here
        // The pipe has to exist before the thread starts, because opening the path is the first
        // thing the thread does.
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        writer_ = std::thread([this] {
            for (;;) {
                int fd = ::open(path_.c_str(), O_WRONLY); // waits for a reader
                // The flag is read after the open, since the open is where the thread waits and
                // where the destructor wakes it. That last open is not counted.
                if (fd < 0 || stopping_.load()) {
                    if (fd >= 0)
                        ::close(fd);
                    return;
                }
                // Counted as soon as a reader has opened the pipe, whether or not it goes on to
                // take all the bytes.
                ++opened_;
                // A pipe takes what it has room for, so one write may pass on just part of the
                // bytes, and the rest follows from there.
                for (std::size_t at = 0; at < bytes_.size();) {
                    ssize_t wrote = ::write(fd, bytes_.data() + at, bytes_.size() - at);
                    if (wrote <= 0)
                        break;
                    at += static_cast<std::size_t>(wrote);
                }
                ::close(fd);
                // until the reader closes its end, an open would hand it the
                // bytes again as if they went on
                for (;;) {
                    // Opened for writing without waiting, a pipe that nobody reads gives an error
                    // at once. The error is thus the sign that the reader has closed and the next
                    // open will meet a new one.
                    int probe = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                    if (probe < 0)
                        break;
                    ::close(probe);
                    // Lets the thread end even while a reader still holds the pipe open, so the
                    // destructor's join cannot hang here.
                    if (stopping_.load())
                        return;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        });
    }
    ~CountedPipe()
    {
        // Set before the pipe is opened below, so that a writer woken by that open finds the flag
        // already up and does not serve it.
        stopping_.store(true);
        // a reader of our own lets the writer's open return
        int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        // The reading end stays open until the thread is done; closed sooner, it could be gone
        // before the writer reached its open, which would then wait for good. The signal handler
        // comes back last, when no write can follow.
        writer_.join();
        if (fd >= 0)
            ::close(fd);
        ::signal(SIGPIPE, previous_);
    }
    // Can be called while the thread still runs, as the count is atomic. The tests ask after the
    // program has ended, when no further open by it can come.
    int opened() const { return opened_.load(); }

private:
    fs::path path_;
    std::string bytes_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> opened_{0};
    std::thread writer_;
    void (*previous_)(int) = SIG_DFL;
};

// A settings file is read once for every run of it and its warnings, and a
// state once for its run's name and the run itself.
TEST(LabRun, ReadsEachSettingsFileAndStateOnce)
{
    fs::path work = freshFolder("work");
    LabExit checkpoint = runLab({"run", GARDEN_FILE, "--turns", "40", "--checkpoint-every", "40", "--out",
                                 (work / "first").string()});
    ASSERT_EQ(checkpoint.status, 0) << checkpoint.errors;
    // The added line sets noofbugs again to a value that draws a warning, so the single reading
    // has to serve the three runs and the warning alike.
    std::string settings = readBytes(GARDEN_FILE) + "noofbugs: 20 bugs\r\n";
    {
        CountedPipe pipe(work / "garden.gnt", settings);
        LabExit exit = runLab({"run", (work / "garden.gnt").string(), "--seeds", "1-3", "--turns", "20", "--out",
                               (work / "runs").string()});
        EXPECT_EQ(exit.status, 0) << exit.errors;
        // One line for three seeds: the warning belongs to the file, not to its runs.
        EXPECT_EQ(textLines(exit.errors).size(), 1u) << exit.errors;
        EXPECT_EQ(pipe.opened(), 1);
    }
    {
        // The block above has ended, so its thread is joined and its signal handler is back before
        // this pipe sets its own. The state passes through a pipe, so resuming has to work without
        // seeking or asking for the size.
        CountedPipe pipe(work / "garden-g40.state", readBytes(work / "first/garden-g40.state"));
        LabExit exit = runLab({"resume", (work / "garden-g40.state").string(), "--turns", "20", "--out",
                               (work / "resumed").string()});
        EXPECT_EQ(exit.status, 0) << exit.errors;
        EXPECT_EQ(pipe.opened(), 1);
    }
}

struct BadCall {
    // Also becomes the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* what;
    std::vector<std::string> arguments; // OUT stands for the output folder
};

class LabErrors : public testing::TestWithParam<BadCall> {};

TEST_P(LabErrors, PrintOneLineExitTwoAndWriteNothing)
{
    fs::path work = freshFolder("work");
    // The second key differs from a known one by its capital N alone, which shows that case counts
    // in keys.
    writeBytes(work / "unknown.gnt", "noofbugs: 3\r\nNoofbugs: 4\r\n");
    writeBytes(work / "plain-file", "not a folder");
    fs::path out = work / "out";
    std::vector<std::string> arguments;
    // Taken by copy, because the placeholders are replaced in it. OUT must be the whole argument,
    // while WORK/ is a prefix of five characters that gives way to the test's folder.
    for (std::string argument : GetParam().arguments) {
        if (argument == "OUT")
            argument = out.string();
        else if (argument.rfind("WORK/", 0) == 0)
            argument = (work / argument.substr(5)).string();
        arguments.push_back(argument);
    }
    LabExit exit = runLab(arguments);
    EXPECT_EQ(exit.status, 2);
    EXPECT_EQ(std::count(exit.errors.begin(), exit.errors.end(), '\n'), 1) << exit.errors;
    EXPECT_EQ(exit.errors.rfind("genota-lab: ", 0), 0u) << exit.errors;
    // Holds whether the output folder was never made or was made and left empty.
    EXPECT_TRUE(folderFiles(out).empty());
    // The two files written above are all that may be there, so nothing was left beside the output
    // folder either.
    EXPECT_EQ(folderFiles(work).size(), 2u);
}

// Some calls sit just past a limit. Shard 2/2 fails because shards count from 0, so the last of
// two is 1/2. The range 1:20001:2 has 10,001 values. The grid of 100 values and 32,768 seeds would
// be 3,276,800 runs. The lambda at the end names each test after its call.
INSTANTIATE_TEST_SUITE_P(
    Calls, LabErrors,
    testing::Values(
        BadCall{"missing_file", {"run", "WORK/absent.gnt", "--turns", "10", "--out", "OUT"}},
        BadCall{"missing_second_file", {"run", DEFAULT_FILE, "WORK/absent.gnt", "--turns", "10", "--out", "OUT"}},
        BadCall{"unknown_key", {"run", "WORK/unknown.gnt", "--turns", "10", "--out", "OUT"}},
        BadCall{"turns_not_a_number", {"run", DEFAULT_FILE, "--turns", "many", "--out", "OUT"}},
        BadCall{"negative_turns", {"run", DEFAULT_FILE, "--turns", "-3", "--out", "OUT"}},
        BadCall{"every_zero", {"run", DEFAULT_FILE, "--every", "0", "--out", "OUT"}},
        BadCall{"png_every_zero", {"run", DEFAULT_FILE, "--png-every", "0", "--out", "OUT"}},
        BadCall{"seed_out_of_range", {"run", DEFAULT_FILE, "--seed", "40000", "--out", "OUT"}},
        BadCall{"seeds_backwards", {"run", DEFAULT_FILE, "--seeds", "5-1", "--out", "OUT"}},
        BadCall{"seeds_not_a_range", {"run", DEFAULT_FILE, "--seeds", "5-x", "--out", "OUT"}},
        BadCall{"seed_and_seeds", {"run", DEFAULT_FILE, "--seed", "1", "--seeds", "1-4", "--out", "OUT"}},
        BadCall{"shard_past_count", {"run", DEFAULT_FILE, "--shard", "2/2", "--out", "OUT"}},
        BadCall{"shard_of_nothing", {"run", DEFAULT_FILE, "--shard", "0/0", "--out", "OUT"}},
        BadCall{"jobs_zero", {"run", DEFAULT_FILE, "--jobs", "0", "--out", "OUT"}},
        BadCall{"lineage_of_nothing", {"run", DEFAULT_FILE, "--lineage", "some", "--out", "OUT"}},
        BadCall{"lineage_without_mode", {"run", DEFAULT_FILE, "--out", "OUT", "--lineage"}},
        BadCall{"lineage_resumed", {"resume", "WORK/plain-file", "--turns", "5", "--lineage", "all", "--out", "OUT"}},
        BadCall{"unknown_option", {"run", DEFAULT_FILE, "--colour", "--out", "OUT"}},
        BadCall{"no_out", {"run", DEFAULT_FILE, "--turns", "10"}},
        BadCall{"no_subcommand", {"--turns", "10"}},
        BadCall{"same_stem_twice", {"run", DEFAULT_FILE, DEFAULT_FILE, "--turns", "10", "--out", "OUT"}},
        BadCall{"out_under_a_file", {"run", DEFAULT_FILE, "--turns", "10", "--out", "WORK/plain-file/out"}},
        BadCall{"out_is_a_file", {"run", DEFAULT_FILE, "--turns", "10", "--out", "WORK/plain-file"}},
        BadCall{"merge_without_summary", {"merge", "WORK/nowhere", "--out", "OUT"}},
        BadCall{"vary_unknown_key", {"run", DEFAULT_FILE, "--vary", "gardn=0,1", "--out", "OUT"}},
        BadCall{"vary_seed", {"run", DEFAULT_FILE, "--vary", "seed=1,2", "--out", "OUT"}},
        BadCall{"vary_no_equals", {"run", DEFAULT_FILE, "--vary", "garden", "--out", "OUT"}},
        BadCall{"vary_empty_list", {"run", DEFAULT_FILE, "--vary", "garden=", "--out", "OUT"}},
        BadCall{"vary_empty_value", {"run", DEFAULT_FILE, "--vary", "garden=0,,1", "--out", "OUT"}},
        BadCall{"vary_step_zero", {"run", DEFAULT_FILE, "--vary", "bactenergy=10:80:0", "--out", "OUT"}},
        BadCall{"vary_step_negative", {"run", DEFAULT_FILE, "--vary", "bactenergy=10:80:-10", "--out", "OUT"}},
        BadCall{"vary_from_above_to", {"run", DEFAULT_FILE, "--vary", "bactenergy=80:10:10", "--out", "OUT"}},
        BadCall{"vary_range_of_two", {"run", DEFAULT_FILE, "--vary", "bactenergy=10:80", "--out", "OUT"}},
        BadCall{"vary_too_many", {"run", DEFAULT_FILE, "--vary", "ininumber=1:20001:2", "--out", "OUT"}},
        // a hundred points of every seed: millions of runs planned before one starts
        BadCall{"vary_grid_too_big", {"run", DEFAULT_FILE, "--vary", "garden=0:99:1", "--seeds", "0-32767", "--out", "OUT"}},
        BadCall{"vary_not_a_number", {"run", DEFAULT_FILE, "--vary", "garden=0,yes", "--out", "OUT"}},
        BadCall{"vary_past_a_slot", {"run", DEFAULT_FILE, "--vary", "garden=0,40000", "--out", "OUT"}},
        BadCall{"vary_out_of_range", {"run", DEFAULT_FILE, "--vary", "probact=0,50", "--out", "OUT"}},
        BadCall{"vary_same_key_twice", {"run", DEFAULT_FILE, "--vary", "garden=0", "--vary", "garden=1", "--out", "OUT"}},
        BadCall{"vary_same_value_twice", {"run", DEFAULT_FILE, "--vary", "garden=1,1", "--out", "OUT"}},
        BadCall{"vary_without_list", {"run", DEFAULT_FILE, "--out", "OUT", "--vary"}},
        BadCall{"outcome_unknown", {"run", DEFAULT_FILE, "--vary", "garden=0,1", "--outcome", "bacteria", "--out", "OUT"}},
        BadCall{"write_unknown_key", {"write-settings", "OUT", "gardn=1"}},
        BadCall{"write_value_too_big", {"write-settings", "OUT", "garden=40000"}}),
    [](const testing::TestParamInfo<BadCall>& call) { return std::string(call.param.what); });

// Each message is one line a user can act on: the option or value at fault,
// what it takes in words, and a given text escaped when it holds control bytes.
TEST(LabMessages, NameWhatIsWrongAndWhatWouldDo)
{
    fs::path work = freshFolder("work");
    writeBytes(work / "plain-file", "not a folder");
    writeBytes(work / "escape.gnt", "\x1b[31mred\x1b]0;TITLE\x07: 1\r\n");
    // The length 5 keeps the zero byte in the key. Those five bytes print as 17 characters, four
    // escapes of four and the z, so the expected text goes on with 180 k's and three dots to make
    // 200 in all.
    writeBytes(work / "garbage.gnt", std::string("\x01\x9b\xff\0z", 5) + std::string(500, 'k') + ": 1\r\n");
    std::string dir = work.string();
    struct Case {
        std::vector<std::string> arguments;
        // The message without the program's name in front and the newline behind, which the
        // comparison adds.
        std::string line;
    } cases[] = {
        {{"run", DEFAULT_FILE, "--turns", "-1", "--out", "OUT"}, "--turns wants a whole number from 0 to 2147483647, not -1"},
        {{"run", DEFAULT_FILE, "--turns", "99999999999", "--out", "OUT"},
         "--turns wants a whole number from 0 to 2147483647, not 99999999999"},
        {{"run", DEFAULT_FILE, "--jobs", "0", "--out", "OUT"}, "--jobs wants a whole number from 1 to 1024, not 0"},
        {{"run", DEFAULT_FILE, "--every", "0", "--out", "OUT"}, "--every wants a whole number from 1 to 2147483647, not 0"},
        {{"run", DEFAULT_FILE, "--png-every", "1e3", "--out", "OUT"},
         "--png-every wants a whole number from 1 to 2147483647, not 1e3"},
        {{"run", DEFAULT_FILE, "--seed", "40000", "--out", "OUT"}, "--seed wants a whole number from 0 to 32767, not 40000"},
        {{"run", DEFAULT_FILE, "--seeds", "5-1", "--out", "OUT"},
         "--seeds wants a seed or a range A-B of seeds from 0 to 32767, not 5-1"},
        {{"run", DEFAULT_FILE, "--shard", "\x1b[2J", "--out", "OUT"},
         "--shard wants I/N, shard I of N shards counted from 0 (0 <= I < N), not \\x1b[2J"},
        {{"run", DEFAULT_FILE, "--out"}, "--out needs a value"},
        {{"run", DEFAULT_FILE, "--lineage", "\x1b[2J", "--out", "OUT"}, "--lineage wants extant or all, not \\x1b[2J"},
        {{"frob"}, "frob is not a subcommand: run, resume, merge, inspect or write-settings"},
        {{}, "a subcommand is wanted: run, resume, merge, inspect or write-settings"},
        {{"write-settings", "OUT", "seed=99999"}, "the value 99999 of seed is out of its range, -32768 to 32767"},
        {{"write-settings", "OUT", "garden=on"}, "the value on of garden is not a whole number from -32768 to 32767"},
        {{"write-settings", "OUT", "gardn=1"}, "gardn is not a settings key"},
        {{"write-settings", "OUT", "garden"}, "garden is not KEY=VALUE"},
        {{"run", DEFAULT_FILE, "--out", dir + "/plain-file"},
         "cannot use " + dir + "/plain-file as output folder: it is not a folder"},
        {{"run", DEFAULT_FILE, "--out", dir + "/plain-file/out"},
         "cannot create output folder " + dir + "/plain-file/out: Not a directory"},
        {{"run", dir + "/absent.gnt", "--out", "OUT"}, "cannot open settings file " + dir + "/absent.gnt: No such file or directory"},
        {{"run", dir + "/escape.gnt", "--out", "OUT"}, dir + "/escape.gnt: unknown key \"\\x1b[31mred\\x1b]0;TITLE\\x07\""},
        {{"run", dir + "/garbage.gnt", "--out", "OUT"},
         dir + "/garbage.gnt: unknown key \"\\x01\\x9b\\xff\\x00z" + std::string(200 - 17 - 3, 'k') + "...\""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments)
            arguments.push_back(argument == "OUT" ? (work / "out").string() : argument);
        LabExit exit = runLab(arguments);
        EXPECT_EQ(exit.status, 2) << c.line;
        // The whole error output is compared, so extra lines, other wording or an unescaped
        // control byte fail the case.
        EXPECT_EQ(exit.errors, "genota-lab: " + c.line + "\n");
    }
    // Checked once for all the cases, since none of them may create the folder, or the file that
    // write-settings was told to write there.
    EXPECT_FALSE(fs::exists(work / "out"));
}

TEST(LabRun, TakesOneSeedAsARangeAndAnOptionGivenTwiceByItsLastValue)
{
    fs::path out = freshFolder("out");
    // The lone 7 is taken as a range of one seed, so the summary has one row under its heading. Of
    // the two turn counts the later one, 5, must show there as the last turn.
    LabExit exit = runLab({"run", GARDEN_FILE, "--seeds", "7", "--turns", "3", "--turns", "5", "--out", out.string()});
    ASSERT_EQ(exit.status, 0) << exit.errors;
    std::vector<std::string> summary = textLines(readBytes(out / "summary.csv"));
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary[1].rfind(GARDEN_FILE + ",7,5,", 0), 0u) << summary[1];
}
