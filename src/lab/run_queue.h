#pragma once

#include <cstddef>
#include <vector>

// The order in which a sweep's workers take its runs. Runs of one settings
// file tend to cost alike and files can differ by several times, so the runs
// of the dearest file go first and the cheap ones fill the last round: a
// sweep that ended on its dearest runs would leave most workers idle while
// they finish. What a file costs is learned from its own finished runs; a
// file none of whose runs has finished yet goes before every measured one, so
// that each file is measured early. The order changes no output: every run is
// the same run whenever it starts.
struct FileRuns {
    std::vector<std::size_t> runs; // indexes into the sweep's runs, in seed order
    std::size_t started = 0;       // runs[0..started) have been taken
    int finished = 0;
    double seconds = 0;            // of the finished runs
};

struct RunQueue {
    std::vector<FileRuns> files;
};

// Adds run `index` of settings file `file` at the end of that file's runs.
void addRun(RunQueue& queue, std::size_t file, std::size_t index);

// Takes the next run to start, or returns false when every run is taken.
bool takeRun(RunQueue& queue, std::size_t& index, std::size_t& file);

// Records that a run of `file` took `seconds`.
void noteRunTime(RunQueue& queue, std::size_t file, double seconds);
