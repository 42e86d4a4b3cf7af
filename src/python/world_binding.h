#pragma once

#include <pybind11/pybind11.h>

// genota.World: one world, stepped from Python, seen through NumPy views.
void bindWorld(pybind11::module_& module);
