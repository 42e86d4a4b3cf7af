/*
 * Turns what a Python caller passes as settings, numbers and paths into the plain values the
 * simulation takes, or raises a Python exception. settingsTableFrom picks the reader by the
 * argument's type: bytes are parsed as a settings file's content, a dict is applied key by key,
 * and the rest must be a path. Both in-memory forms start from a reset table. The number checks
 * all go through numberArgument, so a value is narrowed to 16 bits only after its range is known.
 */
#include "python/settings_argument.h"

#include <string>
#include <vector>

#include "config/settings.h"
#include "config/settings_file.h"
#include "config/settings_warnings.h"
#include "lab/experiment.h"
#include "platform/printable_text.h"
#include "platform/text_file.h"
#include "python/errors.h"
#include "state/run_record.h"

namespace py = pybind11;

int settingSlot(const std::string& key)
{
    int slot = settingSlotOfKey(key);
    if (slot < 0)
        raiseValueError(unknownKeyMessage(key));
    return slot;
}

std::int64_t numberArgument(const py::handle& value, std::int64_t low, std::int64_t high, const std::string& message)
{
    // Only Python's own int and its subclasses pass, so a float such as 3.0 or a numpy integer is
    // refused here.
    if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value))
        raiseValueError(message + ", not " + std::string(py::str(py::repr(value))));
    // a number past 64 bits is past every range here
    PyObject* number = value.ptr();
    int overflow = 0;
    // On overflow this returns -1 without raising, and -1 can lie inside low..high, so the flag
    // has to be tested as well as the range.
    long long whole = PyLong_AsLongLongAndOverflow(number, &overflow);
    if (overflow != 0 || whole < low || whole > high)
        raiseValueError(message + ", not " + std::string(py::str(value)));
    return whole;
}

std::int16_t settingValue(const std::string& key, const py::handle& value)
{
    const std::string range = std::to_string(SETTING_VALUE_LOWEST) + " to " + std::to_string(SETTING_VALUE_HIGHEST);
    return static_cast<std::int16_t>(
        numberArgument(value, SETTING_VALUE_LOWEST, SETTING_VALUE_HIGHEST, key + " wants a whole number from " + range));
}

static void tableFromBytes(const py::bytes& bytes, std::int16_t table[])
{
    resetSettingsTable(table);
    SettingsReadResult read = readSettingsFile(openTextBytes(std::string_view(bytes)), table);
    if (!read.allKnown)
        raiseValueError(unknownKeyMessage(read.unknownKey));
    warnSettings(settingsWarnings(read, ""));
}

static void tableFromDict(const py::dict& values, std::int16_t table[])
{
    resetSettingsTable(table);
    for (auto [key, value] : values) {
        if (!py::isinstance<py::str>(key))
            raiseValueError("settings keys are names such as \"noofbugs\", not " + std::string(py::str(py::repr(key))));
        std::string name = key.cast<std::string>();
        // The right side of an assignment is evaluated first, so when both the key and its value
        // are bad, the value is the one reported.
        table[settingSlot(name)] = settingValue(name, value);
    }
}

std::string pathArgument(const py::object& path, const char* what)
{
    // The check comes before fsdecode because that would also take bytes, which are no path here.
    if (!py::isinstance<py::str>(path) && !py::hasattr(path, "__fspath__"))
        throw py::type_error(what);
    return py::str(py::module_::import("os").attr("fsdecode")(path));
}

SettingsOrigin settingsTableFrom(const py::object& settings, std::int16_t table[])
{
    // Bytes are tested ahead of paths: they are the content of a settings file, not its name.
    if (py::isinstance<py::bytes>(settings)) {
        tableFromBytes(settings, table);
        return {"python", ""};
    }
    if (py::isinstance<py::dict>(settings)) {
        tableFromDict(settings, table);
        return {"python", ""};
    }
    std::string path =
        pathArgument(settings, "settings wants a path, the bytes of a settings file or a dict of keys and values");
    std::vector<std::string> warnings;
    std::string error = loadSettingsFile(path, table, &warnings);
    if (!error.empty())
        raiseFileError(error, path);
    warnSettings(warnings);
    return {runNameOf(path), path};
}
