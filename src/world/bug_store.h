#pragma once

#include <cstdint>

#include "world/world_constants.h"

// Every bug of a world as parallel arrays indexed by slot. Live bugs occupy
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

// Copies the whole record of slot `from` onto slot `to`; `from` is left as it was.
void copyBug(BugStore& bugs, std::int16_t from, std::int16_t to);
