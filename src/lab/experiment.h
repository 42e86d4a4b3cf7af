#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "lab/sweep_control.h"
#include "state/csv_row.h"
#include "state/run_record.h"

struct World;

// Which organisms a run's lineage files keep: none tracked, the living and
// their ancestors, or every organism of the run.
enum class LineageMode { none, extant, all };

// The system writes a quarter of a megabyte of rows for about two thirds of
// what four writes of 64 KiB cost it, and no less in one larger write.
constexpr std::size_t MOST_ROW_BLOCK_BYTES = std::size_t{1} << 18;

// One run: one settings file, one seed, in a world the caller owns; or the
// world of a state file going on.
struct RunRequest {
    std::string settingsPath;
    // the settings the caller read from settingsPath (or was given under that
    // name), so that a run does not read its file again
    bool settingsGiven = false;
    std::array<std::int16_t, SETTING_SLOTS> settings{};
    std::string outDir;
    bool writesFiles = true;   // false: no file at all, the rows go to tableBlock or rows
    std::string outputStem;   // "garden" or "garden-s5"
    // a grid point's values as its rows of table.csv carry them after the
    // file, "VALUE,VALUE,"; empty for a run of a file as it is
    std::string pointFields;
    bool replaceSeed = false;
    std::int16_t seed = 0;
    std::int32_t turns = 0;
    std::int32_t every = 1;
    std::int32_t pngEvery = 0; // 0: no pictures on the way
    bool keepRows = false;     // the rows in memory as well
    bool plot = false;         // DIR/<stem>.svg as well
    // DIR/<stem>-phylogeny.csv, -lineage.csv and -genes.csv as well; a run
    // that goes on from a state goes on with the tree the state carries, or
    // starts one with the state's bugs as founders
    LineageMode lineage = LineageMode::none;
    std::int32_t checkpointEvery = 0; // DIR/<stem>-g<generation>.state at its multiples and at the end
    std::string statePath;     // go on from this state instead of starting from the settings file
    // the state at statePath as the caller decoded it, so that it is not read again
    std::shared_ptr<const RunRecord> decodedState;
    bool turnsAfterState = false; // turns counts on from the state's generation (resume), not from 0
    bool stateHistory = false; // the CSV opens with the state's rows so far (continue), not its own row
    bool chartHistory = false; // a plain resume's chart draws the state's rows too, as a branch's always does
    std::vector<SettingChange> changes; // a branch: these working values from the first turn on
    SweepControl* control = nullptr; // the sweep's stop token and turn count; none for a run alone
    // with it, the run's rows of table.csv are appended here as the CSV's rows
    // are written, so that nobody reads the CSV back
    std::string* tableBlock = nullptr;
    // with it as well, the block goes on to this file whenever it grows past
    // rowBlockBytes and at the run's end, so that a run holds no more of its
    // table than that however many rows it writes
    std::FILE* tableFile = nullptr;
    // the rows a run gathers before they go on to the CSV (and to tableFile)
    std::size_t rowBlockBytes = MOST_ROW_BLOCK_BYTES;
};

// Why a run cannot track its lineage in `mode` from a state that carries
// `lineage` (none: a state without a tree), empty when it can.
std::string stateLineageProblem(const RunLineage* lineage, LineageMode mode);

enum class RunEnd { finished, stopped, failed };

struct RunResult {
    RunEnd end = RunEnd::failed;
    std::string error;          // why it failed
    std::int16_t seed = 0;      // the seed the run used
    std::string file;           // the settings file it was started from, and a branch's changes
    RunRow last{};              // the run CSV's last row
    double seconds = 0;
    std::vector<RunRow> rows;   // every CSV row, with keepRows
};

// The settings of a file read over the defaults into a table of
// SETTING_SLOTS entries. Returns an error text, empty on success; with
// `warnings`, the file's warning lines go there when it is taken.
std::string loadSettingsFile(const std::string& path, std::int16_t table[],
                             std::vector<std::string>* warnings = nullptr);

// Runs one experiment in the world exactly as the program would with no keys
// pressed, writing (unless writesFiles is false) DIR/<stem>.csv, DIR/<stem>-final.png and, with pngEvery,
// DIR/<stem>-g<generation>.png, DIR/<stem>.svg with plot, and the lineage
// files with lineage (their rows written as they come). The files take
// their names only when the run is complete; a stopped or failed run leaves
// none, but for its state files (checkpointEvery) and the pictures up to its
// latest one, which are written as they come so that the run can go on.
RunResult runExperiment(World& world, const RunRequest& request);
