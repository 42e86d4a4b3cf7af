#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "world/status_line.h"
#include "world/deaths_births.h"
#include "world/movement.h"
#include "world_fixture.h"
#include "support/case_names.h"

namespace {

struct DeathsBirthsTest : WorldTest {
    void SetUp() override
    {
        WorldTest::SetUp();
        working.breedage = 800;
        working.breedenergy = 1000;
    }

    // A bug that neither dies nor breeds this scan.
    void placeQuiet(int slot, int x)
    {
        placeBug(slot, x, 100, 3, 500, 2, {slot, 0, 0, 0, 0, 0});
        bugs.age[slot] = 10;
    }

    // A bug that breeds this scan.
    void placeReady(int slot, int x, int energy = 1200)
    {
        placeBug(slot, x, 100, 3, energy, 2, {slot, 10, 20, 30, 40, 50});
        bugs.age[slot] = 801;
    }

    // A bug at or next to the edge of dying or of breeding, by `draw`: an
    // energy of 1, the lowest, or at the energy threshold; an age at its
    // threshold, the lowest, or past a wrap.
    void placeOnAThreshold(int slot, int draw)
    {
        const std::int16_t energies[] = {1, INT16_MIN, 1000, 1001, INT16_MAX};
        const std::int32_t ages[] = {800, 801, INT32_MIN, INT32_MAX, 0};
        bugs.energy[slot] = energies[draw % 5];
        bugs.age[slot] = ages[draw / 5 % 5];
    }

    std::string populationText() const { return std::string(&surface.text[0][0][74], 6); }

    // The scan as its rule reads, slot by slot, to hold the world's own scan to.
    void scanSlotBySlot()
    {
        for (int i = 1; i <= population; ++i)
            if (bugs.energy[i] < 1)
                killBug(world, static_cast<std::int16_t>(i));
        const int count = population;
        for (int i = 1; i <= count; ++i) {
            bool ready =
                bugs.age[i] > working.breedage && bugs.energy[i] > working.breedenergy && population < MAX_BUGS;
            if (!ready)
                continue;
            setDrawColour(surface, 0);
            drawBugSquare(surface, bugs.x[i], bugs.y[i], bugs.size[i]);
            breedBug(world, static_cast<std::int16_t>(i));
        }
    }
};

// --- deaths ---

TEST_F(DeathsBirthsTest, TheLastSlotDiesOntoItself)
{
    population = 3;
    for (int slot = 1; slot <= 3; ++slot)
        placeQuiet(slot, 100 * slot);
    bugs.energy[3] = 0;
    setDrawColour(surface, 6);
    drawBugSquare(surface, 300, 100, 3);
    scanDeathsAndBirths(world);
    EXPECT_EQ(population, 2);
    EXPECT_EQ(bugs.genes[1][0], 1);
    EXPECT_EQ(bugs.genes[2][0], 2);
    EXPECT_TRUE(boxIs(300, 100, 303, 103, 0)) << "the dead bug's square is erased";
    EXPECT_EQ(populationText(), "2     ");
}

TEST_F(DeathsBirthsTest, TheBugMovedIntoAFreedSlotIsNotExaminedAgain)
{
    population = 4;
    for (int slot = 1; slot <= 4; ++slot)
        placeQuiet(slot, 100 * slot);
    bugs.energy[1] = 0;
    bugs.energy[4] = -3; // starved too, but moved into slot 1 first
    scanDeathsAndBirths(world);
    EXPECT_EQ(population, 3);
    EXPECT_EQ(bugs.genes[1][0], 4);
    EXPECT_EQ(bugs.energy[1], -3);
    EXPECT_EQ(bugs.x[1], 400);
    EXPECT_EQ(bugs.genes[4][0], 4) << "the old last slot keeps its copy";
    // its own square is still on the screen; only bug 1's was erased
    scanDeathsAndBirths(world);
    EXPECT_EQ(population, 2);
    EXPECT_EQ(bugs.genes[1][0], 3);
}

TEST_F(DeathsBirthsTest, EveryBugDyingEndsWithAnEmptyWorld)
{
    population = 5;
    for (int slot = 1; slot <= 5; ++slot) {
        placeQuiet(slot, 100 * slot);
        bugs.energy[slot] = 0;
    }
    // slots 1, 2, 3 die in turn, each replaced by the last; the bugs moved in
    // wait for the next scan
    scanDeathsAndBirths(world);
    EXPECT_EQ(population, 2);
    scanDeathsAndBirths(world);
    EXPECT_EQ(population, 1);
    scanDeathsAndBirths(world);
    EXPECT_EQ(population, 0);
    scanDeathsAndBirths(world);
    EXPECT_EQ(population, 0);
}

TEST_F(DeathsBirthsTest, AutoAveragesRefreshAfterADeath)
{
    population = 2;
    placeQuiet(1, 100);
    placeQuiet(2, 200);
    bugs.energy[2] = 0;
    autoAverages = 1;
    scanDeathsAndBirths(world);
    EXPECT_EQ(std::string(&surface.text[0][0][34], 4), "1.0 ");
    autoAverages = 0;
    placeQuiet(2, 200);
    bugs.genes[1][0] = 7;
    population = 2;
    bugs.energy[2] = 0;
    scanDeathsAndBirths(world);
    EXPECT_EQ(std::string(&surface.text[0][0][34], 4), "1.0 ") << "left as it was";
}

// --- which bugs breed ---

struct BreedCase {
    std::int32_t age;
    int energy;
    bool breeds;
};

const BreedCase BREED_CASES[] = {
    {801, 1001, true},  {800, 1001, false}, {801, 1000, false}, {800, 1000, false},
    {100000, 32767, true}, {-5, 1200, false}, {801, -1, false},
};

TEST_F(DeathsBirthsTest, BothThresholdsMustBeExceeded)
{
    for (const BreedCase& c : BREED_CASES) {
        population = 1;
        placeReady(1, 100, c.energy);
        bugs.age[1] = c.age;
        scanDeathsAndBirths(world);
        int expected = c.breeds ? 2 : (c.energy < 1 ? 0 : 1);
        EXPECT_EQ(population, expected) << c.age << ' ' << c.energy;
    }
}

TEST_F(DeathsBirthsTest, OneBelowTheLimitAllowsExactlyOneBirth)
{
    population = MAX_BUGS - 1;
    for (int slot = 1; slot <= population; ++slot)
        placeQuiet(slot, slot % 600);
    for (int slot : {5, 9, 200})
        placeReady(slot, 300);
    scanDeathsAndBirths(world);
    EXPECT_EQ(population, MAX_BUGS);
    EXPECT_EQ(bugs.age[5], 0);
    EXPECT_EQ(bugs.x[MAX_BUGS], 300);
    for (int slot : {9, 200}) {
        EXPECT_EQ(bugs.age[slot], 801) << slot;
        EXPECT_EQ(bugs.energy[slot], 1200) << slot;
    }
    EXPECT_EQ(bugs.age[MAX_BUGS + 1], 0) << "nothing written past the limit";
}

TEST_F(DeathsBirthsTest, BugsBornInThePassWaitAndMovedBugsAreExamined)
{
    seedRandom(randomState, 0);
    population = 3;
    placeQuiet(1, 100);
    bugs.energy[1] = 0;
    placeQuiet(2, 200);
    placeReady(3, 300); // moved into slot 1 by the death, then breeds there
    scanDeathsAndBirths(world);
    EXPECT_EQ(population, 3);
    EXPECT_EQ(bugs.age[1], 0);
    EXPECT_EQ(bugs.x[3], 300);
    EXPECT_EQ(bugs.age[3], 0);
    EXPECT_EQ(randomState, advanced(0, 4)) << "one birth, four draws";
}

TEST_F(DeathsBirthsTest, ANewbornThatQualifiesWaitsForTheNextScan)
{
    working.breedage = -1; // from a settings file: age 0 is old enough
    working.breedenergy = 10;
    working.newenergy = 40;
    population = 1;
    placeReady(1, 300);
    scanDeathsAndBirths(world);
    EXPECT_EQ(population, 2);
    scanDeathsAndBirths(world);
    EXPECT_EQ(population, 4);
}

TEST_F(DeathsBirthsTest, BreedingErasesTheParentsSquare)
{
    population = 1;
    placeReady(1, 300);
    setDrawColour(surface, 6);
    drawBugSquare(surface, 300, 100, 3);
    plotColour(303, 103, BACTERIUM_COLOUR);
    scanDeathsAndBirths(world);
    EXPECT_TRUE(boxIs(300, 100, 303, 103, 0));
    EXPECT_EQ(populationText(), "2     ");
}

// --- the split ---

struct SplitCase {
    std::int16_t changesize, sizerndtype, maxsize;
    int parentSize;
    int childOutcome, childStep, parentOutcome, parentStep; // step: +1, -1 or 0 when not drawn
    int childSize, parentSize2;
};

const SplitCase SPLIT_CASES[] = {
    // genes only
    {0, 1, 8, 3, 2, 0, 4, 0, 3, 3},
    {0, 1, 8, 3, 5, 0, 5, 0, 3, 3},
    // outcome 6 with sizerndtype 2, whatever changesize, past maxsize
    {0, 2, 8, 3, 6, 0, 6, 0, 4, 2},
    {1, 2, 8, 8, 6, 0, 0, 0, 9, 8},
    {0, 2, 8, 1, 1, 0, 6, 0, 1, 1},
    {0, 2, 8, 32767, 6, 0, 6, 0, 32767, 32766},
    // independent steps, clamped to 1..maxsize
    {1, 1, 8, 1, 0, -1, 0, -1, 1, 1},
    {1, 1, 8, 8, 0, +1, 0, +1, 8, 8},
    {1, 1, 8, 4, 0, +1, 0, -1, 5, 3},
    {1, 1, 8, 12, 0, -1, 0, -1, 8, 8},
};

class Split : public DeathsBirthsTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(Split, DrawsOutcomeHeadingStepForTheChildThenTheParent)
{
    const SplitCase& c = GetParam();
    working.changesize = c.changesize;
    working.sizerndtype = c.sizerndtype;
    working.maxsize = c.maxsize;
    const int modulus = c.sizerndtype == 1 ? 6 : 7;
    const bool steps = c.changesize == 1 && c.sizerndtype == 1;
    auto stepOf = [](int draw) { return draw % 2 == 0 ? 1 : -1; };
    std::uint32_t start = stateWhere([&](Lcg& lcg) {
        if (lcg.next() % modulus != c.childOutcome)
            return false;
        lcg.next();
        if (steps && stepOf(lcg.next()) != c.childStep)
            return false;
        if (lcg.next() % modulus != c.parentOutcome)
            return false;
        lcg.next();
        return !steps || stepOf(lcg.next()) == c.parentStep;
    });
    // the heading draws, read back from an independent copy of the generator
    Lcg lcg{start};
    lcg.next();
    int childHeading = lcg.next() % 6;
    if (steps)
        lcg.next();
    lcg.next();
    int parentHeading = lcg.next() % 6;
    if (steps)
        lcg.next();

    population = 2;
    placeQuiet(1, 50);
    placeReady(2, 300);
    bugs.size[2] = static_cast<std::int16_t>(c.parentSize);
    bugs.heading[2] = 5;
    randomState = start;
    breedBug(world, 2);

    EXPECT_EQ(randomState, lcg.state) << "four draws, or six with independent steps";
    EXPECT_EQ(population, 3);
    const std::int16_t parentGenes[6] = {2, 10, 20, 30, 40, 50};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(bugs.genes[3][k], parentGenes[k] + (k == c.childOutcome)) << k;
        EXPECT_EQ(bugs.genes[2][k], parentGenes[k] - (k == c.parentOutcome)) << k;
    }
    EXPECT_EQ(bugs.size[3], c.childSize);
    EXPECT_EQ(bugs.size[2], c.parentSize2);
    EXPECT_EQ(bugs.heading[3], childHeading);
    EXPECT_EQ(bugs.heading[2], parentHeading);
    EXPECT_EQ(bugs.x[3], 300);
    EXPECT_EQ(bugs.y[3], 100);
    EXPECT_EQ(bugs.age[3], 0);
    EXPECT_EQ(bugs.age[2], 0);
    EXPECT_EQ(bugs.energy[3], 40);
    EXPECT_EQ(bugs.energy[2], 40);
    EXPECT_EQ(bugs.genes[1][0], 1) << "other bugs untouched";
}

INSTANTIATE_TEST_SUITE_P(Mutations, Split, ::testing::ValuesIn(SPLIT_CASES),
                         [](const testing::TestParamInfo<SplitCase>& param) {
                             const SplitCase& c = param.param;
                             return "changesize" + nameNumber(c.changesize) + "_sizerndtype" + nameNumber(c.sizerndtype)
                                    + "_size" + nameNumber(c.parentSize) + "_outcomes" + nameNumber(c.childOutcome)
                                    + "_" + nameNumber(c.parentOutcome) + "_steps" + nameNumber(c.childStep) + "_"
                                    + nameNumber(c.parentStep);
                         });

TEST_F(DeathsBirthsTest, BothDrawsNamingOneGeneLeaveTheBugsTwoApart)
{
    std::uint32_t start = stateWhere([](Lcg& lcg) {
        int child = lcg.next() % 6;
        lcg.next();
        return child == 3 && lcg.next() % 6 == 3;
    });
    population = 1;
    placeReady(1, 300);
    randomState = start;
    breedBug(world, 1);
    EXPECT_EQ(bugs.genes[2][3] - bugs.genes[1][3], 2);
}

TEST_F(DeathsBirthsTest, GenesWrapAsSixteenBitValues)
{
    population = 1;
    placeReady(1, 300);
    for (int k = 0; k < 6; ++k)
        bugs.genes[1][k] = k % 2 == 0 ? 32767 : -32768;
    randomState = stateWhere([](Lcg& lcg) {
        int child = lcg.next() % 6;
        lcg.next();
        return child == 0 && lcg.next() % 6 == 1;
    });
    breedBug(world, 1);
    EXPECT_EQ(bugs.genes[2][0], -32768);
    EXPECT_EQ(bugs.genes[1][1], 32767);
}

TEST_F(DeathsBirthsTest, NewEnergyIsFixedOrAShareOfTheParents)
{
    struct Case {
        std::int16_t type;
        int parentEnergy;
        int expected;
    } cases[] = {
        {1, 1500, 40}, {1, 1001, 40}, {0, 1001, 250}, {0, 1500, 375}, {3, 1500, 375}, {2, 1003, 250},
    };
    working.newenergy = 40;
    working.percentenergy = 25;
    for (const Case& c : cases) {
        working.newenergytype = c.type;
        population = 1;
        placeReady(1, 300, c.parentEnergy);
        breedBug(world, 1);
        EXPECT_EQ(bugs.energy[2], c.expected) << c.type << ' ' << c.parentEnergy;
        EXPECT_EQ(bugs.energy[1], c.expected) << c.type << ' ' << c.parentEnergy;
    }
}

TEST_F(DeathsBirthsTest, AShareOfAHugeEnergyIsFormedInThirtyTwoBits)
{
    working.newenergytype = 0;
    working.percentenergy = 32767; // from a settings file: no range applies
    population = 1;
    placeReady(1, 300, 32767);
    breedBug(world, 1);
    EXPECT_EQ(bugs.energy[2], static_cast<std::int16_t>(32767 * 32767 / 100));
}

TEST_F(DeathsBirthsTest, RandomStepFollowsTheParityOfTheDraw)
{
    seedRandom(randomState, 1); // draws 41, 18467, 6334, 26500
    EXPECT_EQ(randomStep(world), -1);
    EXPECT_EQ(randomStep(world), -1);
    EXPECT_EQ(randomStep(world), 1);
    EXPECT_EQ(randomStep(world), 1);
}

TEST_F(DeathsBirthsTest, KillBugDrawsNothingForTheMovedBug)
{
    population = 3;
    for (int slot = 1; slot <= 3; ++slot)
        placeQuiet(slot, 100 * slot);
    killBug(world, 1);
    EXPECT_EQ(population, 2);
    EXPECT_EQ(bugs.x[1], 300);
    EXPECT_EQ(countWorldPixels(0), (WORLD_WIDTH + 1) * (WORLD_HEIGHT + 1));
}

// Large populations, where whole blocks of bugs are passed over at once:
// starving and ready bugs at different places of a block, in runs, in the last
// slots (which killing moves forward), and births that reach the store's limit.
// The whole surface is compared: the scan draws the population once at its end
// where the rule draws it at every death and birth, and with the averages
// refreshed at each it draws both every time.
TEST_F(DeathsBirthsTest, ALargeScanDoesWhatTheSlotBySlotRuleDoes)
{
    struct Case {
        const char* name;
        int population;
        int starveEvery; // 0: nobody starves
        int readyEvery;  // 0: nobody is ready
        bool onThresholds = false; // the others lie on a threshold, or one past it, of either test
    };
    // a bug k slots after the last one looked at one by one lies at place
    // (k - 1) % 8 of its block: 16 puts each last, 97 and 89 first, 13 and 7
    // in the middle
    const Case cases[] = {
        {"nobody", 4000, 0, 0},
        {"starving, last in a block", 4000, 16, 0},
        {"starving, first in a block", 4000, 97, 0},
        {"many starve", 4000, 3, 0},
        {"ready, last in a block", 4000, 0, 16},
        {"ready, first in a block", 4000, 0, 89},
        {"both", 4000, 13, 7},
        {"births reach the limit", MAX_BUGS - 20, 0, 5},
        // the deaths free slots for the ready bugs before the first of them
        {"a full store frees slots", MAX_BUGS, 9000, 7},
        {"every bug starves", 1000, 1, 0},
        // the population's text grows and shrinks within one scan
        {"deaths cross ten", 12, 1, 0},
        {"births cross a hundred", 95, 0, 1},
        {"on the thresholds", 4000, 0, 0, true},
        {"on the thresholds, some ready", 4000, 0, 29, true},
        {"on the thresholds, some starving", 4000, 31, 0, true},
    };
    for (int refreshed = 0; refreshed <= 1; ++refreshed) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (refreshed == 1 ? ", averages refreshed" : ""));
            resetWorld(world);
            world.autoAverages = static_cast<std::int16_t>(refreshed);
            useDefaultWorkingValues(world);
            working.breedage = 800;
            working.breedenergy = 1000;
            enterGraphics(surface);
            setOrigin(surface, 4, 16);
            seedRandom(randomState, 7);
            population = static_cast<std::int16_t>(c.population);
            Lcg spread{12345};
            for (int slot = 1; slot <= c.population; ++slot) {
                placeQuiet(slot, spread.next() % WORLD_WIDTH);
                bugs.y[slot] = static_cast<std::int16_t>(spread.next() % WORLD_HEIGHT);
                // the last slots starve too, so that killing moves starving bugs forward
                bool starves = c.starveEvery > 0 && (slot % c.starveEvery == 0 || slot > c.population - 3);
                if (starves)
                    bugs.energy[slot] = static_cast<std::int16_t>(-(spread.next() % 3));
                else if (c.readyEvery > 0 && slot % c.readyEvery == 0)
                    placeReady(slot, bugs.x[slot]);
                else if (c.onThresholds)
                    placeOnAThreshold(slot, spread.next());
            }
            // a longer number left on the status line, so that any cell the
            // scan's texts reach but its last one does not shows
            const std::int16_t count = population;
            population = 12345;
            showPopulation(world);
            population = count;
            // a world is a value: the scan of a copy is what to expect
            auto before = std::make_unique<World>(world);
            scanSlotBySlot();
            auto expected = std::make_unique<World>(world);
            world = *before;
            scanDeathsAndBirths(world);
            EXPECT_EQ(population, expected->population);
            EXPECT_EQ(randomState, expected->randomState);
            EXPECT_EQ(std::memcmp(&bugs, &expected->bugs, sizeof bugs), 0);
            EXPECT_EQ(std::memcmp(&surface, &expected->surface, sizeof surface), 0);
        }
    }
}

// Small populations, whose last bugs make a block of fewer than eight: one
// bug that starves or is ready at each place of the population, with the
// slots past it holding bugs that would starve or breed if they were live.
TEST_F(DeathsBirthsTest, ASmallScanFindsTheOneBugToKillOrBreedWhereverItIs)
{
    const int populations[] = {1, 2, 5, 7, 8, 9, 12, 15, 16, 17, 23};
    for (const int count : populations)
        for (int flagged = 1; flagged <= count; ++flagged)
            for (const bool starves : {true, false}) {
                SCOPED_TRACE(std::to_string(count) + " bugs, slot " + std::to_string(flagged)
                             + (starves ? " starves" : " is ready"));
                resetWorld(world);
                useDefaultWorkingValues(world);
                working.breedage = 800;
                working.breedenergy = 1000;
                enterGraphics(surface);
                setOrigin(surface, 4, 16);
                seedRandom(randomState, 11);
                population = static_cast<std::int16_t>(count);
                for (int slot = 1; slot <= count + 8; ++slot) {
                    placeQuiet(slot, 20 * slot);
                    if (slot > count)
                        slot % 2 == 0 ? placeReady(slot, 20 * slot) : void(bugs.energy[slot] = 0);
                }
                if (starves)
                    bugs.energy[flagged] = 0;
                else
                    placeReady(flagged, 20 * flagged);
                auto before = std::make_unique<World>(world);
                scanSlotBySlot();
                auto expected = std::make_unique<World>(world);
                world = *before;
                EXPECT_TRUE(scanDeathsAndBirths(world));
                EXPECT_EQ(population, expected->population);
                EXPECT_EQ(randomState, expected->randomState);
                EXPECT_EQ(std::memcmp(&bugs, &expected->bugs, sizeof bugs), 0);
                EXPECT_EQ(std::memcmp(&surface, &expected->surface, sizeof surface), 0);
            }
}

} // namespace
