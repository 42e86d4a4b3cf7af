// Every key of a settings file at the values most likely to break arithmetic
// or indexing: each file runs 200 turns the way the lab runs it. A crash, an
// access outside an array (the sanitizer build checks the bounds of every
// fixed array) or a broken invariant of the store fails.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/settings.h"
#include "entries.h"
#include "screen/display_surface.h"
#include "world/world.h"

namespace {

constexpr std::int16_t EDGE_VALUES[] = {-32768, -1, 0, 1, 2, 13, 16, 32767};
constexpr std::int32_t TURNS = 200;

struct EdgeCase {
    int slot;
    std::int16_t value;
};

std::vector<EdgeCase> everyKeyAndValue()
{
    std::vector<EdgeCase> cases;
    for (int slot = 0; slot < settingCount; ++slot)
        for (std::int16_t value : EDGE_VALUES)
            cases.push_back({slot, value});
    return cases;
}

// A key that is asked only when another one is on gets that one switched on,
// or the file would not reach the run at all.
std::string settingsFileFor(const EdgeCase& edge)
{
    std::string file;
    switch (edge.slot) {
    case SLOT_GARDENXSZ:
    case SLOT_GARDENYSZ: file += "garden: 1\n"; break;
    case SLOT_MAXSIZE: file += "changesize: 1\n"; break;
    case SLOT_NEWENERGY: file += "newenergytype: 1\n"; break;
    case SLOT_PERCENTENERGY: file += "newenergytype: 2\n"; break;
    default: break;
    }
    file += std::string(settingKeys[edge.slot]) + ": " + std::to_string(edge.value) + "\n";
    return file;
}

bool storeIsSound(const World& world, std::string& fault)
{
    const BugStore& bugs = world.bugs;
    for (int i = 1; i <= world.population; ++i) {
        if (bugs.heading[i] < 0 || bugs.heading[i] > 5)
            fault = "bug " + std::to_string(i) + " has heading " + std::to_string(bugs.heading[i]);
        else if (bugs.size[i] < 1)
            fault = "bug " + std::to_string(i) + " has size " + std::to_string(bugs.size[i]);
        else if (bugs.x[i] < 0 || bugs.x[i] > 628 || bugs.y[i] < 0 || bugs.y[i] > 330)
            fault = "bug " + std::to_string(i) + " stands off the field";
        if (!fault.empty())
            return false;
    }
    // the last slot is never used, so anything there came from a stray write
    const int last = BUG_CAPACITY - 1;
    bool untouched = bugs.size[last] == 0 && bugs.energy[last] == 0 && bugs.x[last] == 0 && bugs.y[last] == 0
                     && bugs.heading[last] == 0 && bugs.age[last] == 0;
    for (int k = 0; k < GENE_COUNT; ++k)
        untouched = untouched && bugs.genes[last][k] == 0;
    if (!untouched)
        fault = "the unused last slot of the store was written";
    return untouched;
}

bool surfaceIsSound(const DisplaySurface& surface)
{
    for (const auto& page : surface.pixels)
        for (const auto& row : page)
            for (std::uint8_t pixel : row)
                if (pixel >= COLOUR_COUNT)
                    return false;
    return true;
}

std::string caseName(const testing::TestParamInfo<EdgeCase>& info)
{
    std::string value = info.param.value < 0 ? "minus" + std::to_string(-int{info.param.value})
                                             : std::to_string(info.param.value);
    return std::string(settingKeys[info.param.slot]) + "_" + value;
}

} // namespace

class EdgeSettingsRun : public testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeSettingsRun, RunsTwoHundredTurnsWithinTheStore)
{
    auto world = std::make_unique<World>();
    RunOutcome outcome = runSettingsBytes(*world, settingsFileFor(GetParam()), TURNS, 0);
    ASSERT_TRUE(outcome.started);
    EXPECT_LE(outcome.turns, TURNS);
    EXPECT_EQ(outcome.turns, world->generation);
    EXPECT_TRUE(world->population == 0 || outcome.turns == TURNS);
    std::string fault;
    EXPECT_TRUE(storeIsSound(*world, fault)) << fault;
    EXPECT_TRUE(surfaceIsSound(world->surface));
}

INSTANTIATE_TEST_SUITE_P(EveryKey, EdgeSettingsRun, testing::ValuesIn(everyKeyAndValue()), caseName);
