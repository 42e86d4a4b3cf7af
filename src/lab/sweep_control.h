#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// Now and then while a sweep's runs go, and once with `ended` when they are over.
struct SweepProgress {
    int runsDone = 0;
    int runsTotal = 0;
    std::int64_t turns = 0;       // turns run so far by all runs
    std::int64_t turnsAtMost = 0; // if every run went the full way
    double seconds = 0;
    bool ended = false;
};

// What one sweep owns beside its plan: the token that stops its runs, the
// turns they have done, and where it tells a person what happens. Two sweeps
// in one process (two Python threads) each have their own.
struct SweepControl {
    std::atomic<bool> stop{false}; // asked by the caller, or by a run that failed
    // a stop from outside the sweep, a signal handler's flag, read with `stop`
    const std::atomic<bool>* stopFromOutside = nullptr;
    std::atomic<std::int64_t> turnsDone{0};
    // one line for a person: a refusal, a note on a run it goes on with;
    // nothing is said when empty
    std::function<void(const std::string& line)> report;
    std::function<void(const SweepProgress& progress)> progress;
    // a settings file's warning: taken, but it may not say what its writer
    // meant; each file's once, before any run, and nothing when empty
    std::function<void(const std::string& line)> warning;
    // a sweep that writes no file hands each finished run's rows of table.csv
    // here instead, in the table's order, from the thread that waits for the runs
    std::function<void(const std::string& rows)> tableRows;
};

inline bool stopAsked(const SweepControl& control)
{
    return control.stop.load(std::memory_order_relaxed)
        || (control.stopFromOutside != nullptr && control.stopFromOutside->load(std::memory_order_relaxed));
}

inline bool stoppedFromOutside(const SweepControl& control)
{
    return control.stopFromOutside != nullptr && control.stopFromOutside->load(std::memory_order_relaxed);
}
