/*
 * Carries an experiment from settings to working values, which then seed the world and set the
 * growth step of every turn.
 */
#include "driver/turn.h"

#include "config/dialogue.h"
#include "config/settings.h"
#include "driver/run_state.h"
#include "screen/display_surface.h"
#include "screen/status_line.h"
#include "world/deaths_births.h"
#include "world/growth.h"
#include "world/movement.h"
#include "world/seeding.h"

const int PALETTE_LEVELS[16][3] = {
    {0, 0, 0},    {63, 63, 42}, {63, 63, 21}, {63, 63, 0}, {63, 42, 0}, {63, 21, 0},
    {63, 0, 0},   {63, 0, 21},  {63, 0, 42},  {42, 0, 63}, {21, 0, 63}, {0, 0, 63},
    {0, 21, 63},  {0, 63, 63},  {63, 63, 63}, {63, 0, 63},
};

void takeSettingsAsWorkingValues()
{
    // With prompts skipped the dialogue takes its answers from the defaults, so the table must be
    // copied there first.
    loadPromptDefaults();
    skipPrompts = 1;
    runDialogue();
}

void setUpGraphics()
{
    enterGraphics();
    setOrigin(4, 16);
    // Starts at 1, so the table's row for colour 0 is not sent.
    for (int colour = 1; colour < 16; ++colour)
        setPaletteEntry(colour, PALETTE_LEVELS[colour][0], PALETTE_LEVELS[colour][1], PALETTE_LEVELS[colour][2]);
}

void seedRun()
{
    seedWorld(working.range, working.ininumber, working.seed, working.startsize);
}

void runTurn()
{
    moveAndFeed();
    scanDeathsAndBirths();
    growBacteria(working.probact, working.garden, working.gardenxsz, working.gardenysz);
    // a run long enough to wrap the count is not meant to crash
    generation = static_cast<std::int32_t>(static_cast<std::uint32_t>(generation) + 1u);
    // Tested after the count goes up, so a run's first turn, from 0, shows 1.
    if (generationDisplay == 1)
        showGeneration();
}
