#pragma once

#include <cstdint>

struct LineageTracker;
struct World;

// Death pass, then birth pass, over the live bugs; each death and split is
// told to `lineage` when one is given, and nothing is tracked without it.
// Returns whether any bug died or was born. When `food` is given, the
// bacteria the erased squares held are taken from it.
bool scanDeathsAndBirths(World& world, LineageTracker* lineage = nullptr, std::int32_t* food = nullptr);

// Removes bug i, moving the last bug into its slot.
void killBug(World& world, std::int16_t i);

// Adds bug population + 1 as the offspring of bug p and mutates both.
void breedBug(World& world, std::int16_t p);

// One draw: +1 when it is even, -1 otherwise.
std::int16_t randomStep(World& world);
