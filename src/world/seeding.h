#pragma once

#include <cstdint>

struct World;

// Seeds the generator, fills slots 0..population, scatters the initial
// bacteria and draws the status line. Draws no bug.
void seedWorld(World& world, std::int16_t range, std::int16_t bacteria, std::int16_t seed, std::int16_t startSize);
