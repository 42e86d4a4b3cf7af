#pragma once

#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

// Where a world's settings came from, as a state records it.
struct SettingsOrigin {
    std::string run;  // the file's stem, else "python"
    std::string file; // the path as given, empty for bytes or a dict
};

// A settings table from what World() was given: a settings file's path, the
// bytes of one, or a dict of keys and values over the defaults; raises the
// lab's errors.
SettingsOrigin settingsTableFrom(const pybind11::object& settings, std::int16_t table[]);

// A path argument as text; raises TypeError for anything else.
std::string pathArgument(const pybind11::object& path, const char* what);

// A whole number in low..high, else ValueError with the message (bool is no
// number here, though Python counts it as one).
std::int64_t numberArgument(const pybind11::handle& value, std::int64_t low, std::int64_t high,
                            const std::string& message);

// The 16-bit value of one key, as write-settings takes it; raises ValueError.
std::int16_t settingValue(const std::string& key, const pybind11::handle& value);

// The slot of a key; raises ValueError for a key that is not in the table.
int settingSlot(const std::string& key);
