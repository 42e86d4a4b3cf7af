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

// The file with the bytes that the look for a byte-order mark took and gave
// back, read again before the rest.
struct SettingsSource {
    TextFile* file;
    int held[3] = {};
    int heldCount = 0;
    int heldAt = 0;
};

int nextChar(SettingsSource& source)
{
    if (source.heldAt < source.heldCount)
        return source.held[source.heldAt++];
    return readTextChar(source.file);
}

// An editor that saves UTF-8 may put a byte-order mark first; it is no part
// of the first key.
void skipByteOrderMark(SettingsSource& source)
{
    constexpr int MARK[] = {0xEF, 0xBB, 0xBF};
    for (int byte : MARK) {
        int c = readTextChar(source.file);
        if (c == END_OF_FILE)
            return; // the file stays at its end for every later read
        source.held[source.heldCount++] = c;
        if (c != byte)
            return;
    }
    source.heldCount = 0;
}

enum class KeyEnd { COLON, END_OF_FILE };

// The key text of one entry, comments left out, up to its ':'.
KeyEnd readKeyText(SettingsSource& source, std::string& key)
{
    for (;;) {
        int c = nextChar(source);
        if (c == END_OF_FILE)
            return KeyEnd::END_OF_FILE;
        if (c == ':')
            return KeyEnd::COLON;
        if (c == '@') {
            do
                c = nextChar(source);
            while (c != '@' && c != END_OF_FILE);
            if (c == END_OF_FILE)
                return KeyEnd::END_OF_FILE;
            do
                c = nextChar(source);
            while (c == '\n');
            if (c == END_OF_FILE)
                return KeyEnd::END_OF_FILE;
            // the first character after a comment goes in unlooked at, so a
            // ':' or '@' right there is part of the key
        }
        key += static_cast<char>(c);
    }
}

bool isBlank(int c)
{
    return c == ' ' || c == '\t';
}

// Whether a value text is a whole number as written: blanks, an optional
// sign, digits, and then only blanks or a note that starts with '@'. It runs
// beside the conversion, character by character.
struct NumberShape {
    enum Phase { BEFORE, SIGN, DIGITS, AFTER, NOTE, OTHER } phase = BEFORE;
};

void shapeNumber(NumberShape& shape, int c)
{
    switch (shape.phase) {
    case NumberShape::BEFORE:
        if (c == '+' || c == '-')
            shape.phase = NumberShape::SIGN;
        else if (isDigit(c))
            shape.phase = NumberShape::DIGITS;
        else if (!isBlank(c))
            shape.phase = NumberShape::OTHER;
        return;
    case NumberShape::SIGN:
        shape.phase = isDigit(c) ? NumberShape::DIGITS : NumberShape::OTHER;
        return;
    case NumberShape::DIGITS:
    case NumberShape::AFTER:
        if (c == '@')
            shape.phase = NumberShape::NOTE;
        else if (isBlank(c))
            shape.phase = NumberShape::AFTER;
        else if (!isDigit(c) || shape.phase == NumberShape::AFTER)
            shape.phase = NumberShape::OTHER;
        return;
    case NumberShape::NOTE:
    case NumberShape::OTHER:
        return;
    }
}

bool isWholeNumber(const NumberShape& shape)
{
    return shape.phase == NumberShape::DIGITS || shape.phase == NumberShape::AFTER || shape.phase == NumberShape::NOTE;
}

// Keeps the start of a value text, without its leading blanks, for a warning.
void keepValueText(OddValue& odd, int c)
{
    if (odd.text.empty() && isBlank(c))
        return;
    if (odd.text.size() < VALUE_TEXT_KEPT)
        odd.text += static_cast<char>(c);
    else if (!isBlank(c))
        odd.cut = true;
}

// The kept text without the blanks after it, and without a UTF-8 character
// that the cut split, which would show as bytes.
void finishValueText(OddValue& odd)
{
    std::string& text = odd.text;
    if (odd.cut) {
        std::size_t lead = text.size();
        while (lead > 0 && text.size() - lead < 4 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0u) == 0x80u)
            --lead;
        if (lead > 0) {
            unsigned char first = static_cast<unsigned char>(text[lead - 1]);
            std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
            if (text.size() - (lead - 1) < length)
                text.resize(lead - 1);
        }
    }
    while (!text.empty() && isBlank(text.back()))
        text.pop_back();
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
    SettingsSource source{file};
    skipByteOrderMark(source);
    for (;;) {
        std::string key;
        if (readKeyText(source, key) == KeyEnd::END_OF_FILE)
            break;
        int slot = settingSlotOfKey(key);
        if (slot < 0) {
            result.allKnown = false;
            result.unknownKey = std::move(key);
            break;
        }
        DecimalScan scan;
        NumberShape shape;
        OddValue odd;
        int c;
        while ((c = nextChar(source)) != '\n' && c != END_OF_FILE) {
            scanDecimal(scan, c);
            shapeNumber(shape, c);
            keepValueText(odd, c);
        }
        // a last entry without its line end still counts
        table[slot] = scannedValue(scan);
        ++result.entries;
        odd.found = !isWholeNumber(shape);
        odd.value = table[slot];
        if (odd.found)
            finishValueText(odd);
        else
            odd = OddValue{};
        result.oddValues[slot] = std::move(odd);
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
