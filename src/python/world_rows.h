#pragma once

#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "python/world_handle.h"
#include "world/measure.h"

// One row as a dict keyed by the CSV's column names, the means as numbers of
// the CSV's text (NaN where it is empty).
pybind11::dict rowDict(const RunRow& row);

// A pandas frame read from a CSV's own bytes, so that its columns and numbers
// are those pandas reads from the lab's file; None when pandas is missing.
pybind11::object pandasFrame(const std::string& csv);

// world.rows(), world.csv() and world.settings.
void bindRows(pybind11::class_<WorldHandle>& world);
