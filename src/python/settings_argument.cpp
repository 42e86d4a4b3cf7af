#include "python/settings_argument.h"

#include <filesystem>

#include "config/settings.h"
#include "config/settings_file.h"
#include "lab/experiment.h"
#include "platform/text_file.h"
#include "python/errors.h"

namespace py = pybind11;

int settingSlot(const std::string& key)
{
    for (int slot = 0; slot < settingCount; ++slot)
        if (key == settingKeys[slot])
            return slot;
    raiseValueError("unknown key \"" + key + "\"");
}

std::int16_t settingValue(const std::string& key, const py::handle& value)
{
    // bool is an int to Python, and True is no setting anyone means
    if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value))
        raiseValueError(key + " wants a whole number, not " + std::string(py::str(py::repr(value))));
    long long number = 0;
    try {
        number = value.cast<long long>();
    } catch (const py::cast_error&) {
        number = INT64_MAX;
    }
    if (number < -32768 || number > 32767)
        raiseValueError(key + " wants a value from -32768 to 32767, not " + std::string(py::str(value)));
    return static_cast<std::int16_t>(number);
}

static void tableFromBytes(const py::bytes& bytes, std::int16_t table[])
{
    resetSettingsTable(table);
    SettingsReadResult read = readSettingsFile(openTextBytes(std::string_view(bytes)), table);
    if (!read.allKnown)
        raiseValueError("unknown key \"" + read.unknownKey + "\"");
}

static void tableFromDict(const py::dict& values, std::int16_t table[])
{
    resetSettingsTable(table);
    for (auto [key, value] : values) {
        if (!py::isinstance<py::str>(key))
            raiseValueError("settings keys are names such as \"noofbugs\", not " + std::string(py::str(py::repr(key))));
        std::string name = key.cast<std::string>();
        table[settingSlot(name)] = settingValue(name, value);
    }
}

std::string settingsTableFrom(const py::object& settings, std::int16_t table[])
{
    if (py::isinstance<py::bytes>(settings)) {
        tableFromBytes(settings, table);
        return "python";
    }
    if (py::isinstance<py::dict>(settings)) {
        tableFromDict(settings, table);
        return "python";
    }
    if (!py::isinstance<py::str>(settings) && !py::hasattr(settings, "__fspath__"))
        throw py::type_error("settings wants a path, the bytes of a settings file or a dict of keys and values");
    std::string path = py::str(py::module_::import("os").attr("fsdecode")(settings));
    std::string error = loadSettingsFile(path, table);
    if (!error.empty())
        raiseSettingsError(error, path);
    return std::filesystem::path(path).stem().string();
}
