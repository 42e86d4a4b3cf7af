#pragma once

#include <cstdint>
#include <string_view>

struct Session;
struct World;

// What the fuzz targets do with one input. The regression tests call the same
// functions, so that an input once found to crash is replayed by every build.

// Reads the bytes as a settings file over the built-in defaults.
void readSettingsBytes(std::string_view bytes);

// Reads the bytes as a state file, with its checksum made good first when
// asked; a world the reader takes is run for a few turns and written again.
void readStateBytes(std::string_view bytes, bool mendChecksum);

// Feeds the bytes as console input to the questions of experiment after
// experiment, the way the interactive program asks them, until the input ends
// or an answer ends the program. No file is touched: a name typed for loading
// is read as the file's own contents, and a name typed for saving is dropped.
// The session and the world start at program start and are left as the
// questions left them.
void answerDialogue(std::string_view input, Session& session, World& world);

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

// A run from a settings file in the lab's way, in the given world: the file
// over the defaults, the world started from it, then turns until the
// population is 0, turnLimit turns are done, or the bugs moved in all turns
// together exceed bugTurnLimit (0: no such limit).
RunOutcome runSettingsBytes(World& world, std::string_view bytes, std::int32_t turnLimit, std::int64_t bugTurnLimit,
                            RunFlags flags = {});

// Aborts when a working value that the program divides by or indexes with has
// escaped its accepted range, or the store holds more bugs than it may.
void checkWorldBounds(const World& world);
