#include "world/seeding.h"

#include <algorithm>

#include "screen/display_surface.h"
#include "world/status_line.h"
#include "world/growth.h"
#include "world/random.h"
#include "world/world.h"

// Nine draws per slot, slot 0 included: it is never a bug, but its draws are
// part of every run's sequence.
static void seedBug(World& world, int slot, int range, std::int16_t startSize)
{
    BugStore& bugs = world.bugs;
    std::uint32_t& random = world.randomState;
    for (int k = 0; k < GENE_COUNT; ++k)
        bugs.genes[slot][k] = static_cast<std::int16_t>((drawRandom(random) % range) * 2 - range);
    bugs.energy[slot] = world.working.initialenergy;
    bugs.x[slot] = static_cast<std::int16_t>(drawRandom(random) % WORLD_WIDTH + SEED_OFFSET);
    bugs.y[slot] = static_cast<std::int16_t>(drawRandom(random) % WORLD_HEIGHT + SEED_OFFSET);
    bugs.heading[slot] = static_cast<std::int16_t>(drawRandom(random) % 6);
    bugs.age[slot] = 0;
    bugs.size[slot] = startSize;
}

static void scatterBacteria(World& world, int count)
{
    for (int n = 0; n < count; ++n) {
        setDrawColour(world.surface, BACTERIUM_COLOUR);
        placeRandomBacterium(world);
    }
}

void seedWorld(World& world, std::int16_t range, std::int16_t bacteria, std::int16_t seed, std::int16_t startSize)
{
    seedRandom(world.randomState, seed);
    // the settings keep range away from 0; a divisor of 0 must still not crash
    int spread = range == 0 ? 1 : range;
    int last = std::min<int>(world.population, BUG_CAPACITY - 1);
    for (int slot = 0; slot <= last; ++slot)
        seedBug(world, slot, spread, startSize);
    scatterBacteria(world, bacteria);
    drawStatusLine(world);
}
