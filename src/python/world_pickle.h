#pragma once

#include <memory>

#include <pybind11/pybind11.h>

#include "python/world_handle.h"

// A world as pickle carries it: its state's bytes, which resume it exactly,
// the spacing of its kept rows, and whether the state's last row is only the
// row of now, which the world itself does not keep.
pybind11::tuple pickledWorld(WorldHandle& handle);

// The world a pickledWorld tuple stands for; ValueError for anything else.
std::unique_ptr<WorldHandle> unpickledWorld(const pybind11::tuple& pickled);
