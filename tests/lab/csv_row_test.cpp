#include <cstdint>
#include <cstdio>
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

// The counts at each power of ten and beside it, where a digit too few or
// too many would show.
TEST(FormatCsvRow, WritesCountsOfEveryLengthAsTheirDigits)
{
    std::vector<std::int32_t> counts{0, INT32_MAX, INT32_MIN, INT32_MIN + 1};
    for (std::int64_t power = 1; power <= INT32_MAX; power *= 10)
        for (std::int64_t beside : {power - 1, power, power + 1})
            if (beside <= INT32_MAX) {
                counts.push_back(static_cast<std::int32_t>(beside));
                counts.push_back(static_cast<std::int32_t>(-beside));
            }
    for (std::int32_t count : counts) {
        RunRow row{};
        row.generation = count;
        row.bacteria = count == INT32_MIN ? count : -count;
        char text[CSV_ROW_BYTES];
        const std::size_t length = formatCsvRow(row, text);
        EXPECT_EQ(std::string(text, length),
                  std::to_string(row.generation) + ",0,,,,,,,," + std::to_string(row.bacteria) + "\n");
    }
}

// Rows in the order a run might write them, each through one memory: the
// text must be the row's own whether the means before it are the same, differ
// in one sum, in the population alone, or had no bugs at all, and whatever
// their length.
TEST(FormatCsvRow, WithTheRowBeforeInMemoryWritesEachRowAsAlone)
{
    auto row = [](std::int32_t generation, std::int32_t population, std::int64_t first, std::int64_t size) {
        RunRow r{generation, population, {first, -3, 7, 0, 11, -5}, size, 4000 + generation};
        return r;
    };
    const RunRow rows[] = {
        row(0, 16, -6, 48),
        row(1, 16, -6, 48),   // the same means
        row(2, 15, -6, 48),   // the same sums of fewer bugs
        row(3, 15, -7, 48),   // one gene's sum
        row(4, 15, -7, 47),   // the sizes' sum alone
        row(5, 0, 0, 0),      // extinct
        row(6, 0, 0, 0),
        row(7, 15, -7, 47),   // the means of two rows before
        row(8, 1, INT64_MAX, 32767LL * 15998), // longer than the block the means move in
        row(9, 1, INT64_MAX, 32767LL * 15998),
        row(10, 3, 1, 2),
        row(INT32_MIN, 15998, -32768LL * 15998, 8 * 15998),
    };
    CsvRowMemory memory;
    for (const RunRow& r : rows) {
        char alone[CSV_ROW_BYTES];
        const std::size_t aloneLength = formatCsvRow(r, alone);
        char remembered[CSV_ROW_BYTES];
        std::memset(remembered, '#', sizeof remembered);
        const std::size_t length = formatCsvRow(r, memory, remembered);
        EXPECT_EQ(std::string(remembered, length), std::string(alone, aloneLength)) << "generation " << r.generation;
        EXPECT_EQ(remembered[length], '\0');
    }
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

// Every width this build runs on this host, the words always among them.
static std::vector<CountWidth> widthsHere()
{
    std::vector<CountWidth> widths;
    for (CountWidth width : {CountWidth::words, CountWidth::sse2, CountWidth::avx2, CountWidth::avx512})
        if (countsIn(width))
            widths.push_back(width);
    return widths;
}

// The sums go four or eight bugs at a time, so populations on and beside a
// multiple of eight, in every width, and a full store at the genes' and sizes' extremes, where a sum
// in 16 bits or a gene taken from the wrong place would show.
TEST(MeasureWorld, SumsEveryGeneAndSizeOfAnyPopulationExactly)
{
    auto world = std::make_unique<World>();
    resetWorld(*world);
    BugStore& bugs = world->bugs;
    std::uint32_t state = 11;
    for (int slot = 0; slot < BUG_CAPACITY; ++slot) {
        for (int gene = 0; gene < GENE_COUNT; ++gene) {
            state = state * 1103515245u + 12345u;
            bugs.genes[slot][gene] = static_cast<std::int16_t>(state >> 16);
        }
        bugs.size[slot] = static_cast<std::int16_t>(slot % 3 == 0 ? 32767 : slot % 9);
    }
    bugs.genes[1][0] = -32768;
    bugs.genes[2][5] = 32767;
    for (int population : {0, 1, 3, 4, 5, 7, 8, 9, 1001, BUG_CAPACITY - 1}) {
        world->population = static_cast<std::int16_t>(population);
        std::int64_t expected[GENE_COUNT + 1] = {};
        for (int slot = 1; slot <= population; ++slot) {
            for (int gene = 0; gene < GENE_COUNT; ++gene)
                expected[gene] += bugs.genes[slot][gene];
            expected[GENE_COUNT] += bugs.size[slot];
        }
        const RunRow row = measureWorld(*world);
        for (int gene = 0; gene < GENE_COUNT; ++gene)
            EXPECT_EQ(row.geneSums[gene], expected[gene]) << "gene " << gene << " of " << population;
        EXPECT_EQ(row.sizeSum, expected[GENE_COUNT]) << population;
        for (CountWidth width : widthsHere()) {
            const RunRow inWidth = measureGenesIn(*world, width);
            for (int gene = 0; gene < GENE_COUNT; ++gene)
                EXPECT_EQ(inWidth.geneSums[gene], expected[gene])
                    << "gene " << gene << " of " << population << " in width " << static_cast<int>(width);
            EXPECT_EQ(inWidth.sizeSum, expected[GENE_COUNT])
                << population << " in width " << static_cast<int>(width);
        }
    }
}

TEST(CountBacteria, CountsAFullPageWithoutOverflowingItsTallies)
{
    std::vector<std::uint8_t> pixels(SCREEN_WIDTH * SCREEN_HEIGHT, BACTERIUM_COLOUR);
    auto page = reinterpret_cast<std::uint8_t(*)[SCREEN_WIDTH]>(pixels.data());
    EXPECT_EQ(countBacteria(page), SCREEN_WIDTH * SCREEN_HEIGHT);
    for (CountWidth width : widthsHere())
        EXPECT_EQ(countBacteriaIn(page, width), SCREEN_WIDTH * SCREEN_HEIGHT) << static_cast<int>(width);
    // every other pixel of another colour, and the last one
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; x += 2)
            page[y][x] = 14;
    page[SCREEN_HEIGHT - 1][SCREEN_WIDTH - 1] = 0;
    EXPECT_EQ(countBacteria(page), SCREEN_WIDTH * SCREEN_HEIGHT / 2 - 1);
}

TEST(CountBacteria, GivesOneCountInEveryWidthForPagesOfAnyMix)
{
    // a page of a world's colours, and bytes no colour has, which only the
    // bacterium's index may match
    std::vector<std::uint8_t> pixels(SCREEN_WIDTH * SCREEN_HEIGHT + 1);
    // one byte in, so that no width finds its loads aligned
    auto page = reinterpret_cast<std::uint8_t(*)[SCREEN_WIDTH]>(pixels.data() + 1);
    std::uint32_t state = 7;
    for (int share : {0, 1, 50, 99, 100}) {
        int expected = 0;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                state = state * 1103515245u + 12345u;
                const bool food = static_cast<int>(state >> 8) % 100 < share;
                page[y][x] = food ? BACTERIUM_COLOUR : static_cast<std::uint8_t>((state >> 20) % 15 + (state >> 28) * 16);
                expected += page[y][x] == BACTERIUM_COLOUR ? 1 : 0;
            }
        for (CountWidth width : widthsHere())
            EXPECT_EQ(countBacteriaIn(page, width), expected) << static_cast<int>(width) << " at " << share << "%";
        EXPECT_EQ(countBacteria(page), expected);
    }
}

// The C library's "%.4f" is the rule the hand-made formatting keeps to.
static std::string libraryMean(std::int64_t sum, std::int32_t count)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(sum) / static_cast<double>(count));
    return text;
}

TEST(FormatMean, RoundsAsTheCLibraryDoesOnHalvesNegativesAndHugeSums)
{
    const struct {
        std::int64_t sum;
        std::int32_t count;
    } cases[] = {
        // exact halves of 0.0001, where the double's side decides
        {1, 20000}, {3, 20000}, {5, 20000}, {-1, 20000}, {1, 32}, {7, 160}, {-7, 160}, {25, 16},
        // within a whisker of a half
        {12345, 19999}, {2, 39999}, {-2, 40001},
        // past 32 bits, and past the exact path's bound
        {-32768LL * 15998, 15997}, {32767LL * 15998 - 1, 15998}, {std::int64_t{1} << 38, 3},
        {-(std::int64_t{1} << 40) - 1, 7}, {INT64_MAX, 1}, {INT64_MIN, 3},
    };
    for (const auto& c : cases) {
        char text[32];
        formatMean(c.sum, c.count, text);
        EXPECT_EQ(text, libraryMean(c.sum, c.count)) << c.sum << " / " << c.count;
    }
}

TEST(FormatMean, AgreesWithTheCLibraryOverManyQuotients)
{
    std::uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return state >> 16; // 48 bits
    };
    for (int n = 0; n < 200000; ++n) {
        const auto count = static_cast<std::int32_t>(next() % 16000 + 1);
        // sums of every reach: of a few bugs' genes up to a full store's
        const std::int64_t reach = std::int64_t{1} << (next() % 37);
        const std::int64_t sum = static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(2 * reach)) - reach;
        char text[32];
        formatMean(sum, count, text);
        ASSERT_EQ(text, libraryMean(sum, count)) << sum << " / " << count;
    }
}

// The exact path rounds by the remainder: sums whose ten-thousandths leave a
// remainder of 0, 1 or one short of the count, up to the path's bound, are
// where a quotient or a rounding one off would show.
TEST(FormatMean, AgreesWithTheCLibraryWhereTheQuotientEndsOnAWholeNumber)
{
    constexpr std::int64_t BOUND = std::int64_t{1} << 38;
    for (std::int32_t count : {1, 2, 3, 7, 9, 10, 13, 999, 1001, 9999, 15997, 15998, 16000}) {
        for (std::int64_t left : {std::int64_t{0}, std::int64_t{1}, std::int64_t{count} - 1}) {
            // the least sum whose ten-thousandths leave that remainder, if any
            std::int64_t first = -1;
            for (std::int64_t sum = 0; sum < count && first < 0; ++sum)
                if (sum * 10000 % count == left % count)
                    first = sum;
            if (first < 0)
                continue;
            for (std::int64_t top : {BOUND - 1, BOUND / 3, std::int64_t{1} << 30, std::int64_t{100000}}) {
                const std::int64_t sum = first + (top - first) / count * count;
                for (std::int64_t signedSum : {sum, -sum}) {
                    char text[32];
                    formatMean(signedSum, count, text);
                    ASSERT_EQ(text, libraryMean(signedSum, count)) << signedSum << " / " << count;
                }
            }
        }
    }
}

TEST(FormatCsvRow, WritesSignsAndTheWidestNumbersAsTheCLibraryWould)
{
    RunRow row{};
    row.generation = INT32_MIN;
    row.population = 15998;
    for (int gene = 0; gene < GENE_COUNT; ++gene)
        row.geneSums[gene] = (gene % 2 == 0 ? -1 : 1) * 32768LL * 15998 + gene;
    row.sizeSum = 32767LL * 15998;
    row.bacteria = INT32_MAX;
    char text[CSV_ROW_BYTES];
    std::size_t length = formatCsvRow(row, text);
    std::string expected = std::to_string(row.generation) + "," + std::to_string(row.population);
    for (int gene = 0; gene < GENE_COUNT; ++gene) {
        expected += ',';
        expected += libraryMean(row.geneSums[gene], row.population);
    }
    expected += ',';
    expected += libraryMean(row.sizeSum, row.population);
    expected += ',';
    expected += std::to_string(row.bacteria);
    expected += '\n';
    EXPECT_EQ(std::string(text, length), expected);
    EXPECT_EQ(text[length], '\0');
}
