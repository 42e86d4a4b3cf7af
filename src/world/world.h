#pragma once

#include <cstdint>

#include "config/settings.h"
#include "screen/display_surface.h"
#include "world/bug_store.h"

// Everything a run reads or writes, in one plain value: a world can be copied,
// saved, compared, and several can run side by side on one thread. Nothing a
// turn does reaches outside it.
struct World {
    BugStore bugs;
    std::int16_t population; // live bugs are slots 1..population
    // The graphics screen is part of the world: bacteria exist only as its pixels.
    DisplaySurface surface;
    std::uint32_t randomState; // the one generator; every draw comes from here
    std::int32_t generation;   // turns completed in this run
    WorkingValues working;     // the settings the run uses, with derived values
    std::int16_t colourMode;        // 0: bugs coloured by energy, 1: by age (the c key)
    std::int16_t autoAverages;      // 1: every death and birth refreshes the averages (the g key)
    std::int16_t generationDisplay; // 1: the generation is shown after every turn (the t key)
};
