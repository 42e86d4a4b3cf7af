#pragma once

#include <cstdint>
#include <string_view>

// What the fuzz targets do with one input. The regression tests call the same
// functions, so that an input once found to crash is replayed by every build.

// Reads the bytes as a settings file over the built-in defaults.
void readSettingsBytes(std::string_view bytes);

// Feeds the bytes as console input to the questions of experiment after
// experiment, the way the interactive program asks them, until the input ends
// or an answer ends the program. No file is touched: a name typed for loading
// is read as the file's own contents, and a name typed for saving is dropped.
void answerDialogue(std::string_view input);

struct RunOutcome {
    bool started = false;       // the settings were read and taken as working values
    std::int32_t turns = 0;     // turns run
};

// The display flags the keys of a run can switch on, so that a run can be
// fuzzed with the status line doing all it can.
struct RunFlags {
    std::int16_t generationDisplay = 0;
    std::int16_t autoAverages = 0;
    std::int16_t colourMode = 0;
    // Every birth and death with auto-averages passes over the whole store,
    // so a full store costs the square of its size per turn; above this
    // population auto-averages is switched off as a user would (0: never).
    std::int16_t autoAveragesUpTo = 0;
};

// A run from a settings file in the lab's way: program start state, the file
// over the defaults, every value taken as with skip-prompts, then turns until
// the population is 0, turnLimit turns are done, or the bugs moved in all
// turns together exceed bugTurnLimit (0: no such limit).
RunOutcome runSettingsBytes(std::string_view bytes, std::int32_t turnLimit, std::int64_t bugTurnLimit,
                            RunFlags flags = {});

// Aborts when a working value that the program divides by or indexes with has
// escaped its accepted range, or the store holds more bugs than it may.
void checkWorldBounds();
