/*
 * Turns settings into the values a world runs with. Each value passes through safeForRun into the
 * field that workingField gives for its slot; takeAnswer then works out the derived values, and
 * takeWorkingValues feeds it the asked rows of a table in prompt order. That order matters,
 * because a derived value uses whatever its source fields hold at that moment.
 */
#include "world/working_values.h"

#include <algorithm>

#include "config/prompts.h"
#include "config/settings.h"
#include "world/world.h"
#include "world/world_constants.h"

static std::int16_t clampTo(std::int16_t value, std::int16_t lowest, std::int16_t highest)
{
    return std::clamp(value, lowest, highest);
}

// Only values that would divide by zero or reach past the bug store are
// brought into range; every other value is the user's experiment.
static std::int16_t safeForRun(const WorkingValues& working, int slot, std::int16_t value)
{
    // The maxsize limit reads the stored changesize, so changesize has to be set first: with 1
    // stored, 40 becomes 32; otherwise 40 stays.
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
    // Slot numbers index this list directly, so its order must match theirs: slot 0 is the
    // population, slot 1 range.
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

void takeAnswer(World& world, int slot, std::int16_t answer)
{
    WorkingValues& working = world.working;
    setWorkingValue(world, slot, answer);
    if (slot == SLOT_GARDENYSZ)
        working.gardenCount = computeGardenCount(working.gardenxsz, working.gardenysz);
    // maxenergy alone does not update colourStep; it follows only when bactenergy is taken.
    if (slot == SLOT_BACTENERGY)
        working.colourStep = computeColourStep(working.maxenergy);
}

void takeWorkingValues(World& world, const std::int16_t table[])
{
    // The conditions look at the table as written, not at the clamped working values.
    for (const PromptRow& row : PROMPTS)
        if (isAsked(row.asked, table))
            takeAnswer(world, row.slot, table[row.slot]);
}
