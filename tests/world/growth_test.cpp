#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "world/growth.h"
#include "world_fixture.h"
#include "support/case_names.h"

namespace {

struct GrowthTest : WorldTest {
    void SetUp() override
    {
        WorldTest::SetUp();
        seedRandom(randomState, 321);
    }

    int bacteriaOnTheSurface() const
    {
        return countPixels(-4, -16, SCREEN_WIDTH - 5, SCREEN_HEIGHT - 17, BACTERIUM_COLOUR);
    }
};

// Where one call must have placed its bacteria, from an independent copy of
// the generator: per attempt the chance, the random pair, the garden pairs.
struct Placements {
    std::vector<int> x, y;
    std::uint32_t endState;
};

Placements expectedPlacements(std::uint32_t state, int probact, bool garden, int width, int height, int count)
{
    Placements placed;
    Lcg lcg{state};
    for (int attempt = 0; attempt < 11; ++attempt) {
        if (lcg.next() % 100 < probact) {
            placed.y.push_back(lcg.next() % 330 / 2 * 2);
            placed.x.push_back(lcg.next() % 628 / 2 * 2);
        }
        for (int n = 0; garden && n < count; ++n) {
            placed.y.push_back(50 + lcg.next() % height / 2 * 2);
            placed.x.push_back(50 + lcg.next() % width / 2 * 2);
        }
    }
    placed.endState = lcg.state;
    return placed;
}

// Distinct placements that lie on the surface.
int distinctOnSurface(const Placements& placed)
{
    std::vector<bool> seen(SCREEN_WIDTH * SCREEN_HEIGHT, false);
    int distinct = 0;
    for (std::size_t n = 0; n < placed.x.size(); ++n) {
        int column = placed.x[n] + 4;
        int row = placed.y[n] + 16;
        if (column >= SCREEN_WIDTH || row >= SCREEN_HEIGHT)
            continue;
        auto index = static_cast<std::size_t>(row * SCREEN_WIDTH + column);
        distinct += !seen[index];
        seen[index] = true;
    }
    return distinct;
}

struct GrowthCase {
    std::int16_t probact, garden, gardenxsz, gardenysz;
    int gardenPerAttempt; // 0: the garden places nothing
};

const GrowthCase GROWTH_CASES[] = {
    {0, 0, 150, 150, 0},      // nothing at all, eleven chance draws
    {100, 0, 150, 150, 0},    // one in every attempt
    {127, 0, 150, 150, 0},
    {-3, 0, 150, 150, 0},
    {5, 0, 150, 150, 0},
    {0, 1, 150, 150, 15},     // garden bacteria also when the chance fails
    {50, 1, 150, 150, 15},
    {5, 1, 580, 290, 112},    // some fall below the field, some off the surface
    {5, 1, 30, 40, 0},        // garden count 0 although the garden is on
    {5, 1, 50, 60, 2},        // fewer garden bacteria than are placed four at a time
    {5, 1, -150, -150, 15},   // a negative side divides as its magnitude
    {0, 1, -32768, -60, 1310},
    {0, 1, -61, -32767, 1332},
    {5, 2, 150, 150, 0},      // only 1 switches the garden on
    {5, -1, 150, 150, 0},
    {5, 32767, 150, 150, 0},
};

class Growth : public GrowthTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(Growth, PlacesWhatTheDrawsSayAndSpendsExactlyThem)
{
    const GrowthCase& c = GetParam();
    working.gardenCount = computeGardenCount(c.gardenxsz, c.gardenysz);
    std::uint32_t start = randomState;
    Placements placed = expectedPlacements(start, c.probact, c.garden == 1, c.gardenxsz, c.gardenysz,
                                           static_cast<int>(working.gardenCount));
    growBacteria(world, c.probact, c.garden, c.gardenxsz, c.gardenysz);

    EXPECT_EQ(randomState, placed.endState);
    int gardenPlacements = 11 * c.gardenPerAttempt;
    int randomPlacements = static_cast<int>(placed.x.size()) - gardenPlacements;
    if (c.probact <= 0) {
        EXPECT_EQ(randomPlacements, 0);
    }
    if (c.probact >= 100) {
        EXPECT_EQ(randomPlacements, 11);
    }
    EXPECT_GE(randomPlacements, 0);
    EXPECT_LE(randomPlacements, 11);
    for (std::size_t n = 0; n < placed.x.size(); ++n) {
        ASSERT_EQ(placed.x[n] % 2, 0);
        ASSERT_EQ(placed.y[n] % 2, 0);
        if (placed.x[n] + 4 < SCREEN_WIDTH && placed.y[n] + 16 < SCREEN_HEIGHT) {
            EXPECT_EQ(pixelAt(surface, placed.x[n], placed.y[n]), BACTERIUM_COLOUR);
        }
    }
    EXPECT_EQ(bacteriaOnTheSurface(), distinctOnSurface(placed));
}

INSTANTIATE_TEST_SUITE_P(Settings, Growth, ::testing::ValuesIn(GROWTH_CASES),
                         [](const testing::TestParamInfo<GrowthCase>& param) {
                             const GrowthCase& c = param.param;
                             return "probact" + nameNumber(c.probact) + "_garden" + nameNumber(c.garden) + "_"
                                    + nameNumber(c.gardenxsz) + "x" + nameNumber(c.gardenysz);
                         });

// Many turns of growth without the garden, each against the independent
// generator: the draws run through every remainder by 100, so that a chance
// taken one off its bound, or an attempt's draw counted from the wrong state
// after a bacterium, shows in the end state of some turn.
TEST_F(GrowthTest, ManyTurnsOfChancesPlaceAndSpendWhatTheDrawsSay)
{
    const std::int16_t chances[] = {1, 5, 37, 99, 100, -32768, 32767};
    for (const std::int16_t probact : chances) {
        SCOPED_TRACE(probact);
        clearPage(surface);
        std::vector<std::uint8_t> expected(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
        for (int turn = 0; turn < 3000; ++turn) {
            const Placements placed = expectedPlacements(randomState, probact, false, 150, 150, 0);
            growBacteria(world, probact, 0, 150, 150);
            ASSERT_EQ(randomState, placed.endState) << "turn " << turn;
            for (std::size_t n = 0; n < placed.x.size(); ++n)
                expected[static_cast<std::size_t>((placed.y[n] + 16) * SCREEN_WIDTH + placed.x[n] + 4)] =
                    BACTERIUM_COLOUR;
        }
        EXPECT_EQ(std::memcmp(expected.data(), surface.pixels[surface.drawPage], expected.size()), 0);
    }
}

TEST_F(GrowthTest, GardenBacteriaStayInsideTheGarden)
{
    working.gardenCount = computeGardenCount(150, 150);
    for (int turn = 0; turn < 50; ++turn)
        growBacteria(world, 0, 1, 150, 150);
    EXPECT_EQ(countPixels(50, 50, 198, 198, BACTERIUM_COLOUR), bacteriaOnTheSurface());
    EXPECT_GT(countPixels(190, 190, 198, 198, BACTERIUM_COLOUR), 0);
    EXPECT_EQ(countPixels(199, 50, 199, 198, BACTERIUM_COLOUR), 0);
}

TEST_F(GrowthTest, ATallGardenReachesBelowTheField)
{
    working.gardenCount = computeGardenCount(580, 290);
    for (int turn = 0; turn < 20; ++turn)
        growBacteria(world, 0, 1, 580, 290);
    EXPECT_GT(countPixels(50, WORLD_HEIGHT + 1, 628, 333, BACTERIUM_COLOUR), 0);
}

TEST_F(GrowthTest, ABacteriumMayLandOnABug)
{
    setDrawColour(surface, 4);
    fillBox(surface, 0, 0, WORLD_WIDTH, WORLD_HEIGHT);
    growBacteria(world, 100, 0, 150, 150);
    int placed = countWorldPixels(BACTERIUM_COLOUR);
    EXPECT_GE(placed, 1);
    EXPECT_EQ(countWorldPixels(4) + placed, (WORLD_WIDTH + 1) * (WORLD_HEIGHT + 1));
}

TEST_F(GrowthTest, AGardenWithoutWidthOrHeightPlacesNothing)
{
    working.gardenCount = 15; // left from an earlier experiment
    std::uint32_t start = randomState;
    growBacteria(world, 0, 1, 0, 150);
    growBacteria(world, 0, 1, 150, 0);
    EXPECT_EQ(randomState, advanced(start, 22));
    EXPECT_EQ(bacteriaOnTheSurface(), 0);
}

} // namespace
