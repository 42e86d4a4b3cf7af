#pragma once

#include <cstdint>

#include "state/clade_shares.h"

struct RunRecord;
struct LineageTracker;

// The clades of a run that tracks its lineage, gathered at the rows of its
// CSV as the lab gathers them for its Muller plot, for a plot drawn while the
// run goes on. They are kept beside the run rather than in it, since only a
// live picture needs them.

// Starts afresh with the row of now, when the run keeps rows and tracks its
// lineage; else with nothing.
void startRunClades(CladeShares& shares, const RunRecord& run);

// stepRun, with the clades gathered at each row it keeps. Returns the turns run.
std::int64_t stepRunWithClades(RunRecord& run, CladeShares& shares, std::int64_t turns);

// The id of the clade of a kept organism that a Muller plot draws innermost:
// its own, or that of its nearest ancestor that is a founder line or once
// held a tenth of the living; 0 for a node not kept.
std::int64_t drawnCladeOf(const CladeShares& shares, const LineageTracker& lineage, std::int32_t node);
