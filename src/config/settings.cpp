/*
 * Maps setting keys to slots and fills a table of 16-bit values with their defaults. A key's slot
 * is its index in the name array, so names, defaults and the slot enum must keep one order.
 */
#include "config/settings.h"

#include <algorithm>
#include <iterator>

#include "platform/printable_text.h"

const char settingKeys[SETTING_SLOTS][SETTING_KEY_BYTES] = {
    "noofbugs",      "range",     "ininumber",  "probact",    "garden",    "gardenxsz",     "gardenysz",
    "seed",          "maxenergy", "initialenergy", "breedenergy", "breedage", "bactenergy", "changesize",
    "maxsize",       "startsize", "newenergytype", "newenergy",  "percentenergy", "redraw",  "sizerndtype",
};

const std::int16_t SETTING_DEFAULTS[settingCount] = {
    16, 4, 10000, 5, 0, 150, 150, 33, 1500, 40, 1000, 800, 40, 0, 8, 3, 1, 40, 25, 2, 1,
};

int settingSlotOfKey(std::string_view key)
{
    // Rows past settingCount are empty strings, so scanning them would let an empty key match slot
    // 21.
    for (int slot = 0; slot < settingCount; ++slot)
        if (key == std::string_view(settingKeys[slot]))
            return slot;
    return -1;
}

std::string unknownKeyMessage(std::string_view key)
{
    return "unknown key \"" + shown(key) + "\"";
}

std::string unknownKeyInFile(std::string_view fileName, std::string_view key)
{
    return shown(fileName) + ": " + unknownKeyMessage(key);
}

void resetSettingsTable(std::int16_t table[SETTING_SLOTS])
{
    // Zeroing comes first, since the other order would wipe the defaults.
    std::fill(table, table + SETTING_SLOTS, std::int16_t{0});
    std::copy(std::begin(SETTING_DEFAULTS), std::end(SETTING_DEFAULTS), table);
}

std::int16_t computeColourStep(std::int16_t maxenergy)
{
    // Integer division drops the remainder: 1500 gives 115.
    return static_cast<std::int16_t>(maxenergy / 13);
}

std::int32_t computeGardenCount(std::int16_t gardenxsz, std::int16_t gardenysz)
{
    // The default 150 by 150 gives 22500 / 1500 = 15.
    return static_cast<std::int32_t>(gardenxsz) * gardenysz / 1500;
}
