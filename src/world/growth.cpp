#include "world/growth.h"

#include <cstdint>

#include "screen/display_surface.h"
#include "world/page_changes.h"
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

// What growth needs of the world, looked up once. The generator state is held
// here rather than in the world: growth draws up to hundreds of times a turn,
// one draw after another, and a state in memory would make each draw wait for
// the store of the one before.
struct Growth {
    std::uint8_t (*page)[SCREEN_WIDTH]; // the drawing page
    int originX;
    int originY;
    std::uint8_t colour;
    std::uint32_t random;
    PageChanges* changes; // none when nobody keeps the count
    bool tallied;         // new bacteria are counted in `added`, not marked
    std::int32_t added;
};

// A bacterium at logical x, y; one that lies off the surface is dropped, as
// plot drops it.
// A tallied count is a loop of its own, so that the others keep theirs.
template <bool TALLIED>
static void placeAt(Growth& growth, int x, int y)
{
    x += growth.originX;
    y += growth.originY;
    if (static_cast<unsigned>(x) < unsigned{SCREEN_WIDTH} && static_cast<unsigned>(y) < unsigned{SCREEN_HEIGHT}) {
        // most of a full garden's bacteria land on food and change nothing;
        // tallied with no branch, since which ones do is a guess the
        // processor often gets wrong
        if constexpr (TALLIED)
            growth.added += growth.page[y][x] != growth.colour ? 1 : 0;
        else if (growth.changes != nullptr && growth.page[y][x] != growth.colour)
            growth.changes->marked[y / TILE_ROWS] |= std::uint64_t{1} << (x / TILE_COLUMNS);
        growth.page[y][x] = growth.colour;
    }
}

template <bool TALLIED>
static void growWith(Growth& growth, const World& world, std::int16_t probact, bool gardenOn, std::int16_t gardenxsz,
                     std::int16_t gardenysz)
{
    const std::int32_t gardenCount = world.working.gardenCount;
    for (int attempt = 0; attempt < GROWTH_ATTEMPTS; ++attempt) {
        if (drawRandom(growth.random) % 100 < probact) {
            int y = evenBelow(drawRandom(growth.random) % WORLD_HEIGHT);
            int x = evenBelow(drawRandom(growth.random) % WORLD_WIDTH);
            placeAt<TALLIED>(growth, x, y);
        }
        // garden bacteria may fall below the field with a tall garden
        if (gardenOn)
            for (std::int32_t n = 0; n < gardenCount; ++n) {
                int y = GARDEN_ORIGIN + evenBelow(drawRandom(growth.random) % gardenysz);
                int x = GARDEN_ORIGIN + evenBelow(drawRandom(growth.random) % gardenxsz);
                placeAt<TALLIED>(growth, x, y);
            }
    }
}

void growBacteria(World& world, std::int16_t probact, std::int16_t garden, std::int16_t gardenxsz,
                  std::int16_t gardenysz, PageChanges* changes)
{
    // an empty garden has nowhere to grow, and its sizes are divisors
    const bool gardenOn = garden == 1 && gardenxsz != 0 && gardenysz != 0;
    DisplaySurface& surface = world.surface;
    setDrawColour(surface, BACTERIUM_COLOUR);
    Growth growth{surface.pixels[surface.drawPage], surface.originX, surface.originY,
                  static_cast<std::uint8_t>(surface.drawColour), world.randomState,
                  changes != nullptr && !changes->everywhere ? changes : nullptr,
                  changes != nullptr && !changes->everywhere && changes->tallied, 0};
    if (growth.tallied)
        growWith<true>(growth, world, probact, gardenOn, gardenxsz, gardenysz);
    else
        growWith<false>(growth, world, probact, gardenOn, gardenxsz, gardenysz);
    world.randomState = growth.random;
    if (growth.tallied)
        growth.changes->food += growth.added;
}
