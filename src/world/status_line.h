#pragma once

#include <cstdint>

#include "world/bug_colour.h"
#include "world/world.h"

// The breed-threshold marker's swatch for a colour mode.
int markerIndex(const World& world, int mode);

void drawLegend(DisplaySurface& surface);
void drawBreedMarker(DisplaySurface& surface, int index);
void showColourMode(World& world);
void showGeneration(World& world);

struct PageChanges;

// The tiles the counts of a death or birth write over: the population's
// cells, and with the averages refreshed the two text rows they may fill.
void markCountsText(PageChanges& changes, const World& world);

// The tiles the generation display writes over.
void markGenerationText(PageChanges& changes);
void showPopulation(World& world);

// The population as showPopulation would have left it after many changes,
// drawn once: each change writes its number and a space at the same place, so
// a cell ends with the last text that reached it. Only for changes between
// which nothing else draws text, in the colour of the last.
//
// The changes of a scan step the population by one each, so the texts need
// not be written out as they come: the cells end as the last text, and a cell
// past it that a longer text reached was last reached by the power of ten
// where the numbers grew shorter, whose text has its space there.
struct PopulationText {
    int noted;            // changes noted
    std::int32_t last;    // the population after the last of them
    std::int32_t highest; // the highest it was after any of them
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
