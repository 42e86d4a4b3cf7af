#pragma once

// The palette that graphics set-up gives colours 1..15, as 6-bit levels.
extern const int PALETTE_LEVELS[16][3];

// The settings table becomes this experiment's working values the way the
// dialogue takes them with the skip-prompts flag: the same sub-prompt
// conditions and derived values, nothing read. Prints the prompts to the
// console in use.
void takeSettingsAsWorkingValues();

// Graphics set-up of an experiment: graphics on, the world origin, the palette.
void setUpGraphics();

// Seeds the world from this experiment's working values.
void seedRun();

// One turn of a run: movement and feeding, deaths and births, growth, the
// generation count and, when it is switched on, the generation display.
void runTurn();
