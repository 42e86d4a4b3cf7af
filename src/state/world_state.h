#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "world/measure.h"

struct RunLineage;
struct World;

// A state file holds a whole world, so that a run can stop and go on later,
// here or on another machine, or branch into a "what if". It starts with a
// header a person can read:
//
//   GENOTA-STATE 1
//   run: garden-s1
//   file: examples/garden.gnt
//   generation: 20000
//   population: 913
//   seed: 1
//   changes: garden=0
//   settings:
//   noofbugs: 16
//   ... the 21 entries of the settings file the world runs by
//   rows: 201
//   data: zlib 61234 1309873
//
// then the binary state (data: its encoding, its stored and its whole
// length), every number little-endian whatever the machine, and last the
// CRC-32 of every byte before it. The binary state is the world itself
// (the generator, the key flags, both pages, the working values, the bugs of
// slots 0 to the population) and the CSV rows the run wrote so far.
//
// A run that tracks its lineage writes version 2, whose header has a
// "lineage:" line after "rows:" and whose binary state carries the tree and
// the lineage rows after the CSV rows (see lineage_state.h). A run that
// tracks none writes version 1 as it always did, and both are read.
constexpr int STATE_VERSION = 1;
constexpr int LINEAGE_STATE_VERSION = 2;

struct WorldState {
    std::string run;          // the name of the run's files: <run>.csv
    std::string file;         // the settings file the run was started from
    std::int16_t settings[SETTING_SLOTS]; // the table its working values were taken from
    std::string changes;      // the branch's changes, "key=value ...", empty for none
    std::vector<RunRow> rows; // the rows of the run's CSV so far
};

// The whole state file of a world, as bytes, of version 2 with a lineage.
std::string encodeState(const World& world, const WorldState& state, const RunLineage* lineage = nullptr);

// Reads a state file's bytes into the world and the state; returns what is
// wrong with them, empty when they are a world. On failure the world is left
// as it was. A lineage the state carries goes to `lineage` when it is given
// (none for a state of version 1), and is checked either way.
std::string decodeState(std::string_view bytes, World& world, WorldState& state,
                        std::unique_ptr<RunLineage>* lineage = nullptr);

// What keeps the state's texts from serving a run that goes on from it,
// empty when nothing does: its run's name must be a plain file name (see
// plain_name.h), its file and changes printable text, the changes KEY=VALUE
// settings. decodeState leaves this to whoever takes the state as a run, so
// that a state with such texts can still be inspected.
std::string stateTextProblem(const WorldState& state);

// The header alone, for a person: every line before the binary state.
std::string stateHeaderText(std::string_view bytes);
