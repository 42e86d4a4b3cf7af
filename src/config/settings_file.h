#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"

struct TextFile;

// The most of a value text a read keeps to show in a warning.
constexpr std::size_t VALUE_TEXT_KEPT = 64;

// A value that is not a whole number as written ("many", "12 bugs", nothing
// at all), read as its leading number all the same.
struct OddValue {
    bool found = false;
    std::string text;       // without the blanks around it, at most VALUE_TEXT_KEPT bytes
    bool cut = false;       // the text went on past what is kept
    std::int16_t value = 0; // what was read from it
};

struct SettingsReadResult {
    bool allKnown = true;   // false: reading stopped at a key that is not in the table
    std::string unknownKey; // that key text, exactly as read
    int entries = 0;        // entries read, a repeated key each time
    // per key, when the last entry of the key is not a whole number
    OddValue oddValues[settingCount];
};

// Fills a settings table (SETTING_SLOTS entries) from an open text file and
// closes it. A UTF-8 byte-order mark at the start is skipped. Keys the file
// does not name keep their values; values are stored unchecked.
SettingsReadResult readSettingsFile(TextFile* file, std::int16_t table[]);

// Writes the 21 entries of a settings table and closes the file. True when
// every byte reached the file and it took its name.
bool writeSettingsFile(TextFile* file, const std::int16_t table[]);

// One entry as the file holds it, "key: value" and a line end.
std::string settingsEntry(int slot, std::int16_t value);

// The bytes writeSettingsFile writes for a table, line ends CR LF.
std::string settingsFileBytes(const std::int16_t table[]);

// The number a value text stands for: leading spaces and tabs, an optional
// '+' or '-', then decimal digits up to the first other character, summed in
// 32 bits that wrap; the low 16 bits as a signed value, 0 without digits.
std::int16_t decimalValue(std::string_view text);
