#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lab/experiment.h"
#include "lab/folder_record.h"
#include "lab/point_statistics.h"
#include "lab/settings_grid.h"
#include "lab/sweep_control.h"

// Every settings file x every seed, each run as the program's single run; or
// every state file, each going on for more turns (a resume).
struct SweepPlan {
    std::vector<std::string> files;
    // when not empty, the settings of each file as the caller read them (or
    // was given them under that name): no file is read
    std::vector<std::array<std::int16_t, SETTING_SLOTS>> tables;
    std::vector<std::string> states;    // a resume: the states, in place of files and seeds
    std::vector<SettingChange> changes; // a resume's branch
    std::vector<std::string> changeTexts; // the same, KEY=VALUE as given
    std::int32_t checkpointEvery = 0;   // state files at its multiples and at each run's end
    bool continueRun = false;           // keep finished runs, go on from the newest good states
    // a grid of settings: every file runs at every point with every seed
    std::vector<VaryAxis> vary;
    Outcome outcome;          // what outcome.svg colours with plot over two keys
    bool forceRange = false;  // a varied value outside its key's dialogue range runs as given
    bool seedsGiven = false;  // false: each file's own seed
    int firstSeed = 0;
    int lastSeed = 0;
    std::int32_t turns = 0;
    std::int32_t every = 1;
    std::int32_t pngEvery = 0;
    bool plot = false;
    LineageMode lineage = LineageMode::none; // a run's lineage files as well
    bool history = false;     // a resume's charts draw the rows its states carried
    int jobs = 1;
    int shardIndex = 0;
    int shardCount = 1;
    std::string outDir;
    bool writesFiles = true;  // false: no folder, no file; the rows go to the control's tableRows
    bool force = false;       // write over the results of another command
};

// The worker threads of a sweep when none are asked for: one per core.
int defaultJobCount();

// Exit statuses of the lab.
constexpr int EXIT_OK = 0;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_STOPPED = 130;

// One output stem per file, or an error text when two files share one.
std::string outputStems(const std::vector<std::string>& files, std::vector<std::string>& stems);

// The runs a command would make, one name a line, and their count; returns
// an error text (an unreadable file, a value out of range), empty on success.
std::string planText(const SweepPlan& plan, std::string& text, SweepControl& control);

// The command as its output folder records it.
FolderRecord sweepRecord(const SweepPlan& plan);

// Runs the sweep, writes summary.csv and table.csv (and charts with plot) and
// returns the exit status. Each settings file is read once, its warnings
// going to the control's warning before any run; errors and notes go to its
// report, one line each, and progress to its progress; its stop token ends the
// runs at their next turn.
// With continueRun, a run that has every one of its files in the folder is
// kept as it is, any other goes on from its newest good state that no missing
// file comes before (saying so in a line when that is not the newest it has),
// and the rest start afresh, so that the folder ends as the uninterrupted
// command would have left it. With continueRun or force, the temporary files
// of killed genota-labs are removed from the folder.
int runSweep(const SweepPlan& plan, SweepControl& control);
