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
#include "support/edge_settings.h"
#include "screen/display_surface.h"
#include "world/world.h"

namespace {

constexpr std::int32_t TURNS = 200;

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

INSTANTIATE_TEST_SUITE_P(EveryKey, EdgeSettingsRun, testing::ValuesIn(everyKeyAndValue()), edgeCaseName);
