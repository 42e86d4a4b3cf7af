#pragma once

#include <cstdint>

#include "world/world_constants.h"

// Every bug of the world as parallel arrays indexed by slot. Live bugs occupy
// slots 1..population without gaps; slots above keep whatever was left there.
struct BugStore {
    std::int16_t genes[BUG_CAPACITY][GENE_COUNT];
    std::int16_t size[BUG_CAPACITY];
    std::int16_t energy[BUG_CAPACITY];
    std::int16_t x[BUG_CAPACITY];
    std::int16_t y[BUG_CAPACITY];
    std::int16_t heading[BUG_CAPACITY];
    std::int32_t age[BUG_CAPACITY];
};

// Each lab worker thread runs a world of its own, so world state is per thread;
// the interactive program has one thread and thus one world.
extern thread_local BugStore bugs;
extern thread_local std::int16_t population;

// Copies the whole record of slot `from` onto slot `to`; `from` is left as it was.
void copyBug(std::int16_t from, std::int16_t to);

// Program start state: every slot zero, population 0.
void clearBugStore();
