#include "python/errors.h"

#include <cerrno>
#include <cstdio>

#include <pybind11/pybind11.h>

namespace py = pybind11;

void raiseValueError(const std::string& message)
{
    throw py::value_error(message);
}

void raiseOsError(int error, const std::string& message, const std::string& path)
{
    // OSError(errno, text, filename) picks the subclass that errno names
    py::object exception = py::module_::import("builtins").attr("OSError")(error, message, path);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
    throw py::error_already_set();
}

void raiseFileError(const std::string& message, const std::string& path)
{
    // the lab's texts are for people; whether the file opens is asked of the
    // file itself
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        raiseOsError(errno != 0 ? errno : ENOENT, message, path);
    std::fclose(file);
    raiseValueError(message);
}

void warnSettings(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        if (PyErr_WarnEx(PyExc_UserWarning, line.c_str(), 1) != 0)
            throw py::error_already_set();
}
