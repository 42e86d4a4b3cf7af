#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "config/settings.h"
#include "config/settings_file.h"
#include "platform/text_file.h"
#include "world/measure.h"
#include "world/page_changes.h"
#include "world/run.h"
#include "world/world.h"

// The count a row keeps through the turns' marks must be the page's count
// after every turn, whatever the turn drew: moves and wraps, deaths, births,
// the garden, the status line's counts and generation, and a crowd too large
// to mark.
namespace {

std::string repositoryPath(const std::string& relative)
{
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/tests/world/")) + "/" + relative;
}

struct KeptCase {
    const char* file;
    std::int16_t seed;
    std::int16_t bugs; // the file's noofbugs when 0
    int turns;
    int every;           // a row every so many turns
    bool autoAverages;   // the g key: the averages written at each death and birth
    bool generationShown; // the t key
};

void PrintTo(const KeptCase& c, std::ostream* out)
{
    *out << c.file << " seed " << c.seed << " every " << c.every << (c.autoAverages ? " g" : "")
         << (c.generationShown ? " t" : "");
}

class KeptCount : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptCount, EqualsTheWholePageCountAtEveryRow)
{
    const KeptCase& c = GetParam();
    std::int16_t settings[SETTING_SLOTS];
    resetSettingsTable(settings);
    ASSERT_TRUE(readSettingsFile(openTextFile(repositoryPath(c.file).c_str()), settings).allKnown) << c.file;
    settings[SLOT_SEED] = c.seed;
    if (c.bugs != 0)
        settings[SLOT_NOOFBUGS] = c.bugs;
    auto world = std::make_unique<World>();
    startWorld(*world, settings);
    world->autoAverages = c.autoAverages ? 1 : 0;
    world->generationDisplay = c.generationShown ? 1 : 0;

    auto changes = std::make_unique<PageChanges>();
    auto kept = std::make_unique<KeptBacteria>();
    bool belowMarks = false;
    bool aboveMarks = false;
    for (int turn = 1; turn <= c.turns && world->population > 0; ++turn) {
        runTurn(*world, nullptr, changes.get());
        (world->population > MARKED_POPULATION ? aboveMarks : belowMarks) = true;
        if (turn % c.every != 0)
            continue;
        const std::int32_t whole = countBacteria(world->surface.pixels[0]);
        ASSERT_EQ(countChangedBacteria(*kept, *changes, world->surface.pixels[0]), whole) << "turn " << turn;
    }
    // a crowd that starves goes from the whole count to the tiles
    if (c.bugs > MARKED_POPULATION) {
        EXPECT_TRUE(aboveMarks && belowMarks);
    }
}

// Small worlds with deaths and births, the garden's growth, big bugs that
// reach past the page's edges, a crowd too large to mark, and one that
// starves from above the marks' limit to below it.
const KeptCase KEPT_CASES[] = {
    {"examples/default.gnt", 33, 0, 3000, 1, false, false},
    {"examples/default.gnt", 7, 0, 1500, 1, true, true},
    {"examples/default.gnt", 9, 0, 1500, 7, false, true},
    {"examples/garden.gnt", 33, 0, 1500, 1, false, false},
    {"examples/garden.gnt", 5, 0, 800, 3, true, false},
    {"bench/settings/bugs16-size8.gnt", 2, 0, 1500, 1, false, false},
    {"bench/settings/bugs16-size1.gnt", 4, 0, 1500, 1, true, true},
    {"bench/settings/sizechange-on.gnt", 2, 0, 200, 1, false, false},
    {"examples/default.gnt", 3, 300, 600, 1, true, false},
};

INSTANTIATE_TEST_SUITE_P(Worlds, KeptCount, ::testing::ValuesIn(KEPT_CASES));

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

} // namespace
