#include "support/repository_path.h"
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/settings_file.h"
#include "platform/text_file.h"
#include "world/measure.h"
#include "world/run.h"
#include "world/world.h"

// Worlds share nothing: several advanced on one thread, turn by turn in
// turn, come out byte for byte as each one run alone.
namespace {

struct Start {
    const char* file;
    std::int16_t seed;
    int mode; // colour mode, as the c key leaves it
};

// The open field twice, the garden in the age colours, a full store whose sizes change.
const Start STARTS[] = {
    {"examples/default.gnt", 5, 0},
    {"examples/garden.gnt", 33, 1},
    {"bench/settings/sizechange-on.gnt", 2, 0},
    {"examples/default.gnt", 1, 1},
};
constexpr int TURNS = 600;

void start(World& world, const Start& how)
{
    std::int16_t settings[SETTING_SLOTS];
    resetSettingsTable(settings);
    ASSERT_TRUE(readSettingsFile(openTextFile(repositoryPath(how.file).c_str()), settings).allKnown) << how.file;
    settings[SLOT_SEED] = how.seed;
    startWorld(world, settings);
    world.colourMode = static_cast<std::int16_t>(how.mode);
}

// One more turn and its row, while the world lives.
void advance(World& world, std::vector<RunRow>& rows)
{
    if (world.population == 0)
        return;
    runTurn(world);
    rows.push_back(measureWorld(world));
}

bool sameRows(const std::vector<RunRow>& a, const std::vector<RunRow>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

TEST(SeveralWorlds, InterleavedTurnByTurnEqualEachRunAlone)
{
    constexpr std::size_t COUNT = std::size(STARTS);
    std::vector<std::unique_ptr<World>> alone;
    std::vector<std::vector<RunRow>> aloneRows(COUNT);
    for (std::size_t n = 0; n < COUNT; ++n) {
        alone.push_back(std::make_unique<World>());
        start(*alone[n], STARTS[n]);
        for (int turn = 0; turn < TURNS; ++turn)
            advance(*alone[n], aloneRows[n]);
    }

    std::vector<std::unique_ptr<World>> together;
    std::vector<std::vector<RunRow>> togetherRows(COUNT);
    for (std::size_t n = 0; n < COUNT; ++n) {
        together.push_back(std::make_unique<World>());
        start(*together[n], STARTS[n]);
    }
    for (int turn = 0; turn < TURNS; ++turn)
        for (std::size_t n = 0; n < COUNT; ++n)
            advance(*together[n], togetherRows[n]);

    for (std::size_t n = 0; n < COUNT; ++n) {
        SCOPED_TRACE(std::string(STARTS[n].file) + " seed " + std::to_string(STARTS[n].seed));
        EXPECT_TRUE(sameRows(aloneRows[n], togetherRows[n]));
        EXPECT_EQ(std::memcmp(alone[n].get(), together[n].get(), sizeof(World)), 0) << "the whole world, byte for byte";
    }
    // the worlds differ from one another, so sharing anything would show
    EXPECT_FALSE(sameRows(aloneRows[0], aloneRows[1]));
}

// A world is a plain value: a copy goes on exactly as the original does.
TEST(SeveralWorlds, ACopyRunsOnAsTheOriginal)
{
    auto original = std::make_unique<World>();
    start(*original, STARTS[1]);
    std::vector<RunRow> ignored;
    for (int turn = 0; turn < 200; ++turn)
        advance(*original, ignored);
    auto copy = std::make_unique<World>(*original);
    std::vector<RunRow> originalRows;
    std::vector<RunRow> copyRows;
    for (int turn = 0; turn < 200; ++turn) {
        advance(*original, originalRows);
        advance(*copy, copyRows);
    }
    EXPECT_TRUE(sameRows(originalRows, copyRows));
    EXPECT_EQ(std::memcmp(original.get(), copy.get(), sizeof(World)), 0);
}

} // namespace
