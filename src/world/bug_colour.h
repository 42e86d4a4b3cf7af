#pragma once

#include <cstdint>

#include "world/world.h"

// A bug's age colour: one band every 200 turns, the last from 2800 on.
inline int ageColour(std::int32_t age)
{
    return age >= 2800 ? 14 : static_cast<int>(age / 200 + 1);
}

// The colour a bug is drawn in, in a colour mode with a colour step;
// setDrawColour makes anything above 15 into 15.
inline int bugColourIn(const BugStore& bugs, int slot, int colourMode, int colourStep)
{
    if (colourMode == 0)
        return static_cast<std::int16_t>(bugs.energy[slot] / colourStep + 1);
    return ageColour(bugs.age[slot]);
}

inline int bugColour(const World& world, int slot)
{
    return bugColourIn(world.bugs, slot, world.colourMode, world.working.colourStep);
}

