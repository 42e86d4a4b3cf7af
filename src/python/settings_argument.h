#pragma once

#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

// A settings table from what World() was given: a settings file's path, the
// bytes of one, or a dict of keys and values over the defaults. Returns the
// run's name (the file's stem, else "python"); raises the lab's errors.
std::string settingsTableFrom(const pybind11::object& settings, std::int16_t table[]);

// The 16-bit value of one key, as write-settings takes it; raises ValueError.
std::int16_t settingValue(const std::string& key, const pybind11::handle& value);

// The slot of a key; raises ValueError for a key that is not in the table.
int settingSlot(const std::string& key);
