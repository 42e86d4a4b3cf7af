#include "world/run.h"

#include <cstring>

#include "world/working_values.h"
#include "screen/display_surface.h"
#include "world/status_line.h"
#include "world/deaths_births.h"
#include "world/growth.h"
#include "world/movement.h"
#include "world/page_changes.h"
#include "world/seeding.h"
#include "world/world.h"
#include "world/world_constants.h"

const int PALETTE_LEVELS[16][3] = {
    {0, 0, 0},    {63, 63, 42}, {63, 63, 21}, {63, 63, 0}, {63, 42, 0}, {63, 21, 0},
    {63, 0, 0},   {63, 0, 21},  {63, 0, 42},  {42, 0, 63}, {21, 0, 63}, {0, 0, 63},
    {0, 21, 63},  {0, 63, 63},  {63, 63, 63}, {63, 0, 63},
};

void resetWorld(World& world)
{
    std::memset(&world, 0, sizeof world);
    leaveGraphics(world.surface);
}

void setUpGraphics(DisplaySurface& surface)
{
    enterGraphics(surface);
    setOrigin(surface, FIELD_LEFT, FIELD_TOP);
    for (int colour = 1; colour < 16; ++colour)
        setPaletteEntry(surface, colour, PALETTE_LEVELS[colour][0], PALETTE_LEVELS[colour][1],
                        PALETTE_LEVELS[colour][2]);
}

void beginRun(World& world)
{
    setUpGraphics(world.surface);
    const WorkingValues& working = world.working;
    seedWorld(world, working.range, working.ininumber, working.seed, working.startsize);
}

void startWorld(World& world, const std::int16_t settings[])
{
    resetWorld(world);
    takeWorkingValues(world, settings);
    beginRun(world);
}

bool isSeedOnlyKey(int slot)
{
    switch (slot) {
    case SLOT_NOOFBUGS:
    case SLOT_RANGE:
    case SLOT_ININUMBER:
    case SLOT_SEED:
    case SLOT_INITIALENERGY:
    case SLOT_STARTSIZE: return true;
    default: return false;
    }
}

void takeBranchSettings(World& world, const std::int16_t settings[])
{
    // the noofbugs answer would set the population, which is the world's own now
    const std::int16_t population = world.population;
    takeWorkingValues(world, settings);
    world.population = population;
}

void runTurn(World& world, LineageTracker* lineage, PageChanges* changes)
{
    const WorkingValues& working = world.working;
    // what a turn draws lies under its bugs' squares before the moves and
    // after them (the dead are erased and the parents split where the moves
    // left them), the new bacteria, and the status line's counts
    if (changes != nullptr)
        markBugSquares(*changes, world);
    std::int32_t* food = talliedFood(changes);
    moveAndFeed(world, food);
    if (changes != nullptr)
        markBugSquares(*changes, world);
    const bool bornOrDied = scanDeathsAndBirths(world, lineage, food);
    if (changes != nullptr && bornOrDied) {
        markCountsText(*changes, world);
        changes->bugsChanged = true;
    }
    growBacteria(world, working.probact, working.garden, working.gardenxsz, working.gardenysz, changes);
    // a run long enough to wrap the count is not meant to crash
    world.generation = static_cast<std::int32_t>(static_cast<std::uint32_t>(world.generation) + 1u);
    if (world.generationDisplay == 1) {
        if (changes != nullptr)
            markGenerationText(*changes);
        showGeneration(world);
    }
}

int keyMatches(std::int16_t key, std::int16_t letter)
{
    return (key & 0x1F) == (letter & 0x1F) ? 1 : 0;
}

void applyRunKey(World& world, int key)
{
    auto code = static_cast<std::int16_t>(key);
    // every test is made whatever the earlier ones found, so g both shows the
    // averages and switches their refresh
    if (keyMatches(code, 'g'))
        showAverages(world);
    if (keyMatches(code, 'c')) {
        world.colourMode = world.colourMode == 0 ? 1 : 0;
        showColourMode(world);
    }
    if (keyMatches(code, 't'))
        world.generationDisplay = world.generationDisplay == 1 ? 0 : 1;
    if (keyMatches(code, 'g'))
        world.autoAverages = static_cast<std::int16_t>(1 - world.autoAverages);
}
