/*
 * Checks the text and the swatches above the world field, and the colour a bug takes from its
 * energy or age. The tests set population, genes or generation directly in the fixture's world,
 * call one drawing function and read back the character cells or pixels. What is already on the
 * row matters: several tests write twice to see what a shorter or missing value leaves behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "config/settings.h"
#include "screen/display_surface.h"
#include "world/status_line.h"
#include "world/bug_store.h"
#include "world/run.h"
#include "world/world.h"
#include "world_fixture.h"

namespace {

// The world fixture's default working values give the status line its
// default scale: colourStep 115, breedenergy 1000, breedage 800.
struct StatusLineTest : WorldTest {
    // Rows and columns count from 1 here, as they do for placeText, and from 0 in the array.
    std::string rowText(int page, int row, int column, int length) const
    {
        return std::string(&surface.text[page][row - 1][column - 1], static_cast<std::size_t>(length));
    }

    void SetUp() override
    {
        WorldTest::SetUp();
        setTextColour(surface, 1);
    }
};

// 9 / 4 is exactly 2.25, a true half, and goes up to 2.3. A value just below zero keeps its sign,
// so -0.04 reads -0.0, and 12.96 carries into the whole part.
TEST(FormatAverage, RoundsAHalfAwayFromZero)
{
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {9.0f / 4.0f, "2.3"},   {9.0f / 20.0f, "0.4"}, {-1.5f, "-1.5"},   {-2.25f, "-2.3"},
        {0.0f, "0.0"},          {0.05f, "0.1"},        {0.25f, "0.3"},    {12.96f, "13.0"},
        {-0.04f, "-0.0"},       {32767.0f, "32767.0"}, {-32768.0f, "-32768.0"},
    };
    for (const Case& c : cases) {
        char text[16];
        formatAverage(c.value, text);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

TEST_F(StatusLineTest, AveragesAreWrittenFromColumnThirtyFive)
{
    population = 4;
    const int firstGenes[4] = {2, 2, 2, 3}; // sum 9
    for (int i = 1; i <= 4; ++i) {
        bugs.genes[i][0] = static_cast<std::int16_t>(firstGenes[i - 1]);
        bugs.genes[i][1] = -3;
        bugs.size[i] = 3;
    }
    showAverages(world);
    // The six gene averages come first, in gene order, and the average size last. The first is 9 /
    // 4.
    const std::string expected = "2.3 -3.0 0.0 0.0 0.0 0.0 3.0  ";
    EXPECT_EQ(rowText(0, 1, 35, static_cast<int>(expected.size())), expected);
}

// 0.45 has no exact float; the nearest lies just below it, so this is not a half and rounds down
// to 0.4.
TEST_F(StatusLineTest, TwentyBugsSummingToNineShowPointFour)
{
    population = 20;
    for (int i = 1; i <= 20; ++i)
        bugs.genes[i][0] = i <= 9 ? 1 : 0;
    showAverages(world);
    EXPECT_EQ(rowText(0, 1, 35, 4), "0.4 ");
}

// With no bugs there is nothing to divide by, so the row must stay as it was.
TEST_F(StatusLineTest, NoBugsLeaveThePreviousAverages)
{
    population = 1;
    bugs.genes[1][0] = 5;
    showAverages(world);
    population = 0;
    showAverages(world);
    EXPECT_EQ(rowText(0, 1, 35, 4), "5.0 ");
}

// Without a blank after the number, 99 written over 100 would read 990.
TEST_F(StatusLineTest, PopulationRepaintsTheCellAfterTheNumber)
{
    population = 100;
    showPopulation(world);
    population = 99;
    showPopulation(world);
    EXPECT_EQ(rowText(0, 1, 75, 4), "99  ");
}

TEST_F(StatusLineTest, GenerationIsWrittenAtColumnTwentyFive)
{
    generation = 123456;
    showGeneration(world);
    EXPECT_EQ(rowText(0, 1, 25, 6), "123456");
}

// The count is formatted by hand: zero, the largest counts and a count that
// has wrapped round past the largest must read as the C library writes them.
TEST_F(StatusLineTest, GenerationShowsTheWholeCountWithItsSign)
{
    // Eleven cells hold the longest text, -2147483648. That value is written as a subtraction
    // because 2147483648 does not fit an int.
    const struct {
        std::int32_t generation;
        const char* text;
    } cases[] = {
        {0, "0          "},          {9, "9          "},           {10, "10         "},
        {2147483647, "2147483647 "}, {-1, "-1         "},          {-2147483647 - 1, "-2147483648"},
    };
    for (const auto& c : cases) {
        // Blanks the cells first, or the digits of 2147483647 would still stand behind the -1 that
        // follows it.
        placeText(surface, 1, 25);
        writeText(surface, "           ");
        generation = c.generation;
        showGeneration(world);
        EXPECT_EQ(rowText(0, 1, 25, 11), c.text) << c.generation;
    }
}

TEST_F(StatusLineTest, LegendSwatchesLieInTheirColours)
{
    drawLegend(surface);
    for (int k = 1; k <= 14; ++k) {
        // Swatch k is seven pixels wide, from 8 * (k - 1), and the eighth pixel is the gap. The
        // first two checks take opposite corners.
        EXPECT_EQ(pixelAt(surface, 8 * (k - 1), -12), k);
        EXPECT_EQ(pixelAt(surface, 8 * (k - 1) + 6, -4), k);
        EXPECT_EQ(pixelAt(surface, 8 * (k - 1) + 7, -8), 0) << "gap after swatch " << k;
    }
}

TEST_F(StatusLineTest, DefaultMarkerFramesSwatchNineForEnergyAndSevenForAge)
{
    // markerIndex counts from 0 and swatches from 1. For energy, 1000 / 115 is 8 in whole numbers,
    // which is swatch 9.
    EXPECT_EQ(markerIndex(world, 0) + 1, 9);
    EXPECT_EQ(markerIndex(world, 1) + 1, 7);
}

TEST_F(StatusLineTest, TwoColourModeSwitchesReturnToTheFirstMarkerAndLabel)
{
    drawLegend(surface);
    setDrawColour(surface, 14);
    drawBreedMarker(surface, markerIndex(world, 0));
    placeText(surface, 1, 16);
    writeText(surface, "-Energy");
    auto before = std::make_unique<DisplaySurface>(surface);

    colourMode = 1;
    showColourMode(world);
    // The three blanks cover the end of the longer -Energy.
    EXPECT_EQ(rowText(0, 1, 16, 7), "-Age   ");
    EXPECT_EQ(pixelAt(surface, 8 * 6 - 1, -13), 14);
    // The old frame must be wiped when the marker moves, or both would show.
    EXPECT_EQ(pixelAt(surface, 8 * 8 - 1, -13), 0);
    colourMode = 0;
    showColourMode(world);
    EXPECT_EQ(rowText(0, 1, 16, 7), "-Energy");
    EXPECT_EQ(0, std::memcmp(before->pixels, surface.pixels, sizeof surface.pixels));
}

// The colour is energy / 115 + 1 or age / 200 + 1, in whole numbers. Energy 1500 gives 13 + 1 =
// 14, and -200 gives -1 + 1 = 0 because division cuts towards zero. Age 2800 would give 15 but is
// held at 14.
TEST_F(StatusLineTest, BugColourFollowsEnergyOrAge)
{
    struct Case {
        int mode;
        int energy;
        int age;
        int colour;
    } cases[] = {
        {0, 0, 0, 1},      {0, 114, 0, 1},    {0, 115, 0, 2},  {0, 1500, 0, 14},
        {0, -200, 0, 0},   {1, 0, 199, 1},    {1, 0, 200, 2},  {1, 0, 2799, 14},
        {1, 0, 2800, 14},  {1, 0, 100000, 14},
    };
    for (const Case& c : cases) {
        colourMode = static_cast<std::int16_t>(c.mode);
        bugs.energy[1] = static_cast<std::int16_t>(c.energy);
        bugs.age[1] = c.age;
        EXPECT_EQ(bugColour(world, 1), c.colour) << c.mode << " " << c.energy << " " << c.age;
    }
}

TEST_F(StatusLineTest, SmallMaxEnergyCanColourABugAsFood)
{
    // Colour 15 for an energy of 168 means a step of 12, as 168 / 12 + 1 = 15. Unlike the age
    // colour, the energy colour is not held at 14.
    working.colourStep = computeColourStep(168);
    bugs.energy[1] = 168;
    EXPECT_EQ(bugColour(world, 1), 15);
}

} // namespace
