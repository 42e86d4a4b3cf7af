/*
 * Seeds a generator state that each thread holds separately.
 */
#include "world/random.h"

thread_local std::uint32_t randomState = 0;

void seedRandom(std::int16_t seed)
{
    // Seed -1 gives state 65535, not 4294967295.
    randomState = static_cast<std::uint16_t>(seed);
}
