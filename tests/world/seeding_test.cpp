/*
 * Checks how seedWorld fills the bug store, scatters bacteria and draws the status line. A second
 * generator, started from the same seed, replays the expected draws in order, so a draw added,
 * lost or moved shows up in the values or in the final state. The arguments after the world are
 * the gene range, the number of bacteria, the seed and the bug size; the number of bugs is taken
 * from population, which each test sets first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "world/seeding.h"
#include "world_fixture.h"

namespace {

struct SeedingTest : WorldTest {
    std::string statusText(int column, int length) const
    {
        // Columns count from 1, while the text array counts from 0.
        return std::string(&surface.text[0][0][column - 1], static_cast<std::size_t>(length));
    }
};

TEST_F(SeedingTest, SlotZeroOfTheDefaultSeedIsPinned)
{
    population = 0;
    seedWorld(world, 4, 0, 33, 3);
    // A gene is draw % range * 2 - range. The first draw from seed 33 is 146, and 146 % 4 * 2 - 4
    // gives 0.
    const std::int16_t genes[6] = {0, -4, -4, 0, -4, 2};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(bugs.genes[0][k], genes[k]) << k;
    EXPECT_EQ(bugs.x[0], 216);
    EXPECT_EQ(bugs.y[0], 235);
    EXPECT_EQ(bugs.heading[0], 0);
    EXPECT_EQ(bugs.energy[0], 40);
    EXPECT_EQ(bugs.size[0], 3);
    EXPECT_EQ(bugs.age[0], 0);
    // slot 0 alone: nine draws, and no bacteria asked for
    EXPECT_EQ(randomState, advanced(33, 9));
    EXPECT_EQ(countWorldPixels(BACTERIUM_COLOUR), 0);
}

TEST_F(SeedingTest, DrawsGenesThenXYHeadingPerSlotThenBacteriaYBeforeX)
{
    population = 3;
    working.initialenergy = 77;
    bugs.age[2] = 99; // a stale bug of an earlier run
    const int range = 7;
    const int bacteria = 50;
    seedWorld(world, range, bacteria, 500, 5);

    // Each next() below uses up one draw, so the checks must stay in the order in which seedWorld
    // draws.
    Lcg lcg{500};
    for (int slot = 0; slot <= 3; ++slot) {
        // With a range of 7 the remainders 0 to 6 give the odd genes -7, -5 and so on up to 5.
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(bugs.genes[slot][k], lcg.next() % range * 2 - range) << slot << ' ' << k;
        EXPECT_EQ(bugs.x[slot], lcg.next() % 628 + 4) << slot;
        EXPECT_EQ(bugs.y[slot], lcg.next() % 330 + 4) << slot;
        EXPECT_EQ(bugs.heading[slot], lcg.next() % 6) << slot;
        EXPECT_EQ(bugs.energy[slot], 77);
        EXPECT_EQ(bugs.size[slot], 5);
        EXPECT_EQ(bugs.age[slot], 0);
    }
    std::vector<bool> expected(SCREEN_WIDTH * SCREEN_HEIGHT, false);
    for (int n = 0; n < bacteria; ++n) {
        // Dividing and multiplying by 2 rounds down to an even number, so 329 becomes 328.
        int y = lcg.next() % 330 / 2 * 2;
        int x = lcg.next() % 628 / 2 * 2;
        EXPECT_EQ(pixelAt(surface, x, y), BACTERIUM_COLOUR) << x << ',' << y;
        // Two bacteria can land on the same point. Marking points rather than counting draws gives
        // the number of pixels that can really be seen.
        expected[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] = true;
    }
    int distinct = 0;
    for (bool placed : expected)
        distinct += placed;
    EXPECT_EQ(countWorldPixels(BACTERIUM_COLOUR), distinct);
    EXPECT_EQ(randomState, lcg.state);
}

TEST_F(SeedingTest, StartingValuesLieInTheirRanges)
{
    population = 2000;
    seedWorld(world, 4, 20000, 7, 3);
    for (int slot = 0; slot <= population; ++slot) {
        for (int k = 0; k < 6; ++k) {
            int gene = bugs.genes[slot][k];
            // A range of 4 has remainders 0 to 3, so 4 itself cannot come up.
            ASSERT_TRUE(gene == -4 || gene == -2 || gene == 0 || gene == 2) << gene;
        }
        ASSERT_GE(bugs.x[slot], 4);
        ASSERT_LE(bugs.x[slot], 631);
        ASSERT_GE(bugs.y[slot], 4);
        ASSERT_LE(bugs.y[slot], 333);
        ASSERT_GE(bugs.heading[slot], 0);
        ASSERT_LE(bugs.heading[slot], 5);
    }
    // the largest gene spread still fits 16 bits
    population = 50;
    // The largest remainder, 32766, doubles to 65532, and taking off 32767 leaves 32765. An even
    // number less an odd one is odd, so no gene here is 0.
    seedWorld(world, 32767, 0, 7, 1);
    for (int slot = 0; slot <= population; ++slot)
        for (int k = 0; k < 6; ++k)
            ASSERT_TRUE(bugs.genes[slot][k] >= -32767 && bugs.genes[slot][k] <= 32765 && bugs.genes[slot][k] % 2 != 0);
}

TEST_F(SeedingTest, BacteriaLieOnEvenCoordinatesInsideTheField)
{
    population = 0;
    seedWorld(world, 4, 32767, 1, 3);
    int found = 0;
    for (int y = 0; y <= WORLD_HEIGHT; ++y)
        for (int x = 0; x <= WORLD_WIDTH; ++x)
            if (pixelAt(surface, x, y) == BACTERIUM_COLOUR) {
                ++found;
                ASSERT_EQ(x % 2, 0) << x;
                ASSERT_EQ(y % 2, 0) << y;
                ASSERT_LE(x, 626);
                ASSERT_LE(y, 328);
            }
    // The even points number 314 by 165, or 51810. So many draws over them must be expected to
    // repeat some points, which is why the count is bounded and not exact.
    EXPECT_GT(found, 20000);
    EXPECT_LE(found, 32767);
}

TEST_F(SeedingTest, NoBacteriaSpendNoDraws)
{
    population = 4;
    // A negative count acts like zero: nothing is placed and the generator stands still.
    for (std::int16_t bacteria : {std::int16_t{0}, std::int16_t{-5}}) {
        enterGraphics(surface);
        setOrigin(surface, 4, 16);
        seedWorld(world, 4, bacteria, 9, 3);
        EXPECT_EQ(countWorldPixels(BACTERIUM_COLOUR), 0);
        // Population 4 fills slots 0 to 4, at nine draws each.
        EXPECT_EQ(randomState, advanced(9, 9 * 5));
    }
}

TEST_F(SeedingTest, RangeTwoGivesNoPositiveGene)
{
    population = 300;
    // The remainders are only 0 and 1, giving -2 and 0.
    seedWorld(world, 2, 0, 3, 3);
    for (int slot = 0; slot <= population; ++slot)
        for (int k = 0; k < 6; ++k)
            ASSERT_TRUE(bugs.genes[slot][k] == -2 || bugs.genes[slot][k] == 0);
}

TEST_F(SeedingTest, TheSameSeedGivesTheSameStorePixelsAndGenerator)
{
    population = 100;
    seedWorld(world, 4, 10000, 33, 3);
    auto first = std::make_unique<BugStore>(bugs);
    std::vector<std::uint8_t> firstPixels(&surface.pixels[0][0][0], &surface.pixels[0][0][0] + sizeof surface.pixels);
    std::uint32_t firstState = randomState;

    // The comparison below covers the whole store, slots above the population included. Clearing
    // it also makes sure that a match comes from the second seeding and not from values left by
    // the first.
    std::memset(&bugs, 0, sizeof bugs);
    population = 100;
    enterGraphics(surface);
    setOrigin(surface, 4, 16);
    seedWorld(world, 4, 10000, 33, 3);
    EXPECT_EQ(std::memcmp(first.get(), &bugs, sizeof bugs), 0);
    EXPECT_EQ(std::memcmp(firstPixels.data(), surface.pixels, sizeof surface.pixels), 0);
    EXPECT_EQ(randomState, firstState);
}

TEST_F(SeedingTest, DrawsTheStatusLineButNoBug)
{
    population = 5;
    generation = 0;
    seedWorld(world, 4, 0, 33, 3);
    EXPECT_EQ(statusText(16, 7), "-Energy");
    EXPECT_EQ(statusText(25, 2), "0 ");
    EXPECT_EQ(statusText(75, 2), "5 ");
    // Only the first character is checked, a digit or a minus sign; the average itself is not
    // pinned here.
    EXPECT_EQ(statusText(35, 1).find_first_of("-0123456789"), 0u) << "averages";
    EXPECT_EQ(surface.textColour, 1);
    // swatch k in colour k, and the default marker around swatch 9
    for (int k = 1; k <= 14; ++k)
        EXPECT_EQ(pixelAt(surface, 8 * (k - 1) + 3, -8), k);
    // Swatch 9 starts at x 64, and its frame lies one pixel outside it, from 63 to 71. Heights are
    // negative because the status line is above the world origin.
    EXPECT_EQ(pixelAt(surface, 8 * 8 - 1, -13), 14);
    EXPECT_EQ(pixelAt(surface, 8 * 8 + 7, -3), 14);
    // bugs appear only when they first move
    EXPECT_EQ(countWorldPixels(0), (WORLD_WIDTH + 1) * (WORLD_HEIGHT + 1));
}

TEST_F(SeedingTest, AgeModeStillShowsTheEnergyLabelAndMarker)
{
    // Seeding does not look at the mode for these two: the marker stays at swatch 9, though the
    // age marker belongs at swatch 7.
    colourMode = 1;
    population = 1;
    seedWorld(world, 4, 0, 33, 3);
    EXPECT_EQ(statusText(16, 7), "-Energy");
    EXPECT_EQ(pixelAt(surface, 8 * 8 - 1, -13), 14);
}

} // namespace
