#include "entries.h"

#include <cstdlib>

#include "config/settings.h"
#include "world/world.h"

// A plain abort, so that the fuzzer and the tests both see a crash with the
// input that caused it.
static void require(bool holds)
{
    if (!holds)
        std::abort();
}

void checkWorldBounds(const World& world)
{
    const WorkingValues& working = world.working;
    require(world.population >= 0 && world.population <= MAX_BUGS);
    require(working.range >= 2);
    require(working.maxenergy >= 16);
    require(working.colourStep >= 1);
    require(working.startsize >= 1 && working.startsize <= 8);
    if (working.changesize == 1)
        require(working.maxsize >= 1 && working.maxsize <= 32);
}
