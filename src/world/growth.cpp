#include "world/growth.h"

#include "screen/display_surface.h"
#include "world/random.h"
#include "world/world.h"
#include "world/world_constants.h"

// Bacteria sit on even coordinates only: the lowest bit of the remainder goes.
static int evenBelow(int value)
{
    return value / 2 * 2;
}

void placeRandomBacterium(World& world)
{
    int y = evenBelow(drawRandom(world.randomState) % WORLD_HEIGHT);
    int x = evenBelow(drawRandom(world.randomState) % WORLD_WIDTH);
    plot(world.surface, x, y);
}

// Garden bacteria may fall below the field with a tall garden; plot drops
// what lies off the surface.
static void placeGardenBacteria(World& world, int width, int height)
{
    for (std::int32_t n = 0; n < world.working.gardenCount; ++n) {
        int y = GARDEN_ORIGIN + evenBelow(drawRandom(world.randomState) % height);
        int x = GARDEN_ORIGIN + evenBelow(drawRandom(world.randomState) % width);
        plot(world.surface, x, y);
    }
}

void growBacteria(World& world, std::int16_t probact, std::int16_t garden, std::int16_t gardenxsz,
                  std::int16_t gardenysz)
{
    // an empty garden has nowhere to grow, and its sizes are divisors
    const bool gardenOn = garden == 1 && gardenxsz != 0 && gardenysz != 0;
    setDrawColour(world.surface, BACTERIUM_COLOUR);
    for (int attempt = 0; attempt < GROWTH_ATTEMPTS; ++attempt) {
        if (drawRandom(world.randomState) % 100 < probact)
            placeRandomBacterium(world);
        if (gardenOn)
            placeGardenBacteria(world, gardenxsz, gardenysz);
    }
}
