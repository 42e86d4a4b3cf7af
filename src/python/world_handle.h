#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "state/world_state.h"
#include "world/world.h"

// What a Python World holds: the world itself, on the heap so that NumPy views
// of its pages and bugs stay where they point, and what a state file says of
// its run besides (the run's name, the settings file and table it started
// from, a branch's changes, the CSV rows so far). The busy flag keeps two
// threads from changing one world at once; a world is never shared by the
// core, so nothing else needs a lock.
struct WorldHandle {
    std::unique_ptr<World> world = std::make_unique<World>();
    WorldState record{}; // run: the settings file's stem, or "python"; file empty for bytes or a dict
    // 0: no rows are kept; else a row at every multiple of this generation, as
    // the lab's CSV has them, so that a state saved here is the lab's own
    std::int32_t every = 0;
    std::atomic<bool> busy{false};
};

// Starts keeping rows every `every` turns (0: none), with the row of now.
void keepRows(WorldHandle& handle, std::int32_t every);

// Holds a handle's busy flag for one call; raises RuntimeError when another
// thread holds it.
struct BusyGuard {
    explicit BusyGuard(WorldHandle& handle);
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    WorldHandle& handle;
};
