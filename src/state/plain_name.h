#pragma once

#include <string>
#include <string_view>

// A run's name becomes the stem of the files it writes (<run>.csv,
// <run>-g<generation>.state, ...) in the output folder, so a name that comes
// from a file rather than from the command line must be one plain file name
// there: not empty, no '/' or '\', not "." or "..", no leading '.', nothing a
// terminal could take as a command, at most PLAIN_NAME_BYTES bytes.
constexpr std::size_t PLAIN_NAME_BYTES = 200;

// What keeps the name from being plain, empty when it is.
std::string plainNameProblem(std::string_view name);
