#pragma once

#include <cstdint>

#include "world/world.h"

// The colour a bug is drawn in, in a colour mode with a colour step;
// setDrawColour makes anything above 15 into 15.
inline int bugColourIn(const BugStore& bugs, int slot, int colourMode, int colourStep)
{
    if (colourMode == 0)
        return static_cast<std::int16_t>(bugs.energy[slot] / colourStep + 1);
    std::int32_t age = bugs.age[slot];
    return age >= 2800 ? 14 : static_cast<int>(age / 200 + 1);
}

inline int bugColour(const World& world, int slot)
{
    return bugColourIn(world.bugs, slot, world.colourMode, world.working.colourStep);
}

// The breed-threshold marker's swatch for a colour mode.
int markerIndex(const World& world, int mode);

void drawLegend(DisplaySurface& surface);
void drawBreedMarker(DisplaySurface& surface, int index);
void showColourMode(World& world);
void showGeneration(World& world);
void showPopulation(World& world);

// The population as showPopulation would have left it after many changes,
// drawn once: each change writes its number and a space at the same place, so
// a cell ends with the last text that reached it. Only for changes between
// which nothing else draws text, in the colour of the last.
struct PopulationText {
    char cells[8]; // from the population's first column
    int reached;   // cells any of the texts reached
    int length;    // the last text's
};

void notePopulation(PopulationText& text, const World& world);
void drawNotedPopulation(World& world, const PopulationText& text);
void showAverages(World& world);

// The whole status line as a run starts: the colour scale, the energy marker
// and label, the population, the generation and the averages.
void drawStatusLine(World& world);

// One average as the status line writes it: one decimal, a half rounded away
// from zero. Writes a NUL-terminated text into out, which holds 16 bytes.
void formatAverage(float value, char out[16]);
