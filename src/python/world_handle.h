#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "config/settings.h"
#include "world/world.h"

// What a Python World holds: the world itself, on the heap so that NumPy views
// of its pages and bugs stay where they point, and the settings table it was
// started from. The busy flag keeps two threads from changing one world at
// once; a world is never shared by the core, so nothing else needs a lock.
struct WorldHandle {
    std::unique_ptr<World> world = std::make_unique<World>();
    std::int16_t settings[SETTING_SLOTS] = {};
    std::string name;    // the run's name: the settings file's stem, or "python"
    std::string file;    // the settings file it started from, empty for bytes or a dict
    std::string changes; // a branch's changes, "key=value ...", as a state records them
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
