#pragma once

#include <cstdint>
#include <string>

// The values of genota-lab's options and arguments, read from their text.
// Each returns an error text of one short line that names the option and its
// accepted values in words (with the given text made printable), empty on
// success.

// A whole decimal number from low to high.
std::string parseWholeNumber(const std::string& option, const std::string& text, std::int64_t low,
                             std::int64_t high, std::int64_t& value);

// --seeds: "A" or "A-B" with 0 <= A <= B <= 32767.
std::string parseSeeds(const std::string& text, int& first, int& last);

// --shard: "I/N" with 0 <= I < N.
std::string parseShard(const std::string& text, int& index, int& count);

// write-settings: "KEY=VALUE" of a settings key and a value its slot holds.
std::string parseAssignment(const std::string& text, int& slot, std::int16_t& value);
