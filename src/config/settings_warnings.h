#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/settings_file.h"

// What a settings file that was taken may still mean to say otherwise, one
// line each: a file that names no key at all (a binary or an empty file), and
// every key whose value is not a whole number. `name` is the file as the user
// named it, empty for settings given as bytes. The editions that warn show
// these lines as they are; the interactive program shows none.
std::vector<std::string> settingsWarnings(const SettingsReadResult& read, std::string_view name);
