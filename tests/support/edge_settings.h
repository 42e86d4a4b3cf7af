#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/settings.h"

// Every key of a settings file at the values most likely to break arithmetic
// or indexing: the robustness matrix, which the runs of several suites go
// through.
constexpr std::int16_t EDGE_VALUES[] = {-32768, -1, 0, 1, 2, 13, 16, 32767};

struct EdgeCase {
    int slot;
    std::int16_t value;
};

inline std::vector<EdgeCase> everyKeyAndValue()
{
    std::vector<EdgeCase> cases;
    for (int slot = 0; slot < settingCount; ++slot)
        for (std::int16_t value : EDGE_VALUES)
            cases.push_back({slot, value});
    return cases;
}

// A key that is asked only when another one is on gets that one switched on,
// or the file would not reach the run at all.
inline std::string settingsFileFor(const EdgeCase& edge)
{
    std::string file;
    switch (edge.slot) {
    case SLOT_GARDENXSZ:
    case SLOT_GARDENYSZ: file += "garden: 1\n"; break;
    case SLOT_MAXSIZE: file += "changesize: 1\n"; break;
    case SLOT_NEWENERGY: file += "newenergytype: 1\n"; break;
    case SLOT_PERCENTENERGY: file += "newenergytype: 2\n"; break;
    default: break;
    }
    file += std::string(settingKeys[edge.slot]) + ": " + std::to_string(edge.value) + "\n";
    return file;
}

// "noofbugs_minus32768", "seed_13": the key and the value, as a test name.
inline std::string edgeCaseName(const testing::TestParamInfo<EdgeCase>& info)
{
    std::string value = info.param.value < 0 ? "minus" + std::to_string(-int{info.param.value})
                                             : std::to_string(info.param.value);
    return std::string(settingKeys[info.param.slot]) + "_" + value;
}
