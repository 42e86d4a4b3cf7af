#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "world/bug_colour.h"
#include "world/eight_bugs.h"
#include "world/host_vectors.h"
#include "world/movement.h"
#include "world_fixture.h"

// The loop of one size works a block of eight bugs out side by side and moves
// only their squares one by one; these tests hold it to the move of one bug
// at a time.
namespace {

#if defined(__SSE2__)
// Every energy, eight at a time, takes the colour of the rule, for colour steps
// small and large: the float division must cut every quotient as C++ does.
TEST(EightEnergyColours, AreTheRulesForEveryEnergy)
{
    for (int step = 1; step <= 32767; step = step < 40 ? step + 1 : step * 3 + 1) {
        const __m128 divisor = _mm_set1_ps(static_cast<float>(step));
        for (int first = -32768; first < 32768; first += 8) {
            std::int16_t energies[8];
            for (int k = 0; k < 8; ++k)
                energies[k] = static_cast<std::int16_t>(first + k);
            std::uint64_t words[8];
            energyColourWords(_mm_loadu_si128(reinterpret_cast<const __m128i*>(energies)), divisor, words);
            for (int k = 0; k < 8; ++k) {
                const int rule = drawableColour(static_cast<std::int16_t>(energies[k] / step + 1));
                ASSERT_EQ(words[k], EVERY_BYTE * static_cast<std::uint8_t>(rule))
                    << "step " << step << " energy " << energies[k];
            }
        }
    }
}
#endif

// The settings a block is moved with: the colour step, the food's worth and
// the cap on energy.
struct Feeding {
    const char* name;
    int colourStep;
    int bactenergy;
    int maxenergy;
};

const Feeding FEEDINGS[] = {
    {"defaults", 0, 0, 0},             // 0: the defaults stay
    {"bigMealsCapped", 115, 2000, 30000},
    {"stepOfOneFullStore", 1, 40, 32767},
    {"costlyFoodLowCap", 32767, -300, 100},
};

struct Crowd {
    int size;
    int colourMode;
    Feeding feeding;
    bool withAvx2;
};

void PrintTo(const Crowd& crowd, std::ostream* out)
{
    *out << "size " << crowd.size << ", colour mode " << crowd.colourMode << ", " << crowd.feeding.name
         << (crowd.withAvx2 ? ", AVX2" : "");
}

std::string crowdName(const ::testing::TestParamInfo<Crowd>& info)
{
    const Crowd& c = info.param;
    return "size" + std::to_string(c.size) + (c.colourMode == 0 ? "_energy_" : "_age_") + c.feeding.name
        + (c.withAvx2 ? "_avx2" : "_plain");
}

// A test's own generator, apart from the world's.
struct Picker {
    std::uint32_t state;

    int below(int limit)
    {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(limit));
    }

    template <typename T, std::size_t N>
    T of(const T (&values)[N])
    {
        return values[below(static_cast<int>(N))];
    }
};

class OneSizeBlocks : public WorldTest, public ::testing::WithParamInterface<Crowd> {
protected:
    // Bugs of one size, half of them packed round one place so that their
    // squares overlap and eat each other's food, half on and beside the
    // field's edges heading anywhere, so that many steps wrap; with energies
    // at the range's ends and on the colour bands' edges, ages on the age
    // bands' edges and wrapped, and some bugs with no positive gene. The page
    // holds food and other colours where the bugs go.
    void placeCrowd(int count, std::uint32_t seed)
    {
        const Crowd& crowd = GetParam();
        if (crowd.feeding.colourStep > 0) {
            working.colourStep = static_cast<std::int16_t>(crowd.feeding.colourStep);
            working.bactenergy = static_cast<std::int16_t>(crowd.feeding.bactenergy);
            working.maxenergy = static_cast<std::int16_t>(crowd.feeding.maxenergy);
        }
        colourMode = static_cast<std::int16_t>(crowd.colourMode);
        Picker pick{seed};
        const int step = working.colourStep;
        const int energies[] = {-32768, -32767, -step - 1, -step, -1, 0, 1, step - 1, step, 14 * step - 1,
                                14 * step, 15 * step, 32767, 32766, 500};
        const int ages[] = {0, 199, 200, 2799, 2800, INT_MAX, -1, -200, -201, 1234};
        const int edgeX[] = {0, 1, 2, 3, 626, 627, 628, 314};
        const int edgeY[] = {0, 1, 2, 328, 329, 330, 165};
        for (int slot = 1; slot <= count; ++slot) {
            const bool packed = slot % 2 == 0;
            const int x = packed ? 300 + pick.below(21) : pick.of(edgeX);
            const int y = packed ? 150 + pick.below(21) : pick.of(edgeY);
            int energy = pick.of(energies);
            energy = energy < -32768 ? -32768 : energy > 32767 ? 32767 : energy;
            placeBug(slot, x, y, crowd.size, energy, pick.below(6));
            for (auto& gene : bugs.genes[slot])
                gene = static_cast<std::int16_t>(slot % 5 == 0 ? -pick.below(3) : pick.below(40) - 10);
            bugs.age[slot] = pick.of(ages);
        }
        population = static_cast<std::int16_t>(count);
        for (int y = 0; y <= WORLD_HEIGHT; ++y)
            for (int x = 0; x <= WORLD_WIDTH; ++x)
                if (pick.below(3) != 0)
                    plotColour(x, y, pick.below(2) == 0 ? BACTERIUM_COLOUR : pick.below(COLOUR_COUNT));
    }
};

void copyBugBetween(const BugStore& from, int fromSlot, BugStore& to, int toSlot)
{
    std::memcpy(to.genes[toSlot], from.genes[fromSlot], sizeof to.genes[toSlot]);
    to.size[toSlot] = from.size[fromSlot];
    to.energy[toSlot] = from.energy[fromSlot];
    to.x[toSlot] = from.x[fromSlot];
    to.y[toSlot] = from.y[fromSlot];
    to.heading[toSlot] = from.heading[fromSlot];
    to.age[toSlot] = from.age[fromSlot];
}

// The move pass as one bug at a time would make it: each bug alone in a world
// that holds the page and the generator the bugs before it left.
void moveBugByBug(World& world, bool withAvx2)
{
    auto alone = std::make_unique<World>(world);
    alone->population = 1;
    for (int slot = 1; slot <= world.population; ++slot) {
        copyBugBetween(world.bugs, slot, alone->bugs, 1);
        moveAndFeedWith(*alone, withAvx2);
        copyBugBetween(alone->bugs, 1, world.bugs, slot);
    }
    world.surface = alone->surface;
    world.randomState = alone->randomState;
}

// The first difference between two worlds' bugs, page, drawing colour and
// generator, or "" when there is none.
std::string difference(const World& moved, const World& byBug)
{
    for (int slot = 1; slot <= moved.population; ++slot) {
        const BugStore& a = moved.bugs;
        const BugStore& b = byBug.bugs;
        if (std::memcmp(a.genes[slot], b.genes[slot], sizeof a.genes[slot]) != 0 || a.size[slot] != b.size[slot])
            return "genes or size of bug " + std::to_string(slot);
        if (a.x[slot] != b.x[slot] || a.y[slot] != b.y[slot] || a.heading[slot] != b.heading[slot])
            return "place of bug " + std::to_string(slot) + ": " + std::to_string(a.x[slot]) + ","
                + std::to_string(a.y[slot]) + " against " + std::to_string(b.x[slot]) + ","
                + std::to_string(b.y[slot]);
        if (a.energy[slot] != b.energy[slot] || a.age[slot] != b.age[slot])
            return "energy or age of bug " + std::to_string(slot) + ": " + std::to_string(a.energy[slot]) + " against "
                + std::to_string(b.energy[slot]);
    }
    if (moved.randomState != byBug.randomState)
        return "generator";
    if (moved.surface.drawColour != byBug.surface.drawColour)
        return "drawing colour";
    // every page, so that a square drawn past the last row shows on the next
    for (int page = 0; page < PAGE_COUNT; ++page)
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (moved.surface.pixels[page][y][x] != byBug.surface.pixels[page][y][x])
                    return "pixel " + std::to_string(x) + "," + std::to_string(y) + " of page " + std::to_string(page);
    return "";
}

TEST_P(OneSizeBlocks, MoveAsOneBugAtATime)
{
    const Crowd& crowd = GetParam();
    if (crowd.withAvx2 && !hostHasAvx2())
        GTEST_SKIP() << "this host runs no AVX2";
    // six blocks of eight and five bugs after them, which go one by one
    placeCrowd(53, static_cast<std::uint32_t>(crowd.size * 131 + crowd.colourMode * 7));
    auto byBug = std::make_unique<World>(world);
    for (int turn = 0; turn < 6; ++turn) {
        moveAndFeedWith(world, crowd.withAvx2);
        moveBugByBug(*byBug, crowd.withAvx2);
        ASSERT_EQ(difference(world, *byBug), "") << "after turn " << turn + 1;
    }
}

// A bug off the field, which only a world set up by hand has, sends its
// block bug by bug and leaves the others alone.
TEST_P(OneSizeBlocks, MoveAsOneBugAtATimeWithABugOffTheField)
{
    const Crowd& crowd = GetParam();
    if (crowd.withAvx2 && !hostHasAvx2())
        GTEST_SKIP() << "this host runs no AVX2";
    placeCrowd(24, static_cast<std::uint32_t>(crowd.size * 17 + 3));
    // a square left of the page, which a clipped erase keeps off the row above
    bugs.x[11] = -10;
    bugs.y[11] = 200;
    bugs.x[13] = 631;
    bugs.y[13] = 333;
    // the page round the field in a colour of its own, so that a square drawn
    // or erased past the page's edge shows where it wraps onto the page
    for (int row = 0; row < SCREEN_HEIGHT; ++row)
        for (int column = 0; column < SCREEN_WIDTH; ++column)
            if (row < FIELD_TOP || row > FIELD_TOP + WORLD_HEIGHT || column < FIELD_LEFT
                || column > FIELD_LEFT + WORLD_WIDTH)
                surface.pixels[0][row][column] = 9;
    auto byBug = std::make_unique<World>(world);
    moveAndFeedWith(world, crowd.withAvx2);
    moveBugByBug(*byBug, crowd.withAvx2);
    ASSERT_EQ(difference(world, *byBug), "");
}

std::vector<Crowd> crowds()
{
    std::vector<Crowd> all;
    for (int size = 1; size <= 8; ++size)
        for (int colourMode : {0, 1})
            for (const Feeding& feeding : FEEDINGS)
                for (bool withAvx2 : {false, true})
                    all.push_back(Crowd{size, colourMode, feeding, withAvx2});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Worlds, OneSizeBlocks, ::testing::ValuesIn(crowds()), crowdName);

} // namespace
