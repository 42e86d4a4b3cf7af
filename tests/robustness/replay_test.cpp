// Every seed input and every input a fuzz target once failed on goes through
// the same entry function again, so a fixed fault stays fixed in every build
// (in the sanitizer build a fault is a crash here).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_files.h"

#include "driver/session.h"
#include "config/settings.h"
#include "entries.h"
#include "world/working_values.h"
#include "world/world.h"

namespace fs = std::filesystem;

namespace {

// The seed corpus and the kept regressions of one target, in name order.
std::vector<fs::path> inputsOf(const std::string& target)
{
    std::vector<fs::path> inputs;
    for (const char* kind : {"corpus", "regressions"}) {
        fs::path folder = fs::path(FUZZ_FOLDER) / kind / target;
        if (!fs::is_directory(folder))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// As the fuzz target takes its bytes: a flag byte, then the settings file.
void runAsFuzzed(const std::string& bytes)
{
    RunFlags flags;
    std::string_view file = bytes;
    if (!file.empty()) {
        flags.generationDisplay = static_cast<std::int16_t>(bytes[0] & 1);
        flags.autoAverages = static_cast<std::int16_t>((bytes[0] >> 1) & 1);
        flags.colourMode = static_cast<std::int16_t>((bytes[0] >> 2) & 1);
        flags.autoAveragesUpTo = 500;
        file.remove_prefix(1);
    }
    auto world = std::make_unique<World>();
    runSettingsBytes(*world, file, 30, 60000, flags);
}

} // namespace

TEST(FuzzInputs, SettingsReaderTakesEverySeedAndRegression)
{
    std::vector<fs::path> inputs = inputsOf("settings_reader");
    EXPECT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        readSettingsBytes(readBytes(input));
    }
}

TEST(FuzzInputs, DialogueTakesEverySeedAndRegression)
{
    std::vector<fs::path> inputs = inputsOf("dialogue");
    EXPECT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        Session session;
        auto world = std::make_unique<World>();
        answerDialogue(readBytes(input), session, *world);
    }
}

TEST(FuzzInputs, RunTakesEverySeedAndRegression)
{
    std::vector<fs::path> inputs = inputsOf("settings_run");
    EXPECT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        runAsFuzzed(readBytes(input));
    }
}

TEST(FuzzInputs, StateReaderTakesEverySeedAndRegression)
{
    std::vector<fs::path> inputs = inputsOf("state_reader");
    EXPECT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        std::string bytes = readBytes(input);
        if (!bytes.empty())
            readStateBytes(std::string_view(bytes).substr(1), (bytes[0] & 1) != 0);
    }
}

// The dialogue entry must reach the questions it claims to ask: the seed that
// answers with defaults and then "@" sets the working values of a run.
TEST(FuzzInputs, TheDialogueEntryAsksAsTheProgramDoes)
{
    std::string input = "n0\n";
    for (int i = 0; i < 16; ++i)
        input += "\n";
    input += "nxn@\n";
    Session session;
    auto world = std::make_unique<World>();
    answerDialogue(input, session, *world);
    EXPECT_EQ(workingValue(*world, SLOT_NOOFBUGS), 0);
    EXPECT_EQ(workingValue(*world, SLOT_RANGE), 4);
    EXPECT_EQ(session.settingValues[SLOT_NOOFBUGS], 0);
}
