#include "support/repository_path.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "config/settings.h"
#include "config/settings_file.h"
#include "platform/text_file.h"
#include "reference_world.h"
#include "world/run.h"
#include "world/world.h"

// The world's turn, with its word loops, batched counts and tables, against
// a plain copy of the rule written one pixel at a time: both must leave the
// same page, the same bugs and the same generator after every stretch of turns.
namespace {

struct Case {
    const char* name;
    const char* file;        // from the repository root
    const char* changes;     // "key=value ..." over the file, or ""
    int mode;                // colour mode
    int turns;
};

// Worlds that starve, breed, fill the store, change sizes both ways, rest
// and redraw, and run the garden.
const Case CASES[] = {
    {"default", "examples/default.gnt", "", 0, 3000},
    {"garden", "examples/garden.gnt", "", 0, 1500},
    {"crowded", "examples/garden.gnt", "noofbugs=15000 initialenergy=1500 breedage=20 breedenergy=40", 0, 60},
    {"sizeStepsRedrawn", "bench/settings/sizechange-on.gnt", "breedage=30 breedenergy=30", 0, 300},
    {"sizeStepsResting", "bench/settings/sizechange-on.gnt", "redraw=1 breedage=30 breedenergy=30", 0, 300},
    {"sizeOutcomes", "examples/garden.gnt", "sizerndtype=2 newenergytype=0 percentenergy=40 breedage=40", 1, 600},
    {"bigSquares", "bench/settings/bugs1000-size8.gnt", "", 1, 200},
    {"smallRange", "examples/default.gnt", "range=2 noofbugs=300 bactenergy=200", 0, 400},
};

void PrintTo(const Case& run, std::ostream* out)
{
    *out << run.name;
}

void applyChanges(const std::string& changes, std::int16_t settingValues[])
{
    std::size_t at = 0;
    while (at < changes.size()) {
        std::size_t end = changes.find(' ', at);
        std::string change = changes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::size_t equals = change.find('=');
        std::string key = change.substr(0, equals);
        int slot = 0;
        while (slot < settingCount && key != settingKeys[slot])
            ++slot;
        ASSERT_LT(slot, settingCount) << key;
        settingValues[slot] = static_cast<std::int16_t>(std::stoi(change.substr(equals + 1)));
        at = end == std::string::npos ? changes.size() : end + 1;
    }
}

// Starts the real world as genota-lab does and the reference from the same table.
void startBoth(const Case& run, World& world, reference::ReferenceWorld& copy)
{
    std::int16_t settings[SETTING_SLOTS];
    resetSettingsTable(settings);
    TextFile* file = openTextFile(repositoryPath(run.file).c_str());
    ASSERT_NE(file, nullptr) << run.file;
    ASSERT_TRUE(readSettingsFile(file, settings).allKnown) << run.file;
    applyChanges(run.changes, settings);
    std::int16_t table[reference::KEY_COUNT];
    std::memcpy(table, settings, sizeof table);
    startWorld(world, settings);
    world.colourMode = static_cast<std::int16_t>(run.mode);
    reference::start(copy, table, run.mode);
}

// The first difference between the two worlds, or "" when there is none.
std::string difference(const World& world, const reference::ReferenceWorld& copy)
{
    const BugStore& bugs = world.bugs;
    const int population = world.population;
    if (population != copy.population)
        return "population " + std::to_string(population) + " against " + std::to_string(copy.population);
    if (world.randomState != copy.random)
        return "generator state";
    for (int i = 1; i <= population; ++i) {
        const reference::Bug& bug = copy.bugs[i];
        bool same = std::memcmp(bugs.genes[i], bug.genes, sizeof bug.genes) == 0 && bugs.size[i] == bug.size
                    && bugs.energy[i] == bug.energy && bugs.x[i] == bug.x && bugs.y[i] == bug.y
                    && bugs.heading[i] == bug.heading && bugs.age[i] == bug.age;
        if (!same)
            return "bug " + std::to_string(i);
    }
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (world.surface.pixels[0][y][x] != copy.page[y][x])
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

struct ReferenceCheck : ::testing::TestWithParam<Case> {};

TEST_P(ReferenceCheck, TheTurnDoesWhatTheRuleSays)
{
    const Case& run = GetParam();
    auto world = std::make_unique<World>();
    auto copy = std::make_unique<reference::ReferenceWorld>();
    startBoth(run, *world, *copy);
    ASSERT_EQ(difference(*world, *copy), "") << "after seeding";
    constexpr int STRETCH = 25;
    while (world->population > 0 && world->generation < run.turns) {
        for (int n = 0; n < STRETCH && world->population > 0; ++n) {
            runTurn(*world);
            reference::turn(*copy);
        }
        ASSERT_EQ(difference(*world, *copy), "") << "at generation " << world->generation;
    }
}

INSTANTIATE_TEST_SUITE_P(Worlds, ReferenceCheck, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

} // namespace
