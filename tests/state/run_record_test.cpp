#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/settings.h"
#include "state/run_record.h"
#include "world/world.h"

namespace {

std::string repositoryFile(const std::string& relative)
{
    std::string here = __FILE__;
    std::ifstream in(here.substr(0, here.rfind("/tests/state/")) + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A garden run of its own, keeping a row every 50 turns.
struct RunTest : testing::Test {
    RunRecord run;

    void SetUp() override
    {
        std::int16_t table[SETTING_SLOTS];
        ASSERT_EQ(readSettingsBytes("examples/garden.gnt", repositoryFile("examples/garden.gnt"), table), "");
        startRun(run, "garden", "examples/garden.gnt", table, 50);
    }
};

// A state saved at a row's generation: one saved between rows carries the row
// of its own generation, as the lab's CSV of a run ending there does.
TEST_F(RunTest, ASavedRunGoesOnAsTheOneThatNeverStopped)
{
    stepRun(run, 100);
    RunRecord resumed;
    ASSERT_TRUE(loadRun(resumed, runStateBytes(run), 50)) << resumed.error;
    stepRun(run, 200);
    stepRun(resumed, 200);
    EXPECT_EQ(runStateBytes(resumed), runStateBytes(run));
    EXPECT_EQ(runCsvBytes(resumed), runCsvBytes(run));
}

TEST_F(RunTest, TheCsvHasTheRowsAtMultiplesAndTheRowOfNow)
{
    stepRun(run, 120);
    std::string csv = runCsvBytes(run);
    std::vector<std::int32_t> generations;
    for (std::size_t at = csv.find('\n'); at + 1 < csv.size(); at = csv.find('\n', at + 1))
        generations.push_back(std::stoi(csv.substr(at + 1)));
    EXPECT_EQ(generations, (std::vector<std::int32_t>{0, 50, 100, 120}));
    // closing the rows does not keep the row of now
    EXPECT_EQ(run.record.rows.size(), 3u);
}

TEST_F(RunTest, AStopTokenEndsAStepBetweenTurns)
{
    std::atomic<bool> stop{true};
    EXPECT_EQ(stepRun(run, 10, &stop), 0);
    stop = false;
    EXPECT_EQ(stepRun(run, 10, &stop), 10);
    EXPECT_EQ(run.world->generation, 10);
}

TEST_F(RunTest, ABranchTakesAllItsChangesAtOnceAndRefusesASeedOnlyKeyWhole)
{
    stepRun(run, 30);
    RunRecord refused;
    copyRun(refused, run);
    const std::array<SettingChange, 2> withSeed{{{SLOT_BACTENERGY, 20}, {SLOT_SEED, 3}}};
    EXPECT_FALSE(branchRun(refused, withSeed));
    EXPECT_EQ(refused.error, "seed: the key is read only when a world is seeded");
    EXPECT_EQ(runStateBytes(refused), runStateBytes(run)) << "nothing of a refused branch is taken";

    // switching the garden on and off again leaves its sizes as the world had
    // them, as one change of the whole table would
    RunRecord stepwise;
    copyRun(stepwise, run);
    const std::array<SettingChange, 3> changes{{{SLOT_GARDEN, 1}, {SLOT_GARDENXSZ, 300}, {SLOT_GARDEN, 0}}};
    ASSERT_TRUE(branchRun(stepwise, changes));
    EXPECT_EQ(stepwise.record.changes, "garden=1 gardenxsz=300 garden=0");
    EXPECT_EQ(stepwise.world->working.gardenxsz, run.world->working.gardenxsz);
    EXPECT_EQ(stepwise.world->working.garden, 0);
}

TEST_F(RunTest, ACopyIsARunOfItsOwn)
{
    RunRecord copy;
    copyRun(copy, run);
    stepRun(copy, 40);
    EXPECT_EQ(run.world->generation, 0);
    EXPECT_EQ(copy.world->generation, 40);
}

// Tracking only looks on; a copy tracks on its own, and a branch and a new
// world keep tracking, the new world's bugs its founders.
TEST_F(RunTest, LineageFollowsCopiesBranchesAndNewWorldsWithoutChangingTheRun)
{
    EXPECT_EQ(runPhylogenyCsvBytes(run) + runLineageCsvBytes(run) + runGeneCountsCsvBytes(run), "");
    RunRecord plain;
    copyRun(plain, run);
    startRunLineage(run, false);
    stepRun(run, 1020);
    stepRun(plain, 1020);
    EXPECT_EQ(runCsvBytes(run), runCsvBytes(plain));
    EXPECT_TRUE(encodeState(*run.world, run.record) == encodeState(*plain.world, plain.record));

    RunRecord copy;
    copyRun(copy, run);
    const SettingChange change{SLOT_PROBACT, 1};
    ASSERT_TRUE(branchRun(run, {&change, 1}));
    ASSERT_TRUE(branchRun(copy, {&change, 1}));
    const std::string before = runLineageCsvBytes(run);
    stepRun(run, 500);
    EXPECT_EQ(runLineageCsvBytes(copy), before);
    stepRun(copy, 500);
    EXPECT_EQ(runPhylogenyCsvBytes(copy), runPhylogenyCsvBytes(run));
    EXPECT_EQ(runLineageCsvBytes(copy), runLineageCsvBytes(run));
    EXPECT_EQ(runGeneCountsCsvBytes(copy), runGeneCountsCsvBytes(run));
    // rows at 0, 50, ..., 1000 and the row of now
    EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 1 + 21 + 1);
    const std::string tree = runPhylogenyCsvBytes(run);
    std::size_t founders = 0;
    for (std::size_t at = tree.find("[NONE]"); at != std::string::npos; at = tree.find("[NONE]", at + 1))
        ++founders;
    EXPECT_LT(founders + 1, static_cast<std::size_t>(std::count(tree.begin(), tree.end(), '\n'))) << "no split";

    std::int16_t table[SETTING_SLOTS];
    ASSERT_EQ(readSettingsBytes("examples/garden.gnt", repositoryFile("examples/garden.gnt"), table), "");
    startRun(run, "garden", "examples/garden.gnt", table, 50);
    EXPECT_EQ(runLineageCsvBytes(run), "generation,lineages,mrca_time,mean_depth\n0,16,,0.0000\n");
    stopRunLineage(run);
    EXPECT_EQ(runLineageCsvBytes(run), "");
}

TEST(RunLoad, BytesThatAreNoStateLeaveTheRunAsItWas)
{
    RunRecord run;
    std::int16_t table[SETTING_SLOTS];
    resetSettingsTable(table);
    startRun(run, "default", "default.gnt", table, 1);
    stepRun(run, 5);
    std::string before = runStateBytes(run);
    EXPECT_FALSE(loadRun(run, "GENOTA-STATE 1\nrun: x\n", 1));
    EXPECT_FALSE(run.error.empty());
    EXPECT_EQ(runStateBytes(run), before);
}

TEST(RunSettings, AnUnknownKeyIsRefusedWithTheFileNamed)
{
    std::int16_t table[SETTING_SLOTS];
    EXPECT_EQ(readSettingsBytes("my.gnt", "noofbugs: 20\r\nbogus: 1\r\n", table), "my.gnt: unknown key \"bogus\"");
    EXPECT_EQ(readSettingsBytes("my.gnt", "noofbugs: 20\r\n", table), "");
    EXPECT_EQ(table[SLOT_NOOFBUGS], 20);
}

TEST(RunName, IsTheFileNameWithoutFolderOrExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"examples/garden.gnt", "garden"}, {"garden", "garden"}, {"a/b.c/d", "d"},
        {".hidden", ".hidden"},            {"x.tar.gnt", "x.tar"},
    };
    for (const auto& [file, name] : cases)
        EXPECT_EQ(runNameOf(file), name) << file;
}

// The lab, Python and the charts name a run by its file as a path's stem does,
// so the one function must agree with it for every name a file can have.
TEST(RunName, IsThePathsStemForEveryShapeOfName)
{
    const char* names[] = {
        "garden.gnt", "examples/garden.gnt", "/abs/dir/x.gnt", "x.tar.gnt", "a..gnt", "..gnt", "...",
        ".", "..", "a/..", "a/.", ".hidden", "dir/.hidden.gnt", "dir/", "", "dir.d/file", "no dot",
        "trailing.", "a b.c d", "caf\xc3\xa9.gnt", "back\\slash.gnt",
    };
    for (const char* name : names)
        EXPECT_EQ(runNameOf(name), std::filesystem::path(name).stem().string()) << name;
}

} // namespace
