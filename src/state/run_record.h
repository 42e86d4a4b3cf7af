#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/run_lineage.h"
#include "state/world_state.h"
#include "world/measure.h"
#include "world/world.h"

// A run is a world with what a run keeps beside it: its name and settings
// file, the settings table it started from, a branch's changes, the CSV rows
// kept every so many turns, and what its last refused call said. The page
// and Python hold a run each and start, load, step, branch, copy and save it
// through these functions alone, and the lab takes its branches and its rows'
// cadence from here, so that each rule of a run lives here once and a saved
// state is the same file whichever edition wrote it.
struct RunRecord {
    // on the heap: about 870 KB, and views of its pages must stay where they point
    std::unique_ptr<World> world = std::make_unique<World>();
    WorldState record{}; // run, file, settings, changes and the rows so far
    // 0: no rows are kept; else a row at every multiple of this generation,
    // as the lab's CSV has them
    std::int32_t every = 0;
    std::string error; // why the last call that failed refused, for a person
    // who descends from whom, with its rows at the CSV's; none unless asked
    // for, and a run without it turns as fast as ever
    std::unique_ptr<RunLineage> lineage;
};

// A copy of everything a run holds, its world and its lineage included.
void copyRun(RunRecord& copy, const RunRecord& original);

// Reads a settings file's bytes over the defaults into a table of
// SETTING_SLOTS entries. Returns the refusal, empty when the bytes are
// settings; the file is named in it as `fileName`. The warnings of settings
// that are taken but may not mean it go to `warnings` when it is given.
std::string readSettingsBytes(std::string_view fileName, std::string_view bytes, std::int16_t table[],
                              std::vector<std::string>* warnings = nullptr);

// The run's name a run of a settings file gets: the file name without its
// folder and extension ("examples/garden.gnt" gives "garden").
std::string runNameOf(std::string_view fileName);

// Starts a run from a settings table, as genota-lab and genota9 with a
// settings file start one, and keeps its first row when it keeps rows. A run
// that tracked lineage tracks the new world's, its bugs the founders.
void startRun(RunRecord& run, const std::string& name, const std::string& file, const std::int16_t settings[],
              std::int32_t every);

// Goes on from a state file's bytes; false, with the reason in run.error and
// the run as it was, when they are not a world or their texts cannot name a
// run's files. Rows as takeLoadedRows keeps them. The run tracks the lineage
// the state carries, and none when it carries none. The world is replaced
// whole, so a run is loaded before anything looks into its world.
bool loadRun(RunRecord& run, std::string_view stateBytes, std::int32_t every);

// The rows of a run just read from a state, kept every `every` turns: the
// rows the state carries go on, with the world's own when the last is not of
// its generation; with 0, none are kept.
void takeLoadedRows(RunRecord& run, std::int32_t every);

// Keeps rows every `every` turns from now (0: none), starting with the row
// of now; the rows kept before are dropped.
void keepRowsFromNow(RunRecord& run, std::int32_t every);

// Up to `turns` turns, fewer when every bug has died or `stop` is set
// (checked between turns); a row is kept at each multiple of `every`.
// Returns the turns run.
std::int64_t stepRun(RunRecord& run, std::int64_t turns, const std::atomic<bool>* stop = nullptr);

// The rows of the run's CSV as they would stand if it ended now: every row
// kept, and the world's own when the last is not of this generation; none
// for a run that keeps no rows.
std::vector<RunRow> closedRows(const RunRecord& run);

// A branch's change of one key.
struct SettingChange {
    int slot;
    std::int16_t value;
};

// A branch: from the next turn on the run takes the changed values as its
// working values, as a run's start takes its settings, all at once; a state
// saved later lists them among the changes, in order. False, with the reason
// and nothing changed, when one is a key read only when a world is seeded.
bool branchRun(RunRecord& run, std::span<const SettingChange> changes);

// "KEY: the key is read only when a world is seeded", the refusal of a
// branch's change of such a key.
std::string seedOnlyRefusal(int slot);

// The changes after `before` as a state's header and a summary list them,
// "key=value" one space apart.
std::string changesText(std::string_view before, std::span<const SettingChange> changes);

// What a branch does to a world and its record, with no check: the values
// into the settings table, the changes onto the list, and the table taken as
// the working values from the next turn on.
void takeBranch(World& world, WorldState& record, std::span<const SettingChange> changes);

// Whether a run keeping rows every `every` turns keeps the row of this
// generation (the CSV's rows at the multiples; 0 keeps none).
inline bool isRowGeneration(std::int32_t generation, std::int32_t every)
{
    return every > 0 && generation % every == 0;
}

// Tracks the run's lineage from now on, its live bugs the founders at this
// generation, keeping every organism or (keepAll false) only the living and
// their ancestors; the lineage rows start with the row of now when the run
// keeps rows. A branch keeps the tree, as the world goes on. With clades,
// the clades' shares of the living at each row as well, which a Muller plot
// draws (see lineage_clades.h).
void startRunLineage(RunRecord& run, bool keepAll, bool clades = false);

// Tracks no lineage from now on.
void stopRunLineage(RunRecord& run);

// The run's <run>-phylogeny.csv, <run>-lineage.csv and <run>-genes.csv as the
// lab writes them when the run ends now, headers included; empty for a run
// that tracks no lineage.
std::string runPhylogenyCsvBytes(const RunRecord& run);
std::string runLineageCsvBytes(const RunRecord& run);
std::string runGeneCountsCsvBytes(const RunRecord& run);

// The phylogeny of the living and their ancestors alone, as an extant run
// writes it, whichever tree the run keeps; empty without lineage.
std::string runExtantPhylogenyCsvBytes(const RunRecord& run);

// The state file of the run as genota-lab writes it when a run ends now.
std::string runStateBytes(const RunRecord& run);

// The run's CSV as the lab writes it when the run ends now, header included.
std::string runCsvBytes(const RunRecord& run);
