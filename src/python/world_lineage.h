#pragma once

#include <pybind11/pybind11.h>

#include "python/world_handle.h"

// World(..., lineage=...): False or None tracks nothing, True or "extant" the
// living and their ancestors, "all" every organism; starts tracking the run
// as it stands. Raises ValueError for anything else.
void startLineageOf(RunRecord& run, const pybind11::object& lineage);

// load_state(..., lineage=...): a state's own tree goes on either way; asked
// for, a state without one starts one with its bugs as founders at its
// generation, as genota-lab resume --lineage does. A state whose tree keeps
// the other mode's organisms raises ValueError, as the lab refuses it.
void goOnWithLineage(RunRecord& run, const pybind11::object& lineage);

// The ids of the live bugs and of the organisms they split from (0 for a
// founder), int64 slot by slot, read-only; None for a world that tracks no
// lineage.
pybind11::object bugIds(const RunRecord& run);
pybind11::object bugAncestors(const RunRecord& run);

// world.phylogeny(), world.lineage(), world.gene_counts() and their files'
// bytes.
void bindLineage(pybind11::class_<WorldHandle>& world);
