#pragma once

#include <cstdint>

struct DisplaySurface;
struct LineageTracker;
struct PageChanges;
struct World;

// The way in for every program that runs worlds: the interactive program, the
// lab, the benchmarks, the fuzz targets, the tests, and editions in other
// languages. Plain functions over one World each; nothing here reads a file,
// a clock or a console.

// The palette that graphics set-up gives colours 1..15, as 6-bit levels.
extern const int PALETTE_LEVELS[16][3];

// Program start state: an empty store, the text mode, every value and flag 0.
void resetWorld(World& world);

// Graphics set-up of a run: graphics on, the world origin, the palette.
void setUpGraphics(DisplaySurface& surface);

// Starts the run that the working values describe: graphics on with the world
// origin and the palette, then the seeding.
void beginRun(World& world);

// A run started from a settings table (SETTING_SLOTS entries) as genota-lab
// and genota9 with a settings file start one: program start state, the
// table's values taken as the dialogue takes them with the skip-prompts flag,
// then beginRun.
void startWorld(World& world, const std::int16_t settings[]);

// Whether a key is read only when a world is seeded (noofbugs, range,
// ininumber, seed, initialenergy, startsize), so that changing it later would
// change nothing.
bool isSeedOnlyKey(int slot);

// A branch of a running world: from its next turn it runs with a settings
// table's values as its working values, taken as a run's start takes them
// (colourStep from maxenergy, the garden's count from its flag and sizes);
// its bugs, pages, generator and generation stay as they are.
void takeBranchSettings(World& world, const std::int16_t settings[]);

// One turn: movement and feeding, deaths and births, growth, the generation
// count and, when it is switched on, the generation display. Deaths and
// births are told to `lineage` when one is given, and the tiles of page 0 the
// turn may change are marked in `changes`.
void runTurn(World& world, LineageTracker* lineage = nullptr, PageChanges* changes = nullptr);

// Letters match loosely, by their low five bits.
int keyMatches(std::int16_t key, std::int16_t letter);

// The run keys that change only the world: g shows the averages and switches
// their refresh, c the colour mode, t the generation display. Any other key
// does nothing here.
void applyRunKey(World& world, int key);
