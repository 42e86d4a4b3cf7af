#pragma once

#include <cstdint>

struct World;

// Settings become the values a world runs with here, so that settings know
// nothing of a world and starting one needs no dialogue.

// Stores an answer as the working value of a key (for noofbugs: the
// population). A value that would break the program is brought into its
// accepted range here, silently, so the table and the prompt defaults keep it
// as written and files round-trip.
void setWorkingValue(World& world, int slot, std::int16_t value);

// The working value of a key as setWorkingValue stored it.
std::int16_t workingValue(const World& world, int slot);

// An answer of the dialogue becomes the working value; the derived values
// follow the key they are worked out after.
void takeAnswer(World& world, int slot, std::int16_t answer);

// What the dialogue with the skip-prompts flag does to the working values,
// without a console: the keys it would ask, with the same sub-prompt
// conditions and derived values, taken from a settings table. Working values
// of keys it would not ask are left as they are.
void takeWorkingValues(World& world, const std::int16_t table[]);
