#pragma once

#include <vector>

#include <pybind11/pybind11.h>

#include "python/world_handle.h"
#include "world/measure.h"

// The rows a world keeps as the lab's CSV would hold them if its run ended
// now: the kept rows, then the row of now unless it is the last kept one.
// None for a world that keeps no rows.
std::vector<RunRow> rowsUntilNow(const WorldHandle& handle);

// One row as a dict keyed by the CSV's column names, the means as numbers of
// the CSV's text (NaN where it is empty).
pybind11::dict rowDict(const RunRow& row);

// world.rows(), world.csv() and world.settings.
void bindRows(pybind11::class_<WorldHandle>& world);
