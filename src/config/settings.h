#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int SETTING_SLOTS = 64;
constexpr int SETTING_KEY_BYTES = 16;
constexpr int settingCount = 21;

// Slot numbers of the keys, in table order.
enum SettingSlot : int {
    SLOT_NOOFBUGS,
    SLOT_RANGE,
    SLOT_ININUMBER,
    SLOT_PROBACT,
    SLOT_GARDEN,
    SLOT_GARDENXSZ,
    SLOT_GARDENYSZ,
    SLOT_SEED,
    SLOT_MAXENERGY,
    SLOT_INITIALENERGY,
    SLOT_BREEDENERGY,
    SLOT_BREEDAGE,
    SLOT_BACTENERGY,
    SLOT_CHANGESIZE,
    SLOT_MAXSIZE,
    SLOT_STARTSIZE,
    SLOT_NEWENERGYTYPE,
    SLOT_NEWENERGY,
    SLOT_PERCENTENERGY,
    SLOT_REDRAW,
    SLOT_SIZERNDTYPE,
};

// The key names as they stand in settings files; entries 21..63 are all zero.
extern const char settingKeys[SETTING_SLOTS][SETTING_KEY_BYTES];

// The slot of a key, the whole text compared (a longer key, or one with a NUL
// in it, matches none); -1 for a text that is no key.
int settingSlotOfKey(std::string_view key);

// What a reader of settings says of a key it does not know: `unknown key
// "KEY"`, the key made printable; in a file's words, after "FILE: ".
std::string unknownKeyMessage(std::string_view key);
std::string unknownKeyInFile(std::string_view fileName, std::string_view key);

// Every value of the table is one 16-bit slot, whatever its key's own range.
constexpr std::int16_t SETTING_VALUE_LOWEST = -32768;
constexpr std::int16_t SETTING_VALUE_HIGHEST = 32767;

// The built-in default of every key.
extern const std::int16_t SETTING_DEFAULTS[settingCount];

// The values a run uses. The working value of noofbugs is the population.
struct WorkingValues {
    std::int16_t range;
    std::int16_t ininumber;
    std::int16_t probact;
    std::int16_t garden;
    std::int16_t gardenxsz;
    std::int16_t gardenysz;
    std::int16_t seed;
    std::int16_t maxenergy;
    std::int16_t initialenergy;
    std::int16_t breedenergy;
    std::int16_t breedage;
    std::int16_t bactenergy;
    std::int16_t changesize;
    std::int16_t maxsize;
    std::int16_t startsize;
    std::int16_t newenergytype;
    std::int16_t newenergy;
    std::int16_t percentenergy;
    std::int16_t redraw;
    std::int16_t sizerndtype;
    std::int16_t colourStep;  // maxenergy / 13
    std::int32_t gardenCount; // gardenxsz * gardenysz / 1500

    bool operator==(const WorkingValues&) const = default;
};

// A settings table (SETTING_SLOTS entries) as at program start: the defaults,
// every slot past the keys zero.
void resetSettingsTable(std::int16_t table[SETTING_SLOTS]);

std::int16_t computeColourStep(std::int16_t maxenergy);
std::int32_t computeGardenCount(std::int16_t gardenxsz, std::int16_t gardenysz);
