#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

struct World;

// Read-only NumPy arrays over a world's own memory, keeping `owner` (the
// Python World) alive while any of them lives. They show the world as it is
// when they are read, so a view taken before a step shows the step's result;
// a view of the bugs keeps the length it was made with.

// Page 0's colour indexes, uint8, 350 x 640.
pybind11::array pageView(const World& world, pybind11::handle owner);

// The live bugs, slots 1..population: genes (int16, n x 6), size, energy, x,
// y, heading (int16, n) and age (int32, n).
// With lineage, id and ancestor (int64, n) as well; None without.
struct BugViews {
    pybind11::array genes, size, energy, x, y, heading, age;
    pybind11::object id = pybind11::none(), ancestor = pybind11::none();
};
BugViews bugViews(const World& world, pybind11::handle owner);

// A read-only copy of a small table, for module constants.
pybind11::array readOnly(pybind11::array array);
