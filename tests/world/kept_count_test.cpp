#include "support/repository_path.h"
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <tuple>

#include "config/settings.h"
#include "config/settings_file.h"
#include "platform/text_file.h"
#include "world/deaths_births.h"
#include "world/measure.h"
#include "world/page_changes.h"
#include "world/run.h"
#include "world/world.h"
#include "world_fixture.h"

// The count a row keeps through the turns' marks, or through the tallies of
// the field's writers, must be the page's count after every turn, whatever
// the turn drew: moves and wraps, deaths, births, the garden, the status
// line's counts and generation, squares in the bacterium's colour, and a
// crowd too large to mark or tally.
namespace {

struct KeptCase {
    const char* file;
    std::int16_t seed;
    std::int16_t bugs; // the file's noofbugs when 0
    int turns;
    int every;           // a row every so many turns
    bool autoAverages;   // the g key: the averages written at each death and birth
    bool generationShown; // the t key
    bool ageColours;     // the c key: bugs coloured by age
    // a low maxenergy, under which the best fed bugs are drawn in the
    // bacterium's colour, and a breedenergy below it, with bugs that breed
    // young, so that sizes that change soon differ; 0 keeps the file's
    std::int16_t maxenergy;
    std::int16_t breedenergy;
    bool foodText; // the status line's text in the bacterium's colour, as a state may hold it
};

void PrintTo(const KeptCase& c, std::ostream* out)
{
    *out << c.file << " seed " << c.seed << " bugs " << c.bugs << " every " << c.every
         << (c.autoAverages ? " g" : "") << (c.generationShown ? " t" : "") << (c.ageColours ? " c" : "")
         << (c.maxenergy != 0 ? " maxenergy " + std::to_string(c.maxenergy) : "") << (c.foodText ? " food text" : "");
}

// The case's world, started from its file with its changes to the settings
// and the keys.
void startCase(const KeptCase& c, World& world)
{
    std::int16_t settings[SETTING_SLOTS];
    resetSettingsTable(settings);
    ASSERT_TRUE(readSettingsFile(openTextFile(repositoryPath(c.file).c_str()), settings).allKnown) << c.file;
    settings[SLOT_SEED] = c.seed;
    if (c.bugs != 0)
        settings[SLOT_NOOFBUGS] = c.bugs;
    if (c.maxenergy != 0) {
        settings[SLOT_MAXENERGY] = c.maxenergy;
        settings[SLOT_BREEDENERGY] = c.breedenergy;
        settings[SLOT_BREEDAGE] = 50;
    }
    startWorld(world, settings);
    world.autoAverages = c.autoAverages ? 1 : 0;
    world.generationDisplay = c.generationShown ? 1 : 0;
    world.colourMode = c.ageColours ? 1 : 0;
    if (c.foodText)
        setTextColour(world.surface, BACTERIUM_COLOUR);
}

// Each world kept by marks and by tallies.
class KeptCount : public ::testing::TestWithParam<std::tuple<KeptCase, bool>> {};

TEST_P(KeptCount, EqualsTheWholePageCountAtEveryRow)
{
    const KeptCase& c = std::get<0>(GetParam());
    const bool tallied = std::get<1>(GetParam());
    auto world = std::make_unique<World>();
    ASSERT_NO_FATAL_FAILURE(startCase(c, *world));

    auto changes = std::make_unique<PageChanges>();
    changes->tallied = tallied;
    auto kept = std::make_unique<KeptBacteria>();
    const int limit = tallied ? TALLIED_POPULATION : MARKED_POPULATION;
    bool belowMarks = false;
    bool aboveMarks = false;
    for (int turn = 1; turn <= c.turns && world->population > 0; ++turn) {
        (world->population > limit ? aboveMarks : belowMarks) = true;
        runTurn(*world, nullptr, changes.get());
        if (turn % c.every != 0)
            continue;
        const std::int32_t whole = countBacteria(world->surface.pixels[0]);
        ASSERT_EQ(countChangedBacteria(*kept, *changes, world->surface.pixels[0]), whole) << "turn " << turn;
    }
    // a crowd that starves goes from the whole count to the tiles or tallies
    if (c.bugs > limit) {
        EXPECT_TRUE(aboveMarks && belowMarks);
    }
}

std::string keptCaseName(const ::testing::TestParamInfo<std::tuple<KeptCase, bool>>& info)
{
    return std::to_string(info.index / 2) + (std::get<1>(info.param) ? "_tallied" : "_marked");
}

// Small worlds with deaths and births, the garden's growth, big bugs that
// reach past the page's edges, mixed sizes moving one by one with redraws in
// place, a crowd too large to mark, and crowds that starve from above the
// marks' or the tallies' limit to below it.
const KeptCase KEPT_CASES[] = {
    {"examples/default.gnt", 33, 0, 3000, 1, false, false, false, 0, 0, false},
    {"examples/default.gnt", 7, 0, 1500, 1, true, true, false, 0, 0, false},
    {"examples/default.gnt", 9, 0, 1500, 7, false, true, false, 0, 0, false},
    {"examples/default.gnt", 12, 0, 2500, 1, false, false, true, 0, 0, false},
    {"examples/garden.gnt", 33, 0, 1500, 1, false, false, false, 0, 0, false},
    {"examples/garden.gnt", 5, 0, 800, 3, true, false, false, 0, 0, false},
    {"bench/settings/bugs16-size8.gnt", 2, 0, 1500, 1, false, false, false, 0, 0, false},
    {"bench/settings/bugs16-size1.gnt", 4, 0, 1500, 1, true, true, false, 0, 0, false},
    {"bench/settings/bugs16-size3.gnt", 6, 0, 1500, 1, false, false, true, 0, 0, false},
    {"bench/settings/sizechange-on.gnt", 2, 0, 200, 1, false, false, false, 0, 0, false},
    {"bench/settings/sizechange-on.gnt", 8, 120, 600, 1, false, true, true, 0, 0, false},
    {"examples/default.gnt", 3, 300, 600, 1, true, false, false, 0, 0, false},
    {"examples/default.gnt", 3, 500, 600, 1, false, false, false, 0, 0, false},
    {"examples/default.gnt", 5, 16, 3000, 1, false, true, false, 140, 120, true},
    {"examples/default.gnt", 6, 300, 800, 1, false, false, false, 140, 120, false},
    {"bench/settings/bugs16-size8.gnt", 3, 40, 1500, 1, false, false, false, 140, 120, false},
    {"bench/settings/sizechange-on.gnt", 4, 200, 800, 1, false, false, false, 140, 120, false},
};

INSTANTIATE_TEST_SUITE_P(Worlds, KeptCount, ::testing::Combine(::testing::ValuesIn(KEPT_CASES), ::testing::Bool()),
                         keptCaseName);

// The whole row a run writes, kept between rows, is the row measured afresh
// after every turn: the sums of genes and sizes kept while nobody is born
// or dies, and summed again after a birth or a death.
class KeptRow : public ::testing::TestWithParam<std::tuple<KeptCase, bool>> {};

TEST_P(KeptRow, EqualsTheMeasuredWorldAtEveryRow)
{
    const KeptCase& c = std::get<0>(GetParam());
    auto world = std::make_unique<World>();
    ASSERT_NO_FATAL_FAILURE(startCase(c, *world));
    auto changes = std::make_unique<PageChanges>();
    changes->tallied = std::get<1>(GetParam());
    auto kept = std::make_unique<KeptBacteria>();
    int rowsAlike = 0; // rows whose bugs were all as at the row before
    RunRow last = measureWorld(*world);
    for (int turn = 1; turn <= c.turns && world->population > 0; ++turn) {
        runTurn(*world, nullptr, changes.get());
        if (turn % c.every != 0)
            continue;
        const RunRow expected = measureWorld(*world);
        const RunRow row = measureWorldKept(*world, *kept, *changes);
        ASSERT_EQ(row.generation, expected.generation) << "turn " << turn;
        ASSERT_EQ(row.population, expected.population) << "turn " << turn;
        for (int gene = 0; gene < GENE_COUNT; ++gene)
            ASSERT_EQ(row.geneSums[gene], expected.geneSums[gene]) << "turn " << turn << " gene " << gene;
        ASSERT_EQ(row.sizeSum, expected.sizeSum) << "turn " << turn;
        ASSERT_EQ(row.bacteria, expected.bacteria) << "turn " << turn;
        rowsAlike += expected.population == last.population && expected.sizeSum == last.sizeSum ? 1 : 0;
        last = expected;
    }
    EXPECT_GT(rowsAlike, 0) << "no row kept its sums";
}

INSTANTIATE_TEST_SUITE_P(Worlds, KeptRow, ::testing::Combine(::testing::ValuesIn(KEPT_CASES), ::testing::Bool()),
                         keptCaseName);

// A tile is counted the same in every width the build has, on pages of
// every share of food and on the page's shorter last band.
TEST(TileCount, EveryWidthGivesTheSameCount)
{
    auto page = std::make_unique<std::uint8_t[][SCREEN_WIDTH]>(SCREEN_HEIGHT);
    std::mt19937 random(5);
    for (int share : {0, 3, 50, 97, 100}) {
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                page[y][x] = static_cast<int>(random() % 100) < share ? BACTERIUM_COLOUR
                                                                       : static_cast<std::uint8_t>(random() % 15);
        int total = 0;
        for (int band = 0; band < TILES_DOWN; ++band)
            for (int tile = 0; tile < TILES_ACROSS; ++tile) {
                const int words = countTileIn(page.get(), band, tile, CountWidth::words);
                if (countsIn(CountWidth::sse2)) {
                    ASSERT_EQ(countTileIn(page.get(), band, tile, CountWidth::sse2), words) << band << " " << tile;
                }
                total += words;
            }
        EXPECT_EQ(total, countBacteria(page.get())) << share << "%";
    }
}

// A kept count meets a page it has not followed, as when a run loads a
// state: marking every tile brings it back to the page.
TEST(KeptCountTest, MarkingEverywhereCatchesUpWithAnyPage)
{
    auto page = std::make_unique<std::uint8_t[][SCREEN_WIDTH]>(SCREEN_HEIGHT);
    auto changes = std::make_unique<PageChanges>();
    auto kept = std::make_unique<KeptBacteria>();
    EXPECT_EQ(countChangedBacteria(*kept, *changes, page.get()), 0);
    page[349][639] = BACTERIUM_COLOUR;
    page[0][0] = BACTERIUM_COLOUR;
    markPageBox(*changes, 639, 349, 700, 400);
    EXPECT_EQ(countChangedBacteria(*kept, *changes, page.get()), 1) << "only the marked tile is looked at";
    markEverywhere(*changes);
    EXPECT_EQ(countChangedBacteria(*kept, *changes, page.get()), 2);
    EXPECT_EQ(countChangedBacteria(*kept, *changes, page.get()), 2) << "tiles counted afresh after a whole count";
}

// A death or a birth erases a square that may hold food, where a bug of the
// bacterium's colour crossed it or a state left bacteria on it: the tally
// loses what each erase takes, the squares cut at the field's edge included.
struct TalliedScan : WorldTest {};

TEST_F(TalliedScan, TakesTheFoodUnderEveryErasedSquare)
{
    working.breedage = 800;
    working.breedenergy = 1000;
    placeBug(1, 100, 100, 3, 0, 2);       // starved
    placeBug(2, 200, 50, 3, 1200, 2);     // ready to breed
    bugs.age[2] = 801;
    placeBug(3, WORLD_WIDTH, 30, 8, -5, 2); // starved, its square cut by the page's right edge
    placeBug(4, 300, 300, 3, 500, 2);     // neither: its food stays
    population = 4;
    setTextColour(surface, 1); // as a run draws the status line: its counts are not food
    for (const auto& [x, y] : {std::pair{100, 100}, {103, 103}, {101, 102}, {200, 50}, {203, 52}, {WORLD_WIDTH + 3, 35},
                               {WORLD_WIDTH, 38}, {300, 300}})
        plotColour(x, y, BACTERIUM_COLOUR);
    const std::int32_t before = countBacteria(surface.pixels[0]);
    std::int32_t food = 0;
    ASSERT_TRUE(scanDeathsAndBirths(world, nullptr, &food));
    EXPECT_EQ(population, 3);
    EXPECT_EQ(food, countBacteria(surface.pixels[0]) - before);
    EXPECT_EQ(food, -7);
}

// A writer that marks rather than tallies, below the status bands (the
// averages' second row of text), leaves a change the tally does not hold: the
// row counts the whole page.
TEST(TalliedCount, CountsTheWholePageAfterAMarkBelowTheStatusBands)
{
    auto page = std::make_unique<std::uint8_t[][SCREEN_WIDTH]>(SCREEN_HEIGHT);
    auto changes = std::make_unique<PageChanges>();
    changes->tallied = true;
    auto kept = std::make_unique<KeptBacteria>();
    EXPECT_EQ(countChangedBacteria(*kept, *changes, page.get()), 0);
    page[3][5] = BACTERIUM_COLOUR; // in a status band: the mark is enough
    markPageBox(*changes, 0, 0, 15, 7);
    EXPECT_EQ(countChangedBacteria(*kept, *changes, page.get()), 1);
    page[20][5] = BACTERIUM_COLOUR;
    markPageBox(*changes, 0, 14, 639, 27);
    EXPECT_EQ(countChangedBacteria(*kept, *changes, page.get()), 2);
    changes->food = 1; // a tallied bacterium
    page[200][300] = BACTERIUM_COLOUR;
    EXPECT_EQ(countChangedBacteria(*kept, *changes, page.get()), 3);
}

} // namespace
