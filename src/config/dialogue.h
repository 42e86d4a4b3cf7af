#pragma once

#include <cstdint>
#include <string>

#include "config/settings.h"

struct Console;
struct Session;
struct World;

// Asks every key of an experiment on the session's console (or, with the
// skip-prompts flag, takes every prompt default), storing each answer as the
// world's working value and as prompt default. Does not return when the user
// answers "@".
void runDialogue(Session& session, World& world);

// What the dialogue with the skip-prompts flag does to the working values,
// without a console: the keys it would ask, with the same sub-prompt
// conditions and derived values, taken from a settings table. Working values
// of keys it would not ask are left as they are.
void takeWorkingValues(World& world, const std::int16_t table[]);

// One numeric answer, range-checked; see the dialogue's rules for "0" and "@".
std::int16_t askValue(Session& session, std::int16_t lowest, std::int16_t highest, std::int16_t defaultValue);

// One key with echo; yes only for a lowercase y.
bool askYesNo(Console& console);

// One word of line input, taken whole however long it is.
std::string askFileName(Console& console);

// The value of an answer line: leading blanks, an optional sign, digits; the
// low 16 bits of the number, 0 when there are no digits.
std::int16_t parseAnswer(const std::string& line);

// The range the dialogue accepts for a key; the keys bounded by the maximum
// energy take the maxenergy answered before them.
struct PromptBounds {
    std::int16_t lowest;
    std::int16_t highest;
};
PromptBounds promptBounds(int slot, std::int16_t maxenergy);

// Whether the dialogue asks a key, given the answers to the keys before it
// (the garden's sizes only with the garden on, and so on).
bool isPromptAsked(int slot, const std::int16_t answers[settingCount]);
