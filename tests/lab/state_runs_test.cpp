// Runs that stop and go on: a run resumed from any of its states, or a sweep
// continued in its folder, leaves exactly what the uninterrupted run leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lab/experiment.h"
#include "lab/state_files.h"
#include "lab_process.h"
#include "support/edge_settings.h"
#include "world/world.h"

namespace fs = std::filesystem;

namespace {

const std::string REPOSITORY = fs::path(EXAMPLES_DIR).parent_path().string();

struct Start {
    std::string name; // a test name
    std::string file; // the settings file
    std::string text; // or its bytes, when there is no file
};

std::vector<Start> examplesAndBenchmarks()
{
    std::vector<Start> starts = {{"default", EXAMPLES_DIR "/default.gnt", ""},
                                 {"garden", EXAMPLES_DIR "/garden.gnt", ""}};
    for (const char* stem : {"bugs16-size1", "bugs16-size8", "bugs1000-size3", "bugs15998-size1", "bugs15998-size8",
                             "sizechange-on"}) {
        std::string name = stem;
        for (char& c : name)
            if (c == '-')
                c = '_';
        starts.push_back({name, REPOSITORY + "/bench/settings/" + stem + ".gnt", ""});
    }
    return starts;
}

std::vector<Start> robustnessMatrix()
{
    std::vector<Start> starts;
    for (const EdgeCase& edge : everyKeyAndValue()) {
        testing::TestParamInfo<EdgeCase> info(edge, 0);
        starts.push_back({edgeCaseName(info), "", settingsFileFor(edge)});
    }
    return starts;
}

RunRequest request(const fs::path& out, const std::string& file, std::int32_t turns, std::int32_t every)
{
    RunRequest run;
    run.settingsPath = file;
    run.outDir = out.string();
    run.outputStem = "run";
    run.turns = turns;
    run.every = every;
    return run;
}

// The CSV's rows from the row of a generation on, with its header.
std::string rowsFrom(const std::string& csv, std::int32_t generation)
{
    std::vector<std::string> lines = textLines(csv);
    std::string out = lines.at(0) + "\n";
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (std::stol(lines[i].substr(0, lines[i].find(','))) >= generation)
            out += lines[i] + "\n";
    return out;
}

class GoingOn : public testing::TestWithParam<Start> {};

// A run of T turns with a state every C turns and a row every K; the run
// resumed from its first state, and the run continued from it.
TEST_P(GoingOn, FromAStateEqualsTheUninterruptedRun)
{
    const Start& start = GetParam();
    constexpr std::int32_t TURNS = 120;
    constexpr std::int32_t EVERY = 10;
    constexpr std::int32_t STATE_EVERY = 40; // a multiple of EVERY: the state's own row is a row of the run
    fs::path whole = freshFolder("whole");
    fs::path resumed = freshFolder("resumed");
    fs::path continued = freshFolder("continued");
    std::string file = start.file;
    if (file.empty()) {
        file = (whole.parent_path() / "edge.gnt").string();
        writeBytes(file, start.text);
    }
    auto world = std::make_unique<World>();

    RunRequest uninterrupted = request(whole, file, TURNS, EVERY);
    uninterrupted.checkpointEvery = STATE_EVERY;
    uninterrupted.pngEvery = 60;
    RunResult all = runExperiment(*world, uninterrupted);
    ASSERT_EQ(all.end, RunEnd::finished) << all.error;
    std::string state = (whole / stateFileName("run", STATE_EVERY)).string();
    if (!fs::exists(state)) {
        ASSERT_LT(all.last.generation, STATE_EVERY) << "only a run that died early has no state at " << STATE_EVERY;
        return;
    }
    std::string wholeCsv = readBytes(whole / "run.csv");
    std::string wholePicture = readBytes(whole / "run-final.png");

    RunRequest resume = request(resumed, "", TURNS - STATE_EVERY, EVERY);
    resume.statePath = state;
    resume.turnsAfterState = true;
    RunResult after = runExperiment(*world, resume);
    ASSERT_EQ(after.end, RunEnd::finished) << after.error;
    EXPECT_EQ(readBytes(resumed / "run.csv"), rowsFrom(wholeCsv, STATE_EVERY));
    EXPECT_EQ(readBytes(resumed / "run-final.png"), wholePicture);

    // going on in its folder as the run left it at its state: every file the same
    fs::copy_file(state, continued / stateFileName("run", STATE_EVERY));
    RunRequest goOn = uninterrupted;
    goOn.outDir = continued.string();
    goOn.statePath = (continued / stateFileName("run", STATE_EVERY)).string();
    goOn.stateHistory = true;
    RunResult rest = runExperiment(*world, goOn);
    ASSERT_EQ(rest.end, RunEnd::finished) << rest.error;
    EXPECT_EQ(folderFiles(continued), folderFiles(whole));
}

INSTANTIATE_TEST_SUITE_P(ExamplesAndBenchmarks, GoingOn, testing::ValuesIn(examplesAndBenchmarks()),
                         [](const auto& param) { return param.param.name; });
INSTANTIATE_TEST_SUITE_P(RobustnessMatrix, GoingOn, testing::ValuesIn(robustnessMatrix()),
                         [](const auto& param) { return param.param.name; });

// A state where no row falls: the resumed CSV opens with the state's own
// row, and every later row is the uninterrupted run's.
TEST(GoingOnBetweenRows, TheResumedRowsAfterTheFirstAreTheRunsRows)
{
    fs::path whole = freshFolder("whole");
    fs::path resumed = freshFolder("resumed");
    auto world = std::make_unique<World>();
    RunRequest run = request(whole, EXAMPLES_DIR "/garden.gnt", 300, 7);
    run.checkpointEvery = 100;
    ASSERT_EQ(runExperiment(*world, run).end, RunEnd::finished);
    RunRequest resume = request(resumed, "", 200, 7);
    resume.statePath = (whole / "run-g100.state").string();
    resume.turnsAfterState = true;
    ASSERT_EQ(runExperiment(*world, resume).end, RunEnd::finished);
    std::vector<std::string> resumedLines = textLines(readBytes(resumed / "run.csv"));
    std::vector<std::string> wholeLines = textLines(rowsFrom(readBytes(whole / "run.csv"), 101));
    ASSERT_GE(resumedLines.size(), 2u);
    EXPECT_EQ(resumedLines[1].rfind("100,", 0), 0u) << resumedLines[1];
    resumedLines.erase(resumedLines.begin() + 1);
    EXPECT_EQ(resumedLines, wholeLines);
    EXPECT_EQ(readBytes(resumed / "run-final.png"), readBytes(whole / "run-final.png"));
    EXPECT_TRUE(fs::exists(whole / "run-g300.state")) << "and a state at the run's end";
}

} // namespace

namespace {

// A run whose end falls on a state but not on a row: the state at its end
// still holds the end's row, so going on from it writes that state again
// byte for byte. Ends by the turn limit, and by dying out.
TEST(GoingOnFromTheEnd, TheEndsStateHoldsTheEndsRow)
{
    fs::path folder = freshFolder("files");
    writeBytes(folder / "starve.gnt", "noofbugs: 1\r\nininumber: 1\r\nprobact: 1\r\ninitialenergy: 9\r\n");
    auto world = std::make_unique<World>();
    RunRequest probe = request(freshFolder("probe"), (folder / "starve.gnt").string(), 1000, 1);
    RunResult died = runExperiment(*world, probe);
    ASSERT_EQ(died.end, RunEnd::finished);
    ASSERT_EQ(died.last.population, 0);
    const std::int32_t extinction = died.last.generation;

    struct Case {
        const char* name;
        std::string file;
        std::int32_t turns;
        std::int32_t end; // the generation the run ends at
    } cases[] = {
        {"limit", EXAMPLES_DIR "/garden.gnt", 100, 100},
        {"extinction", (folder / "starve.gnt").string(), 1000, extinction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path whole = freshFolder(std::string("whole-") + c.name);
        fs::path continued = freshFolder(std::string("continued-") + c.name);
        RunRequest run = request(whole, c.file, c.turns, c.end + 1); // no row falls on the end but its own
        run.checkpointEvery = c.end;
        ASSERT_EQ(runExperiment(*world, run).end, RunEnd::finished);
        std::string end = stateFileName("run", c.end);
        ASSERT_TRUE(fs::exists(whole / end));
        fs::copy_file(whole / end, continued / end);
        RunRequest goOn = run;
        goOn.outDir = continued.string();
        goOn.statePath = (continued / end).string();
        goOn.stateHistory = true;
        ASSERT_EQ(runExperiment(*world, goOn).end, RunEnd::finished);
        EXPECT_EQ(folderFiles(continued), folderFiles(whole));
    }
}

} // namespace
