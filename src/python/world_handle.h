#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "state/run_record.h"

// What a Python World holds: a run of the core (its world on the heap, so
// that NumPy views of its pages and bugs stay where they point; its run's
// name is the settings file's stem, or "python", and its file is empty for
// bytes or a dict), and a busy flag that keeps two threads from changing one
// world at once; a world is never shared by the core, so nothing else needs
// a lock.
struct WorldHandle {
    RunRecord run;
    std::atomic<bool> busy{false};
};

// Holds a handle's busy flag for one call; raises RuntimeError when another
// thread holds it.
struct BusyGuard {
    explicit BusyGuard(WorldHandle& handle);
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    WorldHandle& handle;
};
