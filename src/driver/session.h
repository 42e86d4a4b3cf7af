#pragma once

#include <cstdint>

#include "config/settings.h"

struct Console;

// What belongs to the interactive session rather than to a world: the
// settings table that files are read into and written from, what the
// dialogue offers in brackets, and the console it talks to.
struct Session {
    std::int16_t settingValues[SETTING_SLOTS];
    // What the dialogue shows in brackets and returns for an empty answer.
    std::int16_t promptDefaults[settingCount];
    // 1: the dialogue takes every prompt default without reading an answer.
    std::int16_t skipPrompts;
    Console* console;
};

// Program start: the table holds the defaults, prompt defaults are 0, prompts
// are asked, on the given console.
void resetSession(Session& session, Console* console);

void loadPromptDefaults(Session& session);
void storePromptDefaults(Session& session);
