/*
 * Turns the text of options and arguments into numbers within their limits. The parsers share
 * readWhole for the digits and then apply their own range, building the error text from the limits
 * and the given text. Numbers are read into 64-bit locals and narrowed only after the range check.
 */
#include "lab/option_values.h"

#include "config/prompts.h"
#include "config/settings.h"
#include "platform/printable_text.h"
#include "state/whole_number.h"

// Digits with an optional leading minus, no sign otherwise, no spaces, and
// no more digits than any value of the range can have.
static bool readWhole(const std::string& text, std::int64_t& value)
{
    std::size_t at = text.size() > 0 && text[0] == '-' ? 1 : 0;
    // 18 digits reach at most 999999999999999999, which fits in 64 bits, so the reading cannot
    // overflow. Leading zeros count as digits too.
    if (text.size() - at > 18)
        return false;
    WholeNumber read = readWholeNumber(text, true);
    value = read.value;
    return read.good;
}

// The caller's value is left as it was when the text is refused.
std::string parseWholeNumber(const std::string& option, const std::string& text, std::int64_t low,
                             std::int64_t high, std::int64_t& value)
{
    std::int64_t read = 0;
    if (readWhole(text, read) && read >= low && read <= high) {
        value = read;
        return "";
    }
    return option + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not "
           + shown(text);
}

std::string parseSeeds(const std::string& text, int& first, int& last)
{
    // The search starts at the second character so that a leading minus is not taken for the
    // range's dash. "3-7" splits into 3 and 7, while "-5" is read as one number and then refused
    // as too low.
    std::size_t dash = text.find('-', 1);
    std::int64_t a = 0;
    std::int64_t b = 0;
    bool good = readWhole(text.substr(0, dash), a);
    // A single seed is a range of one: "5" gives first and last 5.
    b = a;
    if (good && dash != std::string::npos)
        good = readWhole(text.substr(dash + 1), b);
    // A reversed range such as "7-3" is refused, not swapped.
    if (good && a >= LOWEST_SEED && a <= b && b <= HIGHEST_SEED) {
        first = static_cast<int>(a);
        last = static_cast<int>(b);
        return "";
    }
    return "--seeds wants a seed or a range A-B of seeds from " + std::to_string(LOWEST_SEED) + " to "
           + std::to_string(HIGHEST_SEED) + ", not " + shown(text);
}

std::string parseShard(const std::string& text, int& index, int& count)
{
    std::size_t slash = text.find('/');
    std::int64_t i = 0;
    std::int64_t n = 0;
    if (slash != std::string::npos && readWhole(text.substr(0, slash), i) && readWhole(text.substr(slash + 1), n)
        && n >= 1 && n <= 2147483647 && i >= 0 && i < n) {
        index = static_cast<int>(i);
        count = static_cast<int>(n);
        return "";
    }
    return "--shard wants I/N, shard I of N shards counted from 0 (0 <= I < N), not " + shown(text);
}

std::string parseAssignment(const std::string& text, int& slot, std::int16_t& value)
{
    std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        return shown(text) + " is not KEY=VALUE";
    std::string key = text.substr(0, equals);
    // The slot is set before the value is checked, so a caller may use it only when the returned
    // text is empty.
    slot = settingSlotOfKey(key);
    if (slot < 0)
        return shown(key) + " is not a settings key";
    // every key's value is one 16-bit slot of the table
    std::string given = shown(text.substr(equals + 1));
    std::string range = std::to_string(SETTING_VALUE_LOWEST) + " to " + std::to_string(SETTING_VALUE_HIGHEST);
    std::int64_t number = 0;
    if (!readWhole(text.substr(equals + 1), number))
        return "the value " + given + " of " + key + " is not a whole number from " + range;
    if (number < SETTING_VALUE_LOWEST || number > SETTING_VALUE_HIGHEST)
        return "the value " + given + " of " + key + " is out of its range, " + range;
    value = static_cast<std::int16_t>(number);
    return "";
}
