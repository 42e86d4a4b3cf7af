#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/settings.h"

// An experiment over settings: each --vary KEY=LIST names a key of the
// settings files and the values it takes; several give the full grid, whose
// points are every combination, the first key changing slowest.
struct VaryAxis {
    int slot = 0;
    std::vector<std::int16_t> values;
};

// The most values one --vary may give, so that a typing slip in a range
// cannot plan a billion runs.
constexpr std::size_t MOST_VARIED_VALUES = 10000;

// --vary KEY=V1,V2,... or KEY=FROM:TO:STEP (inclusive, STEP > 0). Returns an
// error text of one line, empty on success; `seed` is refused (that is what
// --seeds varies).
std::string parseVary(const std::string& text, VaryAxis& axis);

// The same key twice would make two columns of one setting.
std::string checkVaryKeys(const std::vector<VaryAxis>& axes);

// "KEY=V1,V2,...", the axis as command.txt records it and parseVary reads it.
std::string varyText(const VaryAxis& axis);

// The number of points of the grid: 1 without axes.
std::size_t gridPointCount(const std::vector<VaryAxis>& axes);

// The values of point `point`, one per axis in their order.
std::vector<std::int16_t> gridPoint(const std::vector<VaryAxis>& axes, std::size_t point);

// "-KEY=VALUE-KEY=VALUE", what a point adds to its runs' names.
std::string pointNamePart(const std::vector<VaryAxis>& axes, const std::vector<std::int16_t>& values);

// "VALUE,VALUE,", the point's columns of summary.csv and table.csv.
std::string pointFields(const std::vector<std::int16_t>& values);

// "KEY,KEY,", the header of those columns.
std::string varyHeaderFields(const std::vector<VaryAxis>& axes);

// The file's settings with the point's values in place of the file's.
void applyPoint(const std::vector<VaryAxis>& axes, const std::vector<std::int16_t>& values,
                std::array<std::int16_t, SETTING_SLOTS>& settings);

// A point's value outside the range the dialogue takes for its key (the
// energies bounded by the maxenergy the point runs with); empty when none is.
std::string checkPointRange(const std::vector<VaryAxis>& axes, const std::vector<std::int16_t>& values,
                            const std::array<std::int16_t, SETTING_SLOTS>& settings, const std::string& file);
