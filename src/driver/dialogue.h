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

// One numeric answer, range-checked; see the dialogue's rules for "0" and "@".
std::int16_t askValue(Session& session, std::int16_t lowest, std::int16_t highest, std::int16_t defaultValue);

// One key with echo; yes only for a lowercase y.
bool askYesNo(Console& console);

// One word of line input, taken whole however long it is.
std::string askFileName(Console& console);

// The value of an answer line: leading blanks, an optional sign, digits; the
// low 16 bits of the number, 0 when there are no digits.
std::int16_t parseAnswer(const std::string& line);
