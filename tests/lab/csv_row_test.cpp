#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/csv_row.h"
#include "screen/display_surface.h"
#include "world/run.h"
#include "world/world.h"

struct MeanCase {
    std::int64_t sum;
    std::int32_t population;
    const char* text;
};

TEST(FormatMean, IsFourDecimalsOfTheExactQuotientAndEmptyWithoutBugs)
{
    const MeanCase cases[] = {
        {7, 2, "3.5000"},
        {2, 3, "0.6667"},
        {-1, 3, "-0.3333"},
        {0, 1, "0.0000"},
        {5, 0, ""},
        // every bug at the lowest gene: the sum is far past 16 bits
        {-32768LL * 15998, 15998, "-32768.0000"},
        {1, 15998, "0.0001"},
    };
    for (const MeanCase& c : cases) {
        char text[32];
        formatMean(c.sum, c.population, text);
        EXPECT_STREQ(text, c.text) << c.sum << " / " << c.population;
    }
}

TEST(FormatCsvRow, LeavesTheMeansEmptyForAnExtinctWorld)
{
    RunRow row{};
    row.generation = 812;
    row.bacteria = 4431;
    char text[CSV_ROW_BYTES];
    std::size_t length = formatCsvRow(row, text);
    EXPECT_EQ(std::string(text, length), "812,0,,,,,,,,4431\n");
}

TEST(MeasureWorld, SumsLiveBugsOnlyAndCountsBacteriaOnPageZero)
{
    auto world = std::make_unique<World>();
    resetWorld(*world);
    BugStore& bugs = world->bugs;
    DisplaySurface& surface = world->surface;
    enterGraphics(surface);
    world->population = 2;
    const std::int16_t genes[3][GENE_COUNT] = {{1, 2, 3, 4, 5, 6}, {-3, 0, 7, 1, 1, 1}, {100, 100, 100, 100, 100, 100}};
    for (int slot = 1; slot <= 3; ++slot) {
        std::memcpy(bugs.genes[slot], genes[slot - 1], sizeof genes[0]);
        bugs.size[slot] = static_cast<std::int16_t>(slot + 2);
    }
    surface.pixels[0][0][0] = BACTERIUM_COLOUR;
    surface.pixels[0][349][639] = BACTERIUM_COLOUR;
    surface.pixels[0][20][20] = 14;
    surface.pixels[1][30][30] = BACTERIUM_COLOUR;
    world->generation = 77;

    RunRow row = measureWorld(*world);
    EXPECT_EQ(row.generation, 77);
    EXPECT_EQ(row.population, 2);
    const std::int64_t expected[GENE_COUNT] = {-2, 2, 10, 5, 6, 7};
    for (int gene = 0; gene < GENE_COUNT; ++gene)
        EXPECT_EQ(row.geneSums[gene], expected[gene]) << gene;
    EXPECT_EQ(row.sizeSum, 3 + 4);
    EXPECT_EQ(row.bacteria, 2);
    char text[CSV_ROW_BYTES];
    std::size_t length = formatCsvRow(row, text);
    EXPECT_EQ(std::string(text, length), "77,2,-1.0000,1.0000,5.0000,2.5000,3.0000,3.5000,3.5000,2\n");
}

TEST(CountBacteria, CountsAFullPageWithoutOverflowingItsTallies)
{
    std::vector<std::uint8_t> pixels(SCREEN_WIDTH * SCREEN_HEIGHT, BACTERIUM_COLOUR);
    auto page = reinterpret_cast<std::uint8_t(*)[SCREEN_WIDTH]>(pixels.data());
    EXPECT_EQ(countBacteria(page), SCREEN_WIDTH * SCREEN_HEIGHT);
    // every other pixel of another colour, and the last one
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; x += 2)
            page[y][x] = 14;
    page[SCREEN_HEIGHT - 1][SCREEN_WIDTH - 1] = 0;
    EXPECT_EQ(countBacteria(page), SCREEN_WIDTH * SCREEN_HEIGHT / 2 - 1);
}
