#pragma once

#include <memory>

#include <pybind11/pybind11.h>

#include "python/world_handle.h"

// A world in the lab's state format, so that genota-lab resume goes on from
// it, with the rows the world keeps (none unless it was made with every).
pybind11::bytes saveState(WorldHandle& handle);

// A world from a state's bytes or from a state file, as genota-lab writes
// them. With every the state's CSV rows are kept and go on, without they are
// left out. With lineage (see world_lineage.h) a state without a tree starts
// one. Raises ValueError for a state that is no world (the lab's message),
// OSError for a file that cannot be read.
std::unique_ptr<WorldHandle> loadState(const pybind11::object& state, const pybind11::object& every,
                                       const pybind11::object& lineage = pybind11::bool_(false));
