#pragma once

#include <cstdint>

#include "config/settings.h"
#include "world/bug_store.h"

// 0: bugs coloured by energy; 1: by age (the c key).
extern thread_local std::int16_t colourMode;

// 1: every death and birth refreshes the averages (the g key).
extern thread_local std::int16_t autoAverages;

// The colour a bug is drawn in; setDrawColour makes anything above 15 into 15.
inline int bugColour(int slot)
{
    if (colourMode == 0)
        return static_cast<std::int16_t>(bugs.energy[slot] / working.colourStep + 1);
    std::int32_t age = bugs.age[slot];
    return age >= 2800 ? 14 : static_cast<int>(age / 200 + 1);
}

// The breed-threshold marker's swatch for a colour mode.
int markerIndex(int mode);

void drawLegend();
void drawBreedMarker(int index);
void showColourMode();
void showGeneration();
void showPopulation();
void showAverages();

// One average as the status line writes it: one decimal, a half rounded away
// from zero. Writes a NUL-terminated text into out, which holds 16 bytes.
void formatAverage(float value, char out[16]);
