#include "config/settings_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "config/settings.h"
#include "platform/text_file.h"

namespace {

// The conversion runs character by character so that a value text of any
// length is taken without keeping it.
struct DecimalScan {
    enum Phase { BLANKS, DIGITS, DONE } phase = BLANKS;
    bool negative = false;
    std::uint32_t number = 0; // unsigned, so that the 32-bit wrap is defined
};

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

void scanDecimal(DecimalScan& scan, int c)
{
    switch (scan.phase) {
    case DecimalScan::BLANKS:
        if (c == ' ' || c == '\t')
            return;
        scan.phase = DecimalScan::DIGITS;
        if (c == '+' || c == '-') {
            scan.negative = c == '-';
            return;
        }
        [[fallthrough]];
    case DecimalScan::DIGITS:
        if (isDigit(c))
            scan.number = scan.number * 10u + static_cast<std::uint32_t>(c - '0');
        else
            scan.phase = DecimalScan::DONE;
        return;
    case DecimalScan::DONE:
        return;
    }
}

std::int16_t scannedValue(const DecimalScan& scan)
{
    std::uint32_t number = scan.negative ? 0u - scan.number : scan.number;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(number));
}

int slotOfKey(const std::string& key)
{
    // the whole text is compared, so a longer key or one with a NUL in it
    // matches no name
    for (int slot = 0; slot < settingCount; ++slot)
        if (key == std::string_view(settingKeys[slot]))
            return slot;
    return -1;
}

enum class KeyEnd { COLON, END_OF_FILE };

// The key text of one entry, comments left out, up to its ':'.
KeyEnd readKeyText(TextFile* file, std::string& key)
{
    for (;;) {
        int c = readTextChar(file);
        if (c == END_OF_FILE)
            return KeyEnd::END_OF_FILE;
        if (c == ':')
            return KeyEnd::COLON;
        if (c == '@') {
            do
                c = readTextChar(file);
            while (c != '@' && c != END_OF_FILE);
            if (c == END_OF_FILE)
                return KeyEnd::END_OF_FILE;
            do
                c = readTextChar(file);
            while (c == '\n');
            if (c == END_OF_FILE)
                return KeyEnd::END_OF_FILE;
            // the first character after a comment goes in unlooked at, so a
            // ':' or '@' right there is part of the key
        }
        key += static_cast<char>(c);
    }
}

} // namespace

std::int16_t decimalValue(std::string_view text)
{
    DecimalScan scan;
    for (char c : text)
        scanDecimal(scan, static_cast<unsigned char>(c));
    return scannedValue(scan);
}

SettingsReadResult readSettingsFile(TextFile* file, std::int16_t table[])
{
    SettingsReadResult result;
    if (file == nullptr)
        return result;
    for (;;) {
        std::string key;
        if (readKeyText(file, key) == KeyEnd::END_OF_FILE)
            break;
        int slot = slotOfKey(key);
        if (slot < 0) {
            result.allKnown = false;
            result.unknownKey = std::move(key);
            break;
        }
        DecimalScan scan;
        int c;
        while ((c = readTextChar(file)) != '\n' && c != END_OF_FILE)
            scanDecimal(scan, c);
        // a last entry without its line end still counts
        table[slot] = scannedValue(scan);
        if (c == END_OF_FILE)
            break;
    }
    closeTextFile(file);
    return result;
}

std::string settingsEntry(int slot, std::int16_t value)
{
    std::string entry = settingKeys[slot];
    entry += ": ";
    entry += std::to_string(value);
    entry += '\n';
    return entry;
}

bool writeSettingsFile(TextFile* file, const std::int16_t table[])
{
    if (file == nullptr)
        return false;
    bool written = true;
    for (int slot = 0; slot < settingCount; ++slot)
        written = writeTextString(file, settingsEntry(slot, table[slot])) && written;
    return closeTextFile(file) && written;
}

std::string settingsFileBytes(const std::int16_t table[])
{
    std::string bytes;
    for (int slot = 0; slot < settingCount; ++slot) {
        std::string entry = settingsEntry(slot, table[slot]);
        entry.pop_back();
        bytes += entry + "\r\n";
    }
    return bytes;
}
