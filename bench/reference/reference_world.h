#pragma once

// A straightforward copy of the world's rule: one bug at a time, one pixel at
// a time, nothing clever. It is the yardstick the benchmarks measure the real
// turn against, and the tests' independent check that the real turn, for all
// its word loops, still does exactly what the rule says.

#include <cstdint>

namespace reference {

constexpr int WIDTH = 628;
constexpr int HEIGHT = 330;
constexpr int SLOTS = 16000;
constexpr int MOST_BUGS = 15998;
constexpr int PAGE_WIDTH = 640;
constexpr int PAGE_HEIGHT = 350;
constexpr int ORIGIN_X = 4;
constexpr int ORIGIN_Y = 16;
constexpr int FOOD = 15;

// The 21 values of a settings file, in file order.
enum Key {
    NOOFBUGS, RANGE, ININUMBER, PROBACT, GARDEN, GARDENXSZ, GARDENYSZ, SEED, MAXENERGY, INITIALENERGY,
    BREEDENERGY, BREEDAGE, BACTENERGY, CHANGESIZE, MAXSIZE, STARTSIZE, NEWENERGYTYPE, NEWENERGY,
    PERCENTENERGY, REDRAW, SIZERNDTYPE, KEY_COUNT
};

struct Bug {
    std::int16_t genes[6];
    std::int16_t size;
    std::int16_t energy;
    std::int16_t x;
    std::int16_t y;
    std::int16_t heading;
    std::int32_t age;
};

struct ReferenceWorld {
    Bug bugs[SLOTS];
    int population;
    std::uint8_t page[PAGE_HEIGHT][PAGE_WIDTH];
    std::uint32_t random;
    std::int32_t generation;
    std::int16_t value[KEY_COUNT]; // as a run uses them
    int colourStep;
    int gardenCount;
    int colourMode;    // 0 by energy, 1 by age
    int drawColour;
    int textColour;
    int textRow;
    int textColumn;
};

// A run of a settings table, seeded, as genota-lab starts one with no key pressed.
void start(ReferenceWorld& world, const std::int16_t settings[KEY_COUNT], int colourMode = 0);

// One turn: movement and feeding, deaths and births, growth.
void turn(ReferenceWorld& world);

} // namespace reference
