#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "world/deaths_births.h"
#include "world/growth.h"
#include "world/host_vectors.h"
#include "world/status_line.h"
#include "world/movement.h"
#include "world_fixture.h"
#include "support/case_names.h"

namespace {

struct MovementTest : WorldTest {};

// --- the turn choice ---

struct TurnCase {
    std::int16_t genes[6];
    int remainder; // the draw reduced mod the sum of positive genes
    int turn;
};

const TurnCase TURN_CASES[] = {
    {{5, 0, 0, 0, 0, 0}, 0, 0},
    {{5, 0, 0, 0, 0, 0}, 4, 0},
    {{0, 0, 0, 0, 0, 7}, 0, 5},
    {{0, 0, 0, 0, 0, 7}, 6, 5},
    {{1, 1, 0, 0, 0, 0}, 0, 0},
    {{1, 1, 0, 0, 0, 0}, 1, 0}, // the running total reaches 1 at gene 0
    {{2, 0, 3, 0, 0, 0}, 2, 0},
    {{2, 0, 3, 0, 0, 0}, 3, 2},
    {{2, 0, 3, 0, 0, 0}, 4, 2},
    {{-5, 1, 0, 0, 0, 4}, 0, 1}, // negative genes count as 0
    {{-5, 1, 0, 0, 0, 4}, 1, 1},
    {{-5, 1, 0, 0, 0, 4}, 2, 5},
    {{0, 0, 3, 3, 3, 3}, 7, 4},
    {{0, 0, 3, 3, 3, 3}, 9, 4},
    {{0, 0, 3, 3, 3, 3}, 10, 5},
    // the sum passes 16 bits; every draw is below the first gene
    {{32767, 32767, 32767, 32767, 32767, 32767}, 32767, 0},
    {{1, 32767, 0, 0, 0, 0}, 1, 0},
    {{1, 32767, 0, 0, 0, 0}, 2, 1},
};

class TurnChoice : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnChoice, FirstPositiveGeneWhoseRunningTotalReachesTheDraw)
{
    const TurnCase& c = GetParam();
    int sum = 0;
    for (std::int16_t gene : c.genes)
        sum += gene > 0 ? gene : 0;
    std::uint32_t start = stateWhere([&](Lcg& lcg) { return lcg.next() % sum == c.remainder; });
    std::uint32_t randomState = start;
    EXPECT_EQ(chooseTurn(c.genes, randomState), c.turn);
    EXPECT_EQ(randomState, advanced(start, 1)) << "exactly one draw";
}

INSTANTIATE_TEST_SUITE_P(Genes, TurnChoice, ::testing::ValuesIn(TURN_CASES),
                         [](const testing::TestParamInfo<TurnCase>& param) {
                             const TurnCase& c = param.param;
                             return nameNumbers("genes", {c.genes[0], c.genes[1], c.genes[2], c.genes[3], c.genes[4],
                                                          c.genes[5]})
                                    + "_remainder" + nameNumber(c.remainder);
                         });

TEST(TurnChoiceWithoutPositiveGene, ReversesAndSpendsNoDraw)
{
    const std::int16_t cases[][6] = {{0, 0, 0, 0, 0, 0}, {-1, -2, -3, 0, -32768, -1}};
    for (const auto& genes : cases) {
        std::uint32_t randomState = 1234;
        EXPECT_EQ(chooseTurn(genes, randomState), 3);
        EXPECT_EQ(randomState, 1234u);
    }
}

TEST(TurnChoiceByGenes, SingleWeightsAlwaysWin)
{
    const std::int16_t first[6] = {5, 0, 0, 0, 0, 0};
    const std::int16_t last[6] = {0, 0, 0, 0, 0, 7};
    const std::int16_t pair[6] = {1, 1, 0, 0, 0, 0};
    std::uint32_t randomState = 0;
    seedRandom(randomState, 77);
    for (int n = 0; n < 1000; ++n) {
        ASSERT_EQ(chooseTurn(first, randomState), 0);
        ASSERT_EQ(chooseTurn(last, randomState), 5);
        ASSERT_EQ(chooseTurn(pair, randomState), 0);
    }
}

// Gene sets for comparing one way of choosing with another: wide and narrow
// spreads, many zeros and negatives, the extremes; from a generator of the
// test's own, so that the choices' draws stay apart from it.
struct GenePicker {
    std::uint32_t pick;

    int next()
    {
        pick = pick * 1103515245u + 12345u;
        return static_cast<int>(pick >> 8);
    }

    void fill(std::int16_t genes[6], int spread)
    {
        for (int k = 0; k < 6; ++k)
            genes[k] = static_cast<std::int16_t>(spread == 65536 ? next() % 65536 - 32768
                                                                 : next() % spread - spread / 2);
    }
};

std::string genesText(const std::int16_t genes[6])
{
    return nameNumbers("genes", {genes[0], genes[1], genes[2], genes[3], genes[4], genes[5]});
}

constexpr int SPREADS[] = {2, 5, 100, 65536};

// Takes every positive gene from the bugs of the set (bit k for the k-th).
void withoutPositiveGenes(std::int16_t (*genes)[6], int bugs, int noneBits)
{
    for (int bug = 0; bug < bugs; ++bug)
        for (int k = 0; k < 6; ++k)
            if ((noneBits >> bug & 1) != 0 && genes[bug][k] > 0)
                genes[bug][k] = static_cast<std::int16_t>(-genes[bug][k]);
}

// Whether turns chosen for several bugs at once, and the generator state they
// leave, are those of the bugs' choices one by one from the same start.
template <typename Turns>
::testing::AssertionResult chosenOneByOne(const std::int16_t (*genes)[6], int bugs, std::uint32_t start, Turns turns,
                                          std::uint32_t after)
{
    std::uint32_t state = start;
    for (int bug = 0; bug < bugs; ++bug) {
        const int oneByOne = chooseTurnOneByOne(genes[bug], state);
        if (turns.of(bug) != oneByOne)
            return ::testing::AssertionFailure() << "bug " << bug << " turns " << turns.of(bug) << ", not "
                                                 << oneByOne << ", with " << genesText(genes[bug]);
    }
    if (after != state)
        return ::testing::AssertionFailure() << "the generator is left at " << after << ", not " << state;
    return ::testing::AssertionSuccess();
}

// The choice made with the sums side by side must be the one-by-one choice for
// any genes.
TEST(TurnChoiceSideBySide, ChoosesAsTheOneByOneChoiceForAnyGenes)
{
    GenePicker picker{12345};
    for (int n = 0; n < 200000; ++n) {
        std::int16_t genes[6];
        picker.fill(genes, SPREADS[n % 4]);
        if (n % 7 == 0)
            genes[picker.next() % 6] = picker.next() % 2 == 0 ? 32767 : -32768;
        const auto start = static_cast<std::uint32_t>(picker.next());
        std::uint32_t wide = start;
        std::uint32_t oneByOne = start;
        ASSERT_EQ(chooseTurn(genes, wide), chooseTurnOneByOne(genes, oneByOne))
            << genesText(genes) << " state " << start;
        ASSERT_EQ(wide, oneByOne);
    }
}

// Four turns chosen at once must be the four chosen one after another, with
// the generator where those leave it, whichever of the four bugs have no
// positive gene and so spend no draw.
TEST(FourTurnsAtOnce, ChooseAsFourOneByOneChoicesForAnyGenes)
{
    GenePicker picker{777};
    for (int n = 0; n < 100000; ++n) {
        const int noneBits = n % 16; // every set of bugs without a positive gene
        std::int16_t genes[4][6];
        for (auto& bug : genes)
            picker.fill(bug, SPREADS[picker.next() % 4]);
        withoutPositiveGenes(genes, 4, noneBits);
        for (int bug = 0; bug < 4; ++bug)
            if ((noneBits >> bug & 1) == 0 && n % 5 == 0)
                genes[bug][picker.next() % 6] = 32767;
        const auto start = static_cast<std::uint32_t>(picker.next());
        std::uint32_t state = start;
        const FourTurns turns = chooseFourTurns(genes, state);
        ASSERT_TRUE(chosenOneByOne(genes, 4, start, turns, state)) << "case " << n;
    }
}

// Eight turns chosen at once must be the eight chosen one after another, with
// the generator where those leave it: for every set of bugs without a
// positive gene, and for sums on both sides of 2^15, past which the eight are
// chosen four at a time.
TEST(EightTurnsAtOnce, ChooseAsEightOneByOneChoicesForAnyGenes)
{
    // the sums of the positive genes are 32767 and 32768
    const std::int16_t widest[2][6] = {{5461, 5461, 5461, 5461, 5461, 5462}, {16384, -3, 0, 16384, 0, -32768}};
    const int narrowSpreads[] = {2, 5, 100, 10000};
    GenePicker picker{4242};
    for (int n = 0; n < 100000; ++n) {
        const int noneBits = n % 256; // every set of bugs without a positive gene
        std::int16_t genes[8][6];
        for (auto& bug : genes)
            picker.fill(bug, n % 5 == 0 ? SPREADS[picker.next() % 4] : narrowSpreads[picker.next() % 4]);
        withoutPositiveGenes(genes, 8, noneBits);
        if (n % 7 == 1 && (noneBits & 1) == 0)
            std::memcpy(genes[0], widest[n % 2], sizeof genes[0]);
        const auto start = static_cast<std::uint32_t>(picker.next());
        std::uint32_t state = start;
        const EightTurns turns = chooseEightTurns(genes, state);
        ASSERT_TRUE(chosenOneByOne(genes, 8, start, turns, state)) << "case " << n;
    }
}

// The choice built for AVX2 is the same source in another encoding, and must
// choose as the one-by-one choice does wherever the host runs it.
TEST(EightTurnsAtOnce, ChooseAlikeInTheBuildForAvx2)
{
    if (!hostHasAvx2())
        GTEST_SKIP() << "this host runs no AVX2";
    GenePicker picker{5151};
    for (int n = 0; n < 50000; ++n) {
        std::int16_t genes[8][6];
        for (auto& bug : genes)
            picker.fill(bug, SPREADS[picker.next() % 4]);
        withoutPositiveGenes(genes, 8, n % 256);
        const auto start = static_cast<std::uint32_t>(picker.next());
        std::uint32_t state = start;
        const EightTurns turns = chooseEightTurnsWithAvx2(genes, state);
        ASSERT_TRUE(chosenOneByOne(genes, 8, start, turns, state)) << "case " << n;
    }
}

// Whole turns with the move pass built for AVX2 and without must leave the
// same world, byte for byte, in the loop of every size and the general one.
TEST(MovePassForAvx2, LeavesTheWorldThePlainPassLeaves)
{
    if (!hostHasAvx2())
        GTEST_SKIP() << "this host runs no AVX2";
    auto withAvx2 = std::make_unique<World>();
    auto plain = std::make_unique<World>();
    for (int size = 1; size <= 9; ++size) {
        std::int16_t settings[SETTING_SLOTS];
        resetSettingsTable(settings);
        settings[SLOT_NOOFBUGS] = 15000;
        settings[SLOT_STARTSIZE] = static_cast<std::int16_t>(size <= 8 ? size : 3);
        settings[SLOT_SEED] = static_cast<std::int16_t>(size);
        settings[SLOT_INITIALENERGY] = 300;
        // past 8, sizes mutate, and the general pass moves the bugs
        settings[SLOT_CHANGESIZE] = static_cast<std::int16_t>(size <= 8 ? 0 : 1);
        startWorld(*withAvx2, settings);
        startWorld(*plain, settings);
        for (int turn = 0; turn < 40; ++turn)
            for (World* world : {withAvx2.get(), plain.get()}) {
                const WorkingValues& working = world->working;
                moveAndFeedWith(*world, world == withAvx2.get());
                scanDeathsAndBirths(*world);
                growBacteria(*world, working.probact, working.garden, working.gardenxsz, working.gardenysz);
                ++world->generation;
            }
        EXPECT_GT(plain->population, 0) << size;
        EXPECT_EQ(std::memcmp(withAvx2.get(), plain.get(), sizeof(World)), 0) << "size " << size;
    }
}

// --- stepping and the wrap ---

struct WrapCase {
    int x, y, heading;
    int newX, newY;
};

const WrapCase WRAP_CASES[] = {
    {628, 100, 1, 0, 101},   {628, 100, 2, 0, 99},    {0, 100, 4, 628, 99},
    {0, 100, 5, 628, 101},   {100, 330, 0, 100, 0},   {100, 0, 3, 100, 330},
    {100, 329, 0, 100, 0},   {100, 329, 1, 102, 330}, {627, 100, 1, 0, 101},
    {100, 1, 3, 100, 330},   {631, 333, 0, 0, 0},     {300, 200, 4, 298, 199},
    {1, 100, 5, 628, 101},   {626, 330, 2, 628, 329},
};

class Wrap : public MovementTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(Wrap, LandsOnTheOppositeLimitWhateverTheOvershoot)
{
    const WrapCase& c = GetParam();
    population = 1;
    placeBug(1, c.x, c.y, 1, 100, c.heading, {1, 0, 0, 0, 0, 0}); // always turn 0
    moveAndFeed(world);
    EXPECT_EQ(bugs.heading[1], c.heading);
    EXPECT_EQ(bugs.x[1], c.newX);
    EXPECT_EQ(bugs.y[1], c.newY);
}

INSTANTIATE_TEST_SUITE_P(Edges, Wrap, ::testing::ValuesIn(WRAP_CASES), [](const testing::TestParamInfo<WrapCase>& param) {
    const WrapCase& c = param.param;
    std::string name = "x";
    name += nameNumber(c.x);
    name += "_y";
    name += nameNumber(c.y);
    name += "_heading";
    name += nameNumber(c.heading);
    return name;
});

TEST_F(MovementTest, TheTurnIsAddedToTheHeading)
{
    population = 1;
    placeBug(1, 300, 200, 1, 100, 4, {0, 0, 0, 0, 0, 0}); // reverses: 4 + 3
    moveAndFeed(world);
    EXPECT_EQ(bugs.heading[1], 1);
    EXPECT_EQ(bugs.x[1], 302);
    EXPECT_EQ(bugs.y[1], 201);
}

// --- drawing and feeding ---

TEST_F(MovementTest, ErasesTheOldSquareAndDrawsTheNewOneInTheEnergyColour)
{
    population = 1;
    placeBug(1, 100, 100, 3, 230, 1, {1, 0, 0, 0, 0, 0}); // right and down
    setDrawColour(surface, 9);
    drawBugSquare(surface, 100, 100, 3);
    moveAndFeed(world);
    // colour from the energy before the turn: 230 / 115 + 1, though 229 is left
    EXPECT_TRUE(boxIs(102, 101, 105, 104, 3));
    EXPECT_EQ(bugs.energy[1], 229);
    EXPECT_EQ(bugs.age[1], 1);
    EXPECT_EQ(countWorldPixels(3), 16);
    EXPECT_EQ(countWorldPixels(9), 0);
}

// The colour the loop works out for each bug, against the status line's rule,
// at the edges of each colour and of the energy's range.
TEST_F(MovementTest, TheEnergyColourFollowsTheRuleForAnyEnergyAndStep)
{
    for (int step : {1, 7, 115, 2340, 32767})
        for (int energy : {-32768, -step - 1, -step, -1, 0, 1, step - 1, step, 14 * step - 1, 14 * step, 32767}) {
            if (energy < -32768 || energy > 32767)
                continue;
            SCOPED_TRACE(::testing::Message() << "step " << step << " energy " << energy);
            enterGraphics(surface);
            setOrigin(surface, FIELD_LEFT, FIELD_TOP);
            working.colourStep = static_cast<std::int16_t>(step);
            population = 1;
            placeBug(1, 100, 100, 3, energy, 0); // reverses to (100, 98)
            const int expected = drawableColour(bugColourIn(bugs, 1, 0, step));
            moveAndFeed(world);
            EXPECT_EQ(pixelAt(surface, 100, 98), expected);
            EXPECT_EQ(surface.drawColour, expected);
        }
}

TEST_F(MovementTest, AgeModeColoursByTheAgeBeforeTheTurn)
{
    colourMode = 1;
    population = 1;
    placeBug(1, 100, 100, 2, 100, 0, {1, 0, 0, 0, 0, 0});
    bugs.age[1] = 399;
    moveAndFeed(world);
    EXPECT_TRUE(boxIs(100, 102, 102, 104, 2));
    EXPECT_EQ(bugs.age[1], 400);
}

// A step across the right edge takes the bug far from its old square, so
// nothing it lands on has been erased first.
TEST_F(MovementTest, EatsSizeSquaredPixelsAndLosesTheLastRowAndColumn)
{
    population = 1;
    placeBug(1, 628, 100, 3, 100, 1, {1, 0, 0, 0, 0, 0}); // to (0, 101)
    setDrawColour(surface, BACTERIUM_COLOUR);
    fillBox(surface, 0, 101, 3, 104);
    plot(surface, 0, 105);
    moveAndFeed(world);
    EXPECT_EQ(bugs.energy[1], 100 - 1 + 9 * 40);
    // the 4 x 4 square covers all sixteen; only the one below it is left
    EXPECT_EQ(countWorldPixels(BACTERIUM_COLOUR), 1);
    EXPECT_EQ(pixelAt(surface, 0, 105), BACTERIUM_COLOUR);
}

TEST_F(MovementTest, FoodUnderTheOldSquareIsErasedBeforeTheCount)
{
    population = 1;
    placeBug(1, 200, 200, 3, 100, 0, {1, 0, 0, 0, 0, 0}); // old rows 200..203, new 202..205
    plotColour(200, 202, BACTERIUM_COLOUR); // inside both squares
    plotColour(201, 203, BACTERIUM_COLOUR);
    plotColour(202, 204, BACTERIUM_COLOUR); // only under the new square
    plotColour(210, 200, BACTERIUM_COLOUR); // nowhere near
    moveAndFeed(world);
    EXPECT_EQ(bugs.energy[1], 100 - 1 + 1 * 40);
    EXPECT_EQ(pixelAt(surface, 210, 200), BACTERIUM_COLOUR);
}

// Every size and heading, and steps that wrap, against the rule itself: on a
// page of food, a bug eats the first size rows and columns of its new square
// that lie on the page, except what its old square, erased first, covered.
// With the field where a run puts it, and where a loaded state may put it,
// lower and further right, so that squares at its edges reach past the page.
TEST_F(MovementTest, FoodUnderBothSquaresIsErasedBeforeTheCountForEverySizeAndStep)
{
    working.maxenergy = 32767;
    struct Start {
        int x, y;
    };
    struct Origin {
        int x, y;
    };
    int wraps = 0;
    for (Origin origin : {Origin{FIELD_LEFT, FIELD_TOP}, Origin{10, 20}})
        for (Start start : {Start{300, 150}, Start{WORLD_WIDTH, 150}, Start{300, 0}, Start{WORLD_WIDTH, WORLD_HEIGHT},
                            Start{WORLD_WIDTH + 3, WORLD_HEIGHT + 3}})
            for (int size = 1; size <= 8; ++size)
                for (int turn = 0; turn < 6; ++turn) {
                    SCOPED_TRACE(::testing::Message() << "origin " << origin.x << "," << origin.y << " from " << start.x
                                                      << "," << start.y << " size " << size << " turn " << turn);
                    enterGraphics(surface);
                    setOrigin(surface, origin.x, origin.y);
                    population = 1;
                    std::initializer_list<int> genes[6] = {{1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0},
                                                           {0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 1}};
                    placeBug(1, start.x, start.y, size, 100, 0, genes[turn]);
                    setDrawColour(surface, BACTERIUM_COLOUR);
                    fillBox(surface, -origin.x, -origin.y, SCREEN_WIDTH, SCREEN_HEIGHT);
                    // rows drawn or erased past the bottom of the page would land on the next
                    ASSERT_EQ(surface.drawPage, 0);
                    std::memset(surface.pixels[1], 7, sizeof surface.pixels[1]);
                    moveAndFeed(world);
                    int x = bugs.x[1];
                    int y = bugs.y[1];
                    bool wrapped = x != start.x + DX[turn] || y != start.y + DY[turn];
                    int eaten = 0;
                    for (int column = x; column < x + size; ++column)
                        for (int row = y; row < y + size; ++row) {
                            bool underOld = column >= start.x && column <= start.x + size && row >= start.y
                                && row <= start.y + size;
                            bool onPage = column + origin.x < SCREEN_WIDTH && row + origin.y < SCREEN_HEIGHT;
                            eaten += onPage && !underOld ? 1 : 0;
                        }
                    wraps += wrapped ? 1 : 0;
                    EXPECT_EQ(bugs.energy[1], 100 - 1 + eaten * working.bactenergy);
                    const std::uint8_t* nextPage = &surface.pixels[1][0][0];
                    EXPECT_TRUE(std::all_of(nextPage, nextPage + sizeof surface.pixels[1],
                                            [](std::uint8_t pixel) { return pixel == 7; }));
                }
    // per size and origin: two steps right from the right edge, three up from
    // the top, all but those up and up-left from the bottom right corner, and
    // all from past it, where seeding may put a bug
    EXPECT_EQ(wraps, 2 * 8 * (2 + 3 + 4 + 6));
}

TEST_F(MovementTest, SizeOneIsDrawnTwoByTwoAndEatsOnePixel)
{
    population = 1;
    placeBug(1, 50, 50, 1, 100, 0, {1, 0, 0, 0, 0, 0}); // to (50, 52)
    setDrawColour(surface, BACTERIUM_COLOUR);
    fillBox(surface, 50, 52, 51, 53);
    moveAndFeed(world);
    EXPECT_EQ(bugs.energy[1], 100 - 1 + 40);
    EXPECT_TRUE(boxIs(50, 52, 51, 53, 100 / 115 + 1));
    EXPECT_EQ(countPixels(49, 51, 52, 54, 0), 16 - 4);
}

TEST_F(MovementTest, EnergyIsCappedAtMaxenergy)
{
    struct Case {
        int energy, bacteria, expected;
    } cases[] = {
        {1500, 1, 1500}, {1490, 1, 1500}, {1461, 1, 1500}, {1460, 1, 1499}, {100, 0, 99}, {1, 0, 0}, {500, 9, 859},
    };
    for (const Case& c : cases) {
        enterGraphics(surface);
        setOrigin(surface, 4, 16);
        population = 1;
        placeBug(1, 628, 100, 3, c.energy, 1, {1, 0, 0, 0, 0, 0}); // to (0, 101)
        setDrawColour(surface, BACTERIUM_COLOUR);
        for (int n = 0; n < c.bacteria; ++n)
            plot(surface, n % 3, 101 + n / 3);
        moveAndFeed(world);
        EXPECT_EQ(bugs.energy[1], c.expected) << c.energy << " eating " << c.bacteria;
    }
}

TEST_F(MovementTest, AGainBeyondThirtyTwoBitsIsCappedNotWrapped)
{
    working.maxenergy = 32767;
    working.bactenergy = 32767;
    working.colourStep = computeColourStep(32767);
    population = 1;
    placeBug(1, 628, 330, 2000, 10, 1, {1, 0, 0, 0, 0, 0}); // to (0, 0), far from its erase
    setDrawColour(surface, BACTERIUM_COLOUR);
    fillBox(surface, -4, -16, 640, 350);
    moveAndFeed(world);
    EXPECT_EQ(bugs.energy[1], 32767);
}

TEST_F(MovementTest, OnlyColourFifteenIsFood)
{
    population = 1;
    placeBug(1, 628, 100, 3, 100, 1, {1, 0, 0, 0, 0, 0}); // to (0, 101)
    setDrawColour(surface, 14);
    fillBox(surface, 0, 101, 2, 103);
    for (int colour = 1; colour < 14; ++colour)
        plotColour(colour % 3, 101 + colour % 3, colour);
    moveAndFeed(world);
    EXPECT_EQ(bugs.energy[1], 99);
}

TEST_F(MovementTest, ABugDrawnInColourFifteenIsEatenByTheNext)
{
    working.maxenergy = 168;
    working.colourStep = computeColourStep(168); // 12: energy 168 gives colour 15
    working.bactenergy = 1;
    population = 2;
    placeBug(1, 100, 100, 3, 168, 0, {1, 0, 0, 0, 0, 0}); // drawn on rows 102..105
    placeBug(2, 100, 107, 3, 50, 3, {1, 0, 0, 0, 0, 0});  // eats rows 105..107
    moveAndFeed(world);
    EXPECT_EQ(bugs.energy[2], 50 - 1 + 3);
}

// --- resting bugs ---

TEST_F(MovementTest, WithoutRedrawARestingBugIsLeftAloneButAgesAndPays)
{
    working.changesize = 1;
    working.redraw = 1;
    population = 1;
    placeBug(1, 300, 100, 3, 500, 0, {1, 0, 0, 0, 0, 0});
    for (generation = 0; generation <= 6; ++generation) {
        // food on the bug: a moving bug erases it first, a resting one ignores it
        plotColour(301, bugs.y[1] + 1, BACTERIUM_COLOUR);
        std::vector<std::uint8_t> pixels(&surface.pixels[0][0][0], &surface.pixels[0][0][0] + sizeof surface.pixels[0]);
        std::uint32_t before = randomState;
        int y = bugs.y[1];
        moveAndFeed(world);
        bool moved = generation % 3 == 0;
        EXPECT_EQ(bugs.y[1] != y, moved) << generation;
        EXPECT_EQ(randomState != before, moved) << generation;
        if (!moved) {
            EXPECT_EQ(std::memcmp(pixels.data(), surface.pixels[0], sizeof surface.pixels[0]), 0) << generation;
        }
        EXPECT_EQ(bugs.age[1], generation + 1);
    }
    EXPECT_EQ(bugs.y[1], 106);
    EXPECT_EQ(bugs.energy[1], 500 - 7);
}

TEST_F(MovementTest, WithRedrawARestingBugIsRepaintedInItsCurrentColour)
{
    working.changesize = 1;
    working.redraw = 2;
    generation = 1;
    population = 1;
    placeBug(1, 300, 100, 3, 345, 0, {1, 0, 0, 0, 0, 0}); // colour 4
    setDrawColour(surface, 9);
    drawBugSquare(surface, 300, 100, 3);
    plotColour(300, 100, BACTERIUM_COLOUR); // food that grew on it: destroyed, not eaten
    plotColour(305, 100, 7);                 // beside the square: untouched
    moveAndFeed(world);
    EXPECT_EQ(bugs.x[1], 300);
    EXPECT_EQ(bugs.y[1], 100);
    EXPECT_TRUE(boxIs(300, 100, 303, 103, 4));
    EXPECT_EQ(bugs.energy[1], 344);
    EXPECT_EQ(pixelAt(surface, 305, 100), 7);
}

TEST_F(MovementTest, RedrawDoesNothingWithoutSizeChange)
{
    for (std::int16_t redraw : {std::int16_t{1}, std::int16_t{2}}) {
        working.changesize = 0;
        working.redraw = redraw;
        generation = 1;
        population = 1;
        placeBug(1, 300, 100, 3, 500, 0, {1, 0, 0, 0, 0, 0});
        moveAndFeed(world);
        EXPECT_EQ(bugs.y[1], 102) << redraw;
    }
}

TEST_F(MovementTest, MovingTurnsFollowTheSizeForAnyGeneration)
{
    struct Case {
        std::int32_t generation;
        int size;
        bool moves;
    } cases[] = {
        {0, 5, true},          {5, 5, true},           {7, 5, false},        {4, 1, true},
        {INT_MAX, 32767, false},  {INT_MAX - 1, 32767, true}, {INT_MAX, 2, false},
        {INT_MIN, 2, true},    {-3, 2, false},
    };
    working.changesize = 1;
    working.redraw = 1;
    for (const Case& c : cases) {
        generation = c.generation;
        population = 1;
        placeBug(1, 300, 100, c.size, 500, 0, {1, 0, 0, 0, 0, 0});
        moveAndFeed(world);
        EXPECT_EQ(bugs.y[1] != 100, c.moves) << c.generation << " size " << c.size;
    }
}

TEST_F(MovementTest, VisitsOnlySlotsOneToPopulation)
{
    population = 0;
    placeBug(0, 100, 100, 3, 500, 0, {1, 0, 0, 0, 0, 0});
    placeBug(1, 200, 100, 3, 500, 0, {1, 0, 0, 0, 0, 0});
    moveAndFeed(world);
    EXPECT_EQ(bugs.y[0], 100);
    EXPECT_EQ(bugs.y[1], 100);
    EXPECT_EQ(countWorldPixels(0), (WORLD_WIDTH + 1) * (WORLD_HEIGHT + 1));
}

// One bug of another size among bugs of one size, at every place of small
// populations and of the last few slots of larger ones: it moves as its own
// size, its square reaching the column and row that one of the others' would not.
TEST_F(MovementTest, ABugOfItsOwnSizeAmongOthersMovesAsItsSizeWhereverItIs)
{
    const int populations[] = {1, 2, 7, 8, 9, 15, 16, 17};
    for (const int count : populations)
        for (int odd = 1; odd <= count; ++odd) {
            SCOPED_TRACE(std::to_string(count) + " bugs, slot " + std::to_string(odd));
            clearPage(surface);
            population = static_cast<std::int16_t>(count);
            for (int slot = 1; slot <= count + 8; ++slot)
                placeBug(slot, 30 * slot, 100, slot == odd ? 6 : 3, 500, 0, {1, 0, 0, 0, 0, 0});
            moveAndFeed(world);
            const int x = 30 * odd;
            EXPECT_EQ(bugs.y[odd], 102);
            EXPECT_NE(pixelAt(surface, x + 6, 108), 0);
            EXPECT_EQ(pixelAt(surface, x + 7, 109), 0);
        }
}

TEST_F(MovementTest, ABugSquareFarRightIsClippedNotWrapped)
{
    setDrawColour(surface, 5);
    drawBugSquare(surface, 32000, 100, 32000);
    drawBugSquare(surface, 630, 100, 32767);
    EXPECT_EQ(pixelAt(surface, 0, 100), 0);
    EXPECT_EQ(pixelAt(surface, 630, 100), 5);
    EXPECT_EQ(pixelAt(surface, 635, 345 - 16), 5);
}

} // namespace
