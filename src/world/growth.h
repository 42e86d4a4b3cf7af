#pragma once

#include <cstdint>

struct PageChanges;
struct World;

constexpr int GROWTH_ATTEMPTS = 11;
constexpr int GARDEN_ORIGIN = 50;

// One bacterium at a random even place of the field, y drawn before x, in
// the current drawing colour: how seeding and growth both scatter food.
void placeRandomBacterium(World& world);

// New bacteria of one turn: a chance of one at random per attempt and, with
// the Garden of Eden on, the garden count of them inside the garden. Each
// one's tile is marked in `changes` when they are given, or, when the
// changes are tallied, each one on a pixel without food is added to them.
void growBacteria(World& world, std::int16_t probact, std::int16_t garden, std::int16_t gardenxsz,
                  std::int16_t gardenysz, PageChanges* changes = nullptr);
