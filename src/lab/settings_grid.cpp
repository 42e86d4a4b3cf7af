/*
 * Reads --vary arguments into axes of values and spans a grid of settings over them. parseVary
 * handles one argument and checkVaryKeys compares the axes with each other; after that a point is
 * just a number below gridPointCount, which gridPoint turns into one value per axis. The remaining
 * functions write those values into names, CSV fields or the settings themselves. They pair
 * values[k] with axes[k], so both vectors must have the same length and order.
 */
#include "lab/settings_grid.h"

#include <set>

#include "config/prompts.h"
#include "platform/printable_text.h"
#include "state/whole_number.h"

// A value a settings slot holds, written as a whole decimal number.
static bool readValue(const std::string& text, std::int64_t& value)
{
    // The sign is not counted, so a negative number may have six digits as well.
    std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() - at > 6)
        return false;
    WholeNumber read = readWholeNumber(text, true);
    value = read.value;
    // Values are narrowed to 16 bits after this check, so callers must not use the value when it
    // returns false.
    return read.good && value >= SETTING_VALUE_LOWEST && value <= SETTING_VALUE_HIGHEST;
}

static std::vector<std::string> splitOn(const std::string& text, char separator)
{
    // Starting with one part keeps empty pieces: "1,,2" gives three parts and an empty text gives
    // one, so a stray comma is seen rather than swallowed.
    std::vector<std::string> parts(1);
    for (char c : text)
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    return parts;
}

static std::string rangeText()
{
    return std::to_string(SETTING_VALUE_LOWEST) + " to " + std::to_string(SETTING_VALUE_HIGHEST);
}

static std::string readRange(const std::string& key, const std::string& list, VaryAxis& axis)
{
    std::vector<std::string> parts = splitOn(list, ':');
    std::int64_t from = 0;
    std::int64_t to = 0;
    std::int64_t step = 0;
    std::string wanted = "--vary " + key + " wants FROM:TO:STEP of whole numbers from " + rangeText()
                         + " with FROM <= TO and STEP > 0, not " + shown(list);
    if (parts.size() != 3 || !readValue(parts[0], from) || !readValue(parts[1], to) || !readValue(parts[2], step)
        || step <= 0 || from > to)
        return wanted;
    // Counted before the axis is filled, so a huge range costs nothing. 1:10:3 gives 9 / 3 + 1 = 4
    // values; 1:9:3 gives 3 and stops at 7, since TO is a limit that need not be hit.
    if (static_cast<std::size_t>((to - from) / step) + 1 > MOST_VARIED_VALUES)
        return "--vary " + key + " gives more than " + std::to_string(MOST_VARIED_VALUES) + " values: " + shown(list);
    for (std::int64_t value = from; value <= to; value += step)
        axis.values.push_back(static_cast<std::int16_t>(value));
    return "";
}

static std::string readList(const std::string& key, const std::string& list, VaryAxis& axis)
{
    std::vector<std::string> parts = splitOn(list, ',');
    if (parts.size() > MOST_VARIED_VALUES)
        return "--vary " + key + " gives more than " + std::to_string(MOST_VARIED_VALUES) + " values";
    std::set<std::int64_t> seen;
    for (const std::string& part : parts) {
        std::int64_t value = 0;
        if (!readValue(part, value))
            return "--vary " + key + " wants values V1,V2,... of whole numbers from " + rangeText() + ", not "
                   + shown(list);
        // Numbers are compared, not their spelling. A repeated value would make two grid points
        // with the same name.
        if (!seen.insert(value).second)
            return "--vary " + key + " gives the value " + std::to_string(value) + " twice";
        axis.values.push_back(static_cast<std::int16_t>(value));
    }
    return "";
}

std::string parseVary(const std::string& text, VaryAxis& axis)
{
    // Clears what an earlier use left, since the readers only append. After an error the axis may
    // hold part of a list and should not be used.
    axis = VaryAxis{};
    std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        return "--vary wants KEY=V1,V2,... or KEY=FROM:TO:STEP, not " + shown(text);
    std::string key = text.substr(0, equals);
    std::string list = text.substr(equals + 1);
    axis.slot = settingSlotOfKey(key);
    if (axis.slot < 0)
        return "--vary: " + shown(key) + " is not a settings key";
    if (axis.slot == SLOT_SEED)
        return "--vary: seed is varied by --seeds";
    if (list.empty())
        return "--vary " + key + " gives no value";
    // One colon anywhere selects the range form, so a mix such as "1:2,5" is refused for not
    // having three parts.
    if (list.find(':') != std::string::npos)
        return readRange(key, list, axis);
    return readList(key, list, axis);
}

// With a key given twice, applyPoint would overwrite the first axis's value with the second's,
// while the point's name showed both.
std::string checkVaryKeys(const std::vector<VaryAxis>& axes)
{
    std::set<int> seen;
    for (const VaryAxis& axis : axes)
        if (!seen.insert(axis.slot).second)
            return std::string("--vary gives ") + settingKeys[axis.slot] + " twice";
    return "";
}

// A range comes out as its values: K=1:5:2 is written as K=1,3,5.
std::string varyText(const VaryAxis& axis)
{
    std::string text = std::string(settingKeys[axis.slot]) + "=";
    for (std::size_t i = 0; i < axis.values.size(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(axis.values[i]);
    }
    return text;
}

std::size_t gridPointCount(const std::vector<VaryAxis>& axes)
{
    // With no axes the product stays 1, so a sweep without --vary has one point, whose list of
    // values is empty.
    std::size_t count = 1;
    for (const VaryAxis& axis : axes)
        count *= axis.values.size();
    return count;
}

std::vector<std::int16_t> gridPoint(const std::vector<VaryAxis>& axes, std::size_t point)
{
    std::vector<std::int16_t> values(axes.size());
    // Reads the point number as digits, the last axis changing fastest. With axes of 2 and 3
    // values, point 4 gives 4 % 3 = 1 on the last and 4 / 3 = 1 on the first, the second value of
    // each. An axis without values would divide by zero.
    for (std::size_t k = axes.size(); k-- > 0;) {
        std::size_t count = axes[k].values.size();
        values[k] = axes[k].values[point % count];
        point /= count;
    }
    return values;
}

std::string pointNamePart(const std::vector<VaryAxis>& axes, const std::vector<std::int16_t>& values)
{
    std::string text;
    for (std::size_t k = 0; k < axes.size(); ++k)
        text += std::string("-") + settingKeys[axes[k].slot] + "=" + std::to_string(values[k]);
    return text;
}

// Each value ends with a comma, so the text goes directly before the next field and is empty when
// nothing is varied.
std::string pointFields(const std::vector<std::int16_t>& values)
{
    std::string text;
    for (std::int16_t value : values)
        text += std::to_string(value) + ",";
    return text;
}

std::string varyHeaderFields(const std::vector<VaryAxis>& axes)
{
    std::string text;
    for (const VaryAxis& axis : axes)
        text += std::string(settingKeys[axis.slot]) + ",";
    return text;
}

// Slots that no axis names keep the value from the settings file.
void applyPoint(const std::vector<VaryAxis>& axes, const std::vector<std::int16_t>& values,
                std::array<std::int16_t, SETTING_SLOTS>& settings)
{
    for (std::size_t k = 0; k < axes.size(); ++k)
        settings[static_cast<std::size_t>(axes[k].slot)] = values[k];
}

std::string checkPointRange(const std::vector<VaryAxis>& axes, const std::vector<std::int16_t>& values,
                            const std::array<std::int16_t, SETTING_SLOTS>& settings, const std::string& file)
{
    for (std::size_t k = 0; k < axes.size(); ++k) {
        int slot = axes[k].slot;
        // The energy limit comes from settings, not from values, so when maxenergy is itself
        // varied, the point must have been applied to settings first.
        PromptBounds bounds = promptBounds(slot, settings[SLOT_MAXENERGY]);
        if (values[k] >= bounds.lowest && values[k] <= bounds.highest)
            continue;
        // Only a key whose upper bound depends on maxenergy gets this addition, as its printed
        // range would differ under other settings.
        std::string bound = PROMPTS[slot].highest == MAXENERGY_BOUND
                                ? " with maxenergy " + std::to_string(settings[SLOT_MAXENERGY]) + " in " + shown(file)
                                : "";
        return "--vary " + std::string(settingKeys[slot]) + "=" + std::to_string(values[k])
               + " is out of the key's range, " + std::to_string(bounds.lowest) + " to "
               + std::to_string(bounds.highest) + bound + "; --force-range runs it as given";
    }
    return "";
}
