#include "config/settings.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "world/world.h"

const char settingKeys[SETTING_SLOTS][SETTING_KEY_BYTES] = {
    "noofbugs",      "range",     "ininumber",  "probact",    "garden",    "gardenxsz",     "gardenysz",
    "seed",          "maxenergy", "initialenergy", "breedenergy", "breedage", "bactenergy", "changesize",
    "maxsize",       "startsize", "newenergytype", "newenergy",  "percentenergy", "redraw",  "sizerndtype",
};

const std::int16_t SETTING_DEFAULTS[settingCount] = {
    16, 4, 10000, 5, 0, 150, 150, 33, 1500, 40, 1000, 800, 40, 0, 8, 3, 1, 40, 25, 2, 1,
};

void resetSettingsTable(std::int16_t table[SETTING_SLOTS])
{
    std::fill(table, table + SETTING_SLOTS, std::int16_t{0});
    std::copy(std::begin(SETTING_DEFAULTS), std::end(SETTING_DEFAULTS), table);
}

std::int16_t computeColourStep(std::int16_t maxenergy)
{
    return static_cast<std::int16_t>(maxenergy / 13);
}

std::int32_t computeGardenCount(std::int16_t gardenxsz, std::int16_t gardenysz)
{
    return static_cast<std::int32_t>(gardenxsz) * gardenysz / 1500;
}

static std::int16_t clampTo(std::int16_t value, std::int16_t lowest, std::int16_t highest)
{
    return std::clamp(value, lowest, highest);
}

// Only values that would divide by zero or reach past the bug store are
// brought into range; every other value is the user's experiment.
static std::int16_t safeForRun(const WorkingValues& working, int slot, std::int16_t value)
{
    switch (slot) {
    case SLOT_NOOFBUGS: return clampTo(value, 0, MAX_BUGS);
    case SLOT_RANGE: return clampTo(value, 2, 32767);
    case SLOT_MAXENERGY: return clampTo(value, 16, 32767);
    case SLOT_STARTSIZE: return clampTo(value, 1, 8);
    case SLOT_MAXSIZE: return working.changesize == 1 ? clampTo(value, 1, 32) : value;
    default: return value;
    }
}

// The field of the world that holds each key's working value, in table order.
static std::int16_t* workingField(World& world, int slot)
{
    WorkingValues& working = world.working;
    std::int16_t* const fields[settingCount] = {
        &world.population,    &working.range,      &working.ininumber,   &working.probact,
        &working.garden,      &working.gardenxsz,  &working.gardenysz,   &working.seed,
        &working.maxenergy,   &working.initialenergy, &working.breedenergy, &working.breedage,
        &working.bactenergy,  &working.changesize, &working.maxsize,     &working.startsize,
        &working.newenergytype, &working.newenergy, &working.percentenergy, &working.redraw,
        &working.sizerndtype,
    };
    return fields[slot];
}

void setWorkingValue(World& world, int slot, std::int16_t value)
{
    *workingField(world, slot) = safeForRun(world.working, slot, value);
}

std::int16_t workingValue(const World& world, int slot)
{
    return *workingField(const_cast<World&>(world), slot);
}
