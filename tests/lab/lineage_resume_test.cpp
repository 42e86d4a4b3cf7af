/*
 * Drives the genota-lab program on the garden example and checks that lineage output does not
 * depend on a stop at generation 1000. Each step leaves its files in a folder of its own,
 * folderFiles reads them into a map from name to contents, and a later run starts from a state
 * copied or named out of an earlier folder. The tests for older and mismatched states take their
 * expected text from the library called in-process, or from the run's own CSV files. Within a test
 * the order matters, because later runs read what earlier ones wrote.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lab/state_files.h"
#include "lab_process.h"
#include "state/run_record.h"
#include "world/world.h"

// A lineage run that stops and goes on, with resume or --continue, against
// the run that went through.
namespace {

namespace fs = std::filesystem;

const std::string GARDEN = std::string(EXAMPLES_DIR) + "/garden.gnt";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a CSV from the first of generation `from` on, header kept.
std::string rowsFrom(const std::string& csv, int from)
{
    // With no newline at all, npos + 1 wraps to 0 and the header is empty.
    const std::string header = csv.substr(0, csv.find('\n') + 1);
    // The newline in front and the comma behind make this match a whole first field: for 1000 it
    // finds "\n1000," but not a 1000 further along a row. A row of exactly that generation must
    // exist, or only the header comes back.
    const std::size_t at = csv.find("\n" + std::to_string(from) + ",");
    return at == std::string::npos ? header : header + csv.substr(at + 1);
}

// With 3000 turns and a state every 1000, a run leaves states at 1000, 2000 and 3000. Callers may
// append options, since the result is a plain argument list.
std::vector<std::string> lineageRun(const std::string& mode, const fs::path& out, const char* every = "100")
{
    return {"run", GARDEN, "--turns", "3000", "--every", every, "--checkpoint-every", "1000", "--lineage", mode,
            "--out", out.string()};
}

// The parameter is the value given to --lineage. It also goes into the folder names, so the two
// modes do not share a folder.
class LineageResume : public testing::TestWithParam<const char*> {};

TEST_P(LineageResume, GoesOnAsTheRunThatNeverStopped)
{
    const std::string mode = GetParam();
    // rows every 300 turns, so that the state of 1000 falls between two rows;
    // the pictures too, whose clades the states carry
    const fs::path stopped = freshFolder("lineage-stopped-" + mode);
    std::vector<std::string> plotted = lineageRun(mode, stopped, "300");
    plotted.push_back("--plot");
    LabExit exit = runLab(plotted);
    ASSERT_EQ(exit.status, 0) << exit.errors;
    std::map<std::string, std::string> unstopped = folderFiles(stopped);
    // Fifteen characters take in the newline, so the version number is compared whole.
    ASSERT_EQ(unstopped["garden-g1000.state"].substr(0, 15), "GENOTA-STATE 2\n");

    // stopped after its first state: the folder holds that state and the record
    const fs::path continued = freshFolder("lineage-continued-" + mode);
    // No CSV or picture is copied, so the files compared below were written by the continued run
    // itself, rows before generation 1000 included.
    for (const char* name : {"garden-g1000.state", "command.txt"})
        fs::copy_file(stopped / name, continued / name);
    std::vector<std::string> again = lineageRun(mode, continued, "300");
    again.push_back("--plot");
    again.push_back("--continue");
    exit = runLab(again);
    ASSERT_EQ(exit.status, 0) << exit.errors;
    std::map<std::string, std::string> goneOn = folderFiles(continued);
    for (const char* name : {"garden.csv", "garden-phylogeny.csv", "garden-lineage.csv", "garden-genes.csv",
                             "garden-g2000.state", "garden-g3000.state", "garden-final.png", "garden-muller.svg",
                             "garden-genes.svg", "garden.svg"}) {
        // A missing file reads as an empty string through the map's operator[], so two missing
        // files would compare equal without this check.
        EXPECT_NE(unstopped[name].size(), 0u) << name;
        // A plain comparison keeps whole states and pictures out of the failure message.
        EXPECT_TRUE(goneOn[name] == unstopped[name]) << name;
    }

    // Rows come every 100 turns here, so generation 1000 has a row of its own for rowsFrom to
    // find.
    const fs::path whole = freshFolder("lineage-whole-" + mode);
    exit = runLab(lineageRun(mode, whole));
    ASSERT_EQ(exit.status, 0) << exit.errors;
    std::map<std::string, std::string> through = folderFiles(whole);

    // resumed into a folder of its own: the same tree, and rows from the state's generation on
    const fs::path resumed = freshFolder("lineage-resumed-" + mode);
    // For resume, --turns counts from the state: 1000 + 2000 ends at generation 3000, where the
    // last state is expected.
    exit = runLab({"resume", (whole / "garden-g1000.state").string(), "--turns", "2000", "--every", "100",
                   "--checkpoint-every", "1000", "--lineage", mode, "--out", resumed.string()});
    ASSERT_EQ(exit.status, 0) << exit.errors;
    EXPECT_EQ(exit.errors, "");
    std::map<std::string, std::string> fromState = folderFiles(resumed);
    // The tree is compared whole, while the row files below are cut: the resumed run writes the
    // ancestry from before the state too, but no rows from before it.
    EXPECT_EQ(fromState["garden-phylogeny.csv"], through["garden-phylogeny.csv"]);
    for (const char* name : {"garden.csv", "garden-lineage.csv", "garden-genes.csv"})
        EXPECT_EQ(fromState[name], rowsFrom(through[name], 1000)) << name;
    EXPECT_TRUE(fromState["garden-g3000.state"] != "");
}

// The mode becomes the end of the test's name, so a new value must be made of characters
// GoogleTest allows there and must differ from the others.
INSTANTIATE_TEST_SUITE_P(Modes, LineageResume, testing::Values("extant", "all"),
                         [](const testing::TestParamInfo<const char*>& mode) { return std::string(mode.param); });

// A state of the first version, written by a run without lineage, starts a
// tree with its bugs as founders, as the core's run does from it.
TEST(LineageResumeOld, AStateWithoutATreeStartsOneAndSaysSo)
{
    const fs::path plain = freshFolder("lineage-old-plain");
    LabExit exit = runLab({"run", GARDEN, "--turns", "1000", "--checkpoint-every", "1000", "--out", plain.string()});
    ASSERT_EQ(exit.status, 0) << exit.errors;
    const fs::path state = plain / "garden-g1000.state";
    // These same bytes are loaded in-process below, so the program and the library start from one
    // state.
    const std::string bytes = fileBytes(state);
    ASSERT_EQ(bytes.substr(0, 15), "GENOTA-STATE 1\n");

    const fs::path resumed = freshFolder("lineage-old-resumed");
    exit = runLab({"resume", state.string(), "--turns", "1500", "--every", "100", "--lineage", "extant", "--out",
                   resumed.string()});
    ASSERT_EQ(exit.status, 0) << exit.errors;
    RunRecord run;
    ASSERT_TRUE(loadRun(run, bytes, 100)) << run.error;
    // Built before stepRun, while the population is still that of generation 1000.
    const std::string warning = "genota-lab: " + state.string() + ": the state carries no lineage; its "
                                + std::to_string(run.world->population) + " bugs become founders at generation 1000\n";
    EXPECT_EQ(exit.errors, warning);
    // The lineage has to start before the first step, as its founders are the bugs alive at the
    // state. Stepping 1500 turns then matches the program's --turns 1500.
    startRunLineage(run, false);
    stepRun(run, 1500);
    std::map<std::string, std::string> files = folderFiles(resumed);
    EXPECT_EQ(files["garden-phylogeny.csv"], runPhylogenyCsvBytes(run));
    EXPECT_EQ(files["garden-lineage.csv"], runLineageCsvBytes(run));
    EXPECT_EQ(files["garden-genes.csv"], runGeneCountsCsvBytes(run));
}

TEST(LineageResumeOld, AStateOfTheOtherModeIsRefusedInOneLineAndInspectShowsTheTree)
{
    const fs::path whole = freshFolder("lineage-modes");
    LabExit exit = runLab(lineageRun("extant", whole));
    ASSERT_EQ(exit.status, 0) << exit.errors;
    const fs::path state = whole / "garden-g3000.state";
    const fs::path out = freshFolder("lineage-modes-out");
    exit = runLab({"resume", state.string(), "--turns", "10", "--lineage", "all", "--out", out.string()});
    EXPECT_EQ(exit.status, 2);
    EXPECT_EQ(exit.errors, "genota-lab: " + state.string()
                               + ": --lineage all: the state keeps only the living and their ancestors\n");
    // The refusal comes before anything is written, so the folder is as empty as freshFolder left
    // it.
    EXPECT_TRUE(fs::is_empty(out));

    // the run's last lineage row and its tree are the state's
    const std::string last = textLines(fileBytes(whole / "garden-lineage.csv")).back();
    ASSERT_EQ(last.rfind("3000,", 0), 0u) << last;
    // Despite its name this is the position of the comma after the count of founder lines; 5 is
    // the length of "3000,". In a row "3000,1,2512,40" it is 6, the count is "1" and the field up
    // to the last comma is "2512". In "3000,2,,40" that field is empty, which means no common
    // ancestor.
    const std::size_t lines = last.find(',', 5);
    const std::string common = last.substr(lines + 1, last.rfind(',') - lines - 1);
    // One line is the header; the others are one organism each.
    const std::size_t organisms = textLines(fileBytes(whole / "garden-phylogeny.csv")).size() - 1;
    std::string printed;
    // If the pipe cannot be opened, printed stays empty and the check for the size line fails.
    if (std::FILE* pipe = popen((std::string(LAB_PROGRAM) + " inspect '" + state.string() + "'").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            printed.append(buffer, got);
        EXPECT_EQ(pclose(pipe), 0);
    }
    const std::string shown = "founder lines: " + last.substr(5, lines - 5) + "\nlast common ancestor: "
                              + (common.empty() ? "none, more than one founder line lives" : "of generation " + common)
                              + "\ntree: " + std::to_string(organisms)
                              + " organisms kept (the living and their ancestors)\n";
    EXPECT_NE(printed.find("\nsize mean: "), std::string::npos) << printed;
    // Only the end of the output is compared. The min keeps the start at 0 when the output is
    // shorter than the expected text, where the subtraction would otherwise wrap.
    EXPECT_EQ(printed.substr(printed.size() - std::min(printed.size(), shown.size())), shown);
}

} // namespace
