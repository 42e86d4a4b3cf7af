#pragma once

#include <string>
#include <vector>

// Parts of a parameterised test's name, which gtest allows only letters,
// digits and underscores: a number with its sign in words.
inline std::string nameNumber(long value)
{
    return value < 0 ? "minus" + std::to_string(-value) : std::to_string(value);
}

// "label1_2_3": a label and its numbers.
inline std::string nameNumbers(const std::string& label, const std::vector<long>& values)
{
    std::string name = label;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            name += '_';
        name += nameNumber(values[i]);
    }
    return name;
}
