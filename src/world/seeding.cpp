#include "world/seeding.h"

#include <algorithm>

#include "config/settings.h"
#include "screen/display_surface.h"
#include "screen/status_line.h"
#include "world/bug_store.h"
#include "world/growth.h"
#include "world/random.h"

// Nine draws per slot, slot 0 included: it is never a bug, but its draws are
// part of every run's sequence.
static void seedBug(int slot, int range, std::int16_t startSize)
{
    for (int k = 0; k < GENE_COUNT; ++k)
        bugs.genes[slot][k] = static_cast<std::int16_t>((drawRandom() % range) * 2 - range);
    bugs.energy[slot] = working.initialenergy;
    bugs.x[slot] = static_cast<std::int16_t>(drawRandom() % WORLD_WIDTH + 4);
    bugs.y[slot] = static_cast<std::int16_t>(drawRandom() % WORLD_HEIGHT + 4);
    bugs.heading[slot] = static_cast<std::int16_t>(drawRandom() % 6);
    bugs.age[slot] = 0;
    bugs.size[slot] = startSize;
}

static void scatterBacteria(int count)
{
    for (int n = 0; n < count; ++n) {
        setDrawColour(BACTERIUM_COLOUR);
        placeRandomBacterium();
    }
}

// A run always starts showing the energy scale's marker and label.
static void drawStatusLine()
{
    drawLegend();
    setDrawColour(14);
    drawBreedMarker(markerIndex(0));
    hideCursor();
    placeText(1, 16);
    setTextColour(1);
    writeText("-Energy");
    showPopulation();
    showGeneration();
    showAverages();
}

void seedWorld(std::int16_t range, std::int16_t bacteria, std::int16_t seed, std::int16_t startSize)
{
    seedRandom(seed);
    // the settings keep range away from 0; a divisor of 0 must still not crash
    int spread = range == 0 ? 1 : range;
    int last = std::min<int>(population, BUG_CAPACITY - 1);
    for (int slot = 0; slot <= last; ++slot)
        seedBug(slot, spread, startSize);
    scatterBacteria(bacteria);
    drawStatusLine();
}
