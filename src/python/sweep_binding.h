#pragma once

#include <pybind11/pybind11.h>

// genota.sweep: the lab's sweep, its table.csv as a pandas data frame.
void bindSweep(pybind11::module_& module);
