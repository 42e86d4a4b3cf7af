/*
 * Runs whole worlds turn by turn and checks that turns allocate nothing, that equal seeds give
 * equal results, and that bug values stay in range. Each test seeds first, then advances turns
 * that work on shared state such as bugs, population, randomState and the surface pixels. Without
 * seeding, a population of zero would end the turn loop at once.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/allocation_counter.h"
#include "world/deaths_births.h"
#include "world/growth.h"
#include "world/movement.h"
#include "world/seeding.h"
#include "world_fixture.h"

namespace {

struct WorldRunTest : WorldTest {
    // A run with the default settings and enough bugs to see births and
    // deaths within a few hundred turns.
    void seedDefaultWorld()
    {
        population = 200;
        working.breedage = 50;
        working.breedenergy = 300;
        working.changesize = 1;
        working.sizerndtype = 2;
        working.garden = 1;
        working.gardenxsz = 150;
        working.gardenysz = 150;
        working.gardenCount = computeGardenCount(150, 150);
        autoAverages = 1;
        seedWorld(world, working.range, working.ininumber, working.seed, working.startsize);
    }

    void runTurns(int turns)
    {
        // Population is tested before each turn, so a world that dies out stops early and
        // generation counts only the turns really run.
        for (int turn = 0; turn < turns && population > 0; ++turn) {
            moveAndFeed(world);
            scanDeathsAndBirths(world);
            growBacteria(world, working.probact, working.garden, working.gardenxsz, working.gardenysz);
            ++generation;
        }
    }
};

TEST_F(WorldRunTest, TurnsAllocateNothing)
{
    seedDefaultWorld();
    // Read after seeding, so that only allocations made by the turns are counted.
    long before = allocationsSoFar();
    runTurns(400);
    long during = allocationsSoFar() - before;
    EXPECT_EQ(during, 0);
    // An extinct world would have cut the loop short, and a zero count would then prove little.
    EXPECT_GT(population, 0);
    // and the counter does see an allocation
    std::string probe(static_cast<std::size_t>(population) + 100, 'x');
    EXPECT_GT(allocationsSoFar(), before + during);
    EXPECT_GT(probe.size(), 100u);
}

TEST_F(WorldRunTest, TheSameSeedGivesTheSameRunBitForBit)
{
    seedDefaultWorld();
    runTurns(300);
    // A copy is needed because the second run overwrites bugs in place.
    auto firstBugs = std::make_unique<BugStore>(bugs);
    std::vector<std::uint8_t> firstPixels(&surface.pixels[0][0][0], &surface.pixels[0][0][0] + sizeof surface.pixels);
    std::int16_t firstPopulation = population;
    std::uint32_t firstState = randomState;

    // The memcmp below covers the whole store, including slots past population, so leftovers from
    // the first run would break the match.
    std::memset(&bugs, 0, sizeof bugs);
    enterGraphics(surface);
    setOrigin(surface, 4, 16);
    generation = 0;
    seedDefaultWorld();
    runTurns(300);
    EXPECT_EQ(population, firstPopulation);
    EXPECT_EQ(randomState, firstState);
    EXPECT_EQ(std::memcmp(firstBugs.get(), &bugs, sizeof bugs), 0);
    EXPECT_EQ(std::memcmp(firstPixels.data(), surface.pixels, sizeof surface.pixels), 0);
}

TEST_F(WorldRunTest, ARunKeepsItsInvariants)
{
    seedDefaultWorld();
    for (int turn = 0; turn < 300 && population > 0; ++turn) {
        // Single turns let the checks catch a bad value that a later turn would hide.
        runTurns(1);
        ASSERT_GE(population, 0);
        ASSERT_LE(population, MAX_BUGS);
        // Live bugs fill slots 1 to population; slot 0 is not checked.
        for (int slot = 1; slot <= population; ++slot) {
            ASSERT_GE(bugs.size[slot], 1);
            ASSERT_LE(bugs.energy[slot], working.maxenergy);
            ASSERT_GE(bugs.x[slot], 0);
            ASSERT_LE(bugs.x[slot], WORLD_WIDTH);
            ASSERT_GE(bugs.y[slot], 0);
            ASSERT_LE(bugs.y[slot], WORLD_HEIGHT);
            ASSERT_GE(bugs.heading[slot], 0);
            ASSERT_LE(bugs.heading[slot], 5);
        }
    }
}

} // namespace
