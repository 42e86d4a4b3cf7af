// genota-lab's state files from the command line: checkpoints, resume,
// branches, --continue and inspect, and the states it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lab_process.h"

namespace fs = std::filesystem;

namespace {

const std::string DEFAULT_FILE = EXAMPLES_DIR "/default.gnt";
const std::string GARDEN_FILE = EXAMPLES_DIR "/garden.gnt";

// The command line of six runs, two files with three seeds each, three at a time. Extra options go
// at the end, so the positions of the others stay fixed; a later test relies on this to replace
// the value of --turns.
std::vector<std::string> sweep(const fs::path& out, std::vector<std::string> extra = {})
{
    std::vector<std::string> arguments{"run", DEFAULT_FILE, GARDEN_FILE, "--seeds", "1-3", "--turns", "300",
                                       "--every", "10", "--png-every", "100", "--plot", "--checkpoint-every", "100",
                                       "--jobs", "3", "--out", out.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

// Equal sizes, and every name of the first folder found in the second, together mean the same set
// of names. A failed ASSERT here leaves only this helper, not the test that called it.
void expectSameFolder(const fs::path& a, const fs::path& b)
{
    std::map<std::string, std::string> first = folderFiles(a);
    std::map<std::string, std::string> second = folderFiles(b);
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        ASSERT_EQ(second.count(name), 1u) << name;
        // The summary holds run times, which differ from one sweep to the next, so its seconds are
        // left out of the comparison.
        if (name == "summary.csv")
            EXPECT_EQ(withoutSeconds(bytes), withoutSeconds(second.at(name)));
        else
            EXPECT_TRUE(bytes == second.at(name)) << name;
    }
}

// 250 is not a multiple of 100, so the last state comes from the run's end and not from the
// interval. Generation 0 is a multiple too, but gets no state.
TEST(StateFiles, ARunWritesAStateAtEveryMultipleAndAtItsEnd)
{
    fs::path out = freshFolder("out");
    ASSERT_EQ(runLab({"run", GARDEN_FILE, "--turns", "250", "--checkpoint-every", "100", "--out", out.string()}).status, 0);
    for (const char* name : {"garden-g100.state", "garden-g200.state", "garden-g250.state"})
        EXPECT_TRUE(fs::exists(out / name)) << name;
    EXPECT_FALSE(fs::exists(out / "garden-g0.state"));
}

// An interrupted sweep: its folder as a stop would leave it, then --continue.
TEST(Continue, AStoppedSweepContinuedEqualsTheUninterruptedSweep)
{
    // The reference sweep also supplies the files of the stopped one, so whatever the two folders
    // share at the start is the same byte for byte.
    fs::path whole = freshFolder("whole");
    ASSERT_EQ(runLab(sweep(whole)).status, 0);
    fs::path stopped = freshFolder("stopped");
    // default-s1 finished; default-s2 was at its second state, garden-s3 at
    // its first; the other runs had not started
    std::vector<std::string> kept = {"command.txt",         "default-s1.csv",      "default-s1-final.png",
                                     "default-s1.svg",      "default-s1-g100.png", "default-s1-g200.png",
                                     "default-s1-g300.png", "default-s1-g100.state", "default-s1-g200.state",
                                     "default-s1-g300.state", "default-s2-g100.png", "default-s2-g200.png",
                                     "default-s2-g100.state", "default-s2-g200.state", "garden-s3-g100.png",
                                     "garden-s3-g100.state"};
    for (const std::string& name : kept)
        fs::copy_file(whole / name, stopped / name);
    // The same command with --continue added. Neither summary.csv nor any file of the runs not yet
    // started is in the folder, so the continued sweep has to make them all.
    LabExit exit = runLab(sweep(stopped, {"--continue"}));
    ASSERT_EQ(exit.status, 0) << exit.errors;
    expectSameFolder(whole, stopped);
}

TEST(Continue, AFolderOfAnotherCommandIsStillRefused)
{
    fs::path out = freshFolder("out");
    ASSERT_EQ(runLab(sweep(out)).status, 0);
    std::vector<std::string> other = sweep(out, {"--continue"});
    // Counting from "run" at 0, the two files are 1 and 2, --seeds and its value 3 and 4, --turns
    // 5 and its value 6.
    other[6] = "301"; // --turns
    LabExit exit = runLab(other);
    EXPECT_EQ(exit.status, 2);
    // The message has to name the option that differs, not just refuse the folder.
    EXPECT_NE(exit.errors.find("--turns"), std::string::npos) << exit.errors;
}

// A finished sweep, copied into a fresh folder for each case to damage.
struct Finished : testing::Test {
    fs::path whole;
    // Every test of this fixture pays for a full sweep of its own. If the sweep fails, the ASSERT
    // keeps the test's body from running.
    void SetUp() override
    {
        whole = freshFolder("whole");
        ASSERT_EQ(runLab(sweep(whole)).status, 0);
    }
    // Copies the files of the top level only. Cases damage a copy, so that whole stays the
    // reference they are compared with.
    fs::path copyOfWhole(const std::string& name) const
    {
        fs::path copy = freshFolder(name);
        for (const fs::directory_entry& entry : fs::directory_iterator(whole))
            fs::copy_file(entry.path(), copy / entry.path().filename());
        return copy;
    }
};

// A run lacking any one of its files is not finished: it is made again from
// its newest state that no missing file comes before, or afresh.
TEST_F(Finished, ARunMissingAFileIsMadeAgainOnContinue)
{
    // Each of the six runs loses one file here, a different one each time: a final picture, a
    // plot, the pictures of generations 100 and 200, an early state and the last state.
    for (const char* name : {"default-s1-final.png", "garden-s2.svg", "default-s3-g200.png", "garden-s1-g300.state",
                             "default-s2-g100.state", "garden-s3-g100.png"}) {
        fs::path out = copyOfWhole(std::string("missing-") + name);
        fs::remove(out / name);
        LabExit exit = runLab(sweep(out, {"--continue"}));
        ASSERT_EQ(exit.status, 0) << name << ": " << exit.errors;
        // Compares the whole folder, so the other five runs must also come out unchanged.
        expectSameFolder(whole, out);
    }
}

// Files a killed genota-lab left under their temporary names go at the next
// --continue or --force; any other file stays as it was.
TEST_F(Finished, ContinueAndForceRemoveTheTemporariesALabLeftAndNothingElse)
{
    // The shape to be removed is a dot, the name of a lab output, a dot, two numbers joined by a
    // hyphen, and ".part". The file of big-s3 goes too, although this sweep has no such run.
    const char* left[] = {".default-s1.csv.12070-51.part", ".big-s3.csv.12070-51.part", ".garden-s2-g200.state.7-0.part",
                          ".default-s3-g100.png.31-2.part", ".garden-final.png.8-9.part", ".command.txt.5-1.part",
                          ".summary.csv.44-3.part", ".table.csv.44-4.part", ".summary.svg.44-5.part"};
    // Each name breaks the shape in one place: a name that is no lab output, no pair of numbers,
    // no leading dot, something after ".part", a letter for a number, a missing second or first
    // number, an empty name, and a generation that is not a number.
    const char* others[] = {".notes.txt.12-3.part", ".default-s1.csv.part", "default-s1.csv.12-3.part",
                            ".default-s1.csv.12-3.part.keep", ".default-s1.csv.x-3.part", ".default-s1.csv.12-.part",
                            ".default-s1.csv.-3.part", "..12-3.part", ".default-s1-gx.state.1-2.part"};
    for (const char* option : {"--continue", "--force"}) {
        fs::path out = copyOfWhole(std::string("left") + option);
        for (const char* name : left)
            writeBytes(out / name, "half a file");
        // Each file holds its own name, so reading it back shows that it was neither removed nor
        // written anew.
        for (const char* name : others)
            writeBytes(out / name, name);
        // A directory under a temporary's name has to stay, as only files are to be removed.
        fs::create_directory(out / ".default-s2.csv.1-1.part");
        LabExit exit = runLab(sweep(out, {option}));
        ASSERT_EQ(exit.status, 0) << option << ": " << exit.errors;
        for (const char* name : left)
            EXPECT_FALSE(fs::exists(out / name)) << option << " " << name;
        for (const char* name : others)
            EXPECT_EQ(readBytes(out / name), name) << option;
        EXPECT_TRUE(fs::is_directory(out / ".default-s2.csv.1-1.part")) << option;
    }
}

// A damaged newest state: --continue says so in one line, goes on from the
// run's newest good state or afresh, and ends as the uninterrupted sweep.
TEST_F(Finished, ADamagedStateFallsBackToTheNewestGoodOne)
{
    std::string good = readBytes(whole / "default-s2-g200.state");
    std::string flipped = good;
    // Flips a single bit in the middle. The length stays the same, so the size alone cannot give
    // the damage away.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
    struct Case {
        const char* name;
        const char* file; // the run's newest state, damaged
        std::string bytes;
        const char* says;
        const char* from; // the state it goes on from, empty for afresh
    };
    // The two "other" cases hold undamaged states under a wrong name, one of another seed and one
    // of another generation, so they have to be refused for what they are and not by the checksum.
    // In the last case garden-s3 has no earlier state to fall back to, and starts afresh.
    const Case cases[] = {
        {"cut", "default-s2-g200.state", good.substr(0, good.size() - 100), "the checksum does not match",
         "default-s2-g100.state"},
        {"flipped", "default-s2-g200.state", flipped, "the checksum does not match", "default-s2-g100.state"},
        {"empty", "default-s2-g200.state", "", "not a GENOTA state file", "default-s2-g100.state"},
        {"other-run", "default-s2-g200.state", readBytes(whole / "default-s3-g200.state"), "the state of another run",
         "default-s2-g100.state"},
        {"other-generation", "default-s2-g200.state", readBytes(whole / "default-s2-g100.state"),
         "the state of another run", "default-s2-g100.state"},
        {"only-state", "garden-s3-g100.state", "", "not a GENOTA state file", ""},
    };
    for (const Case& c : cases) {
        fs::path out = freshFolder(std::string("damaged-") + c.name);
        // the folder of a sweep stopped while default-s2 and garden-s3 ran
        for (const char* name : {"command.txt", "default-s1.csv", "default-s1-final.png", "default-s1.svg",
                                 "default-s1-g100.png", "default-s1-g200.png", "default-s1-g300.png",
                                 "default-s1-g100.state", "default-s1-g200.state", "default-s1-g300.state",
                                 "default-s2-g100.png", "default-s2-g200.png", "default-s2-g100.state",
                                 "default-s2-g200.state", "garden-s3-g100.png", "garden-s3-g100.state"})
            fs::copy_file(whole / name, out / name);
        writeBytes(out / c.file, c.bytes);
        LabExit exit = runLab(sweep(out, {"--continue"}));
        ASSERT_EQ(exit.status, 0) << c.name << ": " << exit.errors;
        // The run's name is all before the first "-g": "default-s2-g200.state" gives "default-s2".
        std::string run = std::string(c.file).substr(0, std::string(c.file).find("-g"));
        std::string then = *c.from == 0 ? "it starts afresh" : "it goes on from " + (out / c.from).string();
        std::string says = "genota-lab: " + run + ": " + (out / c.file).string() + ": " + c.says;
        std::string ends = "; " + then + "\n";
        // The message is checked at its start and its end, so wording between the two may change
        // without breaking the test.
        EXPECT_EQ(exit.errors.rfind(says, 0), 0u) << exit.errors;
        ASSERT_GE(exit.errors.size(), ends.size());
        EXPECT_EQ(exit.errors.substr(exit.errors.size() - ends.size()), ends) << exit.errors;
        // The first newline being the last character means exactly one line, and so no complaint
        // about any other run.
        EXPECT_EQ(exit.errors.find('\n'), exit.errors.size() - 1) << "one line";
        expectSameFolder(whole, out);
    }
}

// One finished run of 400 turns, with a row every 20 and states at 200 and 400. The tests go on
// from the state at 200 and use the rest of the run as the reference.
struct Resumed : testing::Test {
    fs::path first;
    void SetUp() override
    {
        first = freshFolder("first");
        ASSERT_EQ(runLab({"run", GARDEN_FILE, "--turns", "400", "--every", "20", "--checkpoint-every", "200", "--out",
                          first.string()})
                      .status,
                  0);
    }
    std::string state() const { return (first / "garden-g200.state").string(); }
};

TEST_F(Resumed, ItsFilesAreNamedByTheRunAndItsRowsAreTheRunsFromTheState)
{
    fs::path out = freshFolder("out");
    // --turns counts from the state, so 200 more turns end at generation 400, where the first run
    // ended.
    LabExit exit = runLab({"resume", state(), "--turns", "200", "--every", "20", "--out", out.string()});
    ASSERT_EQ(exit.status, 0) << exit.errors;
    std::vector<std::string> rows = textLines(readBytes(out / "garden.csv"));
    std::vector<std::string> whole = textLines(readBytes(first / "garden.csv"));
    ASSERT_EQ(whole.size(), 22u);
    std::vector<std::string> expected{whole[0]};
    expected.insert(expected.end(), whole.begin() + 11, whole.end());
    EXPECT_EQ(rows, expected) << "the header, then generation 200 on";
    EXPECT_EQ(readBytes(out / "garden-final.png"), readBytes(first / "garden-final.png"));
    std::vector<std::string> summary = textLines(readBytes(out / "summary.csv"));
    ASSERT_EQ(summary.size(), 2u);
    // The command names only the state, yet the summary gives the settings file, and as the end
    // generation 400, not the 200 turns added.
    EXPECT_EQ(summary[1].rfind(GARDEN_FILE + ",33,400,limit,", 0), 0u) << summary[1];
}

TEST_F(Resumed, ABranchRunsWithItsChangeAndRecordsIt)
{
    fs::path plain = freshFolder("plain");
    fs::path branch = freshFolder("branch");
    // The same resume without changes, to show that the rows below differ because of the --set
    // options.
    ASSERT_EQ(runLab({"resume", state(), "--turns", "200", "--out", plain.string()}).status, 0);
    LabExit exit = runLab({"resume", state(), "--turns", "200", "--set", "garden=0", "--set", "bactenergy=60",
                           "--checkpoint-every", "200", "--out", branch.string()});
    ASSERT_EQ(exit.status, 0) << exit.errors;
    EXPECT_NE(readBytes(branch / "garden.csv"), readBytes(plain / "garden.csv"));
    std::vector<std::string> summary = textLines(readBytes(branch / "summary.csv"));
    ASSERT_EQ(summary.size(), 2u);
    // The changes follow the file's name in the order they were given, which tells a branch from
    // the plain run in a summary.
    EXPECT_EQ(summary[1].rfind(GARDEN_FILE + " garden=0 bactenergy=60,33,400,", 0), 0u) << summary[1];
    LabExit shown = runLab({"inspect", (branch / "garden-g400.state").string()});
    ASSERT_EQ(shown.status, 0) << shown.errors;
    // what inspect prints is on standard output; the header is the file's own
    std::string header = readBytes(branch / "garden-g400.state");
    // The newlines on both sides make each of these match a whole line, so a longer key or value
    // cannot pass for it.
    EXPECT_NE(header.find("\nchanges: garden=0 bactenergy=60\n"), std::string::npos);
    EXPECT_NE(header.find("\ngarden: 0\n"), std::string::npos);
    EXPECT_NE(header.find("\nbactenergy: 60\n"), std::string::npos);
    EXPECT_NE(header.find("\ngeneration: 400\n"), std::string::npos);
}

TEST_F(Resumed, AKeyReadOnlyAtSeedingIsRefusedInOneLine)
{
    // The folder "never" is not made beforehand, so its absence at the end shows that the refusal
    // comes before any output folder is created.
    fs::path out = freshFolder("out") / "never";
    for (const char* key : {"noofbugs", "range", "ininumber", "seed", "initialenergy", "startsize"}) {
        LabExit exit = runLab({"resume", state(), "--turns", "10", "--set", std::string(key) + "=5", "--out", out.string()});
        EXPECT_EQ(exit.status, 2) << key;
        EXPECT_EQ(exit.errors, "genota-lab: --set " + std::string(key) + ": the key is read only when a world is seeded\n");
    }
    EXPECT_FALSE(fs::exists(out));
}

// Both resume and inspect have to refuse each damaged file with the same message, the file's path
// first.
TEST_F(Resumed, ABadStateIsRefusedInOneLineAndNothingIsWritten)
{
    fs::path bad = freshFolder("bad");
    std::string bytes = readBytes(state());
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    std::string flipped = bytes;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
    const Case cases[] = {
        {"cut.state", bytes.substr(0, bytes.size() - 100), "the checksum does not match"},
        {"flipped.state", flipped, "the checksum does not match"},
        {"empty.state", "", "not a GENOTA state file"},
    };
    fs::path out = bad / "out";
    for (const Case& c : cases) {
        writeBytes(bad / c.name, c.bytes);
        std::string path = (bad / c.name).string();
        // The resume command puts a good state before the bad one. As nothing may be written, one
        // bad state has to stop the whole command before the good one starts to run.
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"resume", state(), path, "--turns", "10", "--out", out.string()},
              std::vector<std::string>{"inspect", path}}) {
            LabExit exit = runLab(command);
            EXPECT_EQ(exit.status, 2) << c.name;
            EXPECT_EQ(exit.errors.rfind("genota-lab: " + path + ": " + c.says, 0), 0u) << exit.errors;
            EXPECT_EQ(exit.errors.find('\n'), exit.errors.size() - 1) << "one line";
        }
    }
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(Resumed, InspectPrintsTheHeaderAndTheMeans)
{
    fs::path out = freshFolder("out");
    std::string printed = (out / "printed.txt").string();
    // Goes through the shell to send standard output to a file. The single quotes keep paths with
    // spaces in one piece.
    int status = std::system(("'" LAB_PROGRAM "' inspect '" + state() + "' > '" + printed + "'").c_str());
    ASSERT_EQ(status, 0);
    std::vector<std::string> lines = textLines(readBytes(printed));
    // the magic line, six fields, "settings:" and its 21 entries, rows, data
    // and the seven means
    ASSERT_EQ(lines.size(), 1u + 6 + 1 + 21 + 2 + 7);
    EXPECT_EQ(lines[0], "GENOTA-STATE 1");
    EXPECT_EQ(lines[1], "run: garden");
    EXPECT_EQ(lines[3], "generation: 200");
    std::string csvRow = textLines(readBytes(first / "garden.csv"))[11]; // generation 200
    std::vector<std::string> fields;
    // Splits the row at its commas. The last field has no comma after it: next becomes npos, the
    // rest of the row is taken, and the loop ends before the wrapped position is used.
    for (std::size_t at = 0, next = 0; next != std::string::npos; at = next + 1) {
        next = csvRow.find(',', at);
        fields.push_back(csvRow.substr(at, next == std::string::npos ? std::string::npos : next - at));
    }
    // The means are the last seven lines, six genes and then the size. They match columns 2 to 7
    // and column 8 of the CSV row, and are compared as text, so inspect has to print its numbers
    // just as the CSV does.
    std::size_t means = lines.size() - 7;
    for (int gene = 0; gene < 6; ++gene)
        EXPECT_EQ(lines[means + gene], "gene" + std::to_string(gene) + " mean: " + fields[2 + gene]);
    EXPECT_EQ(lines.back(), "size mean: " + fields[8]);
}

} // namespace
