#pragma once

#include <cstdint>

#include "state/clade_shares.h"

struct RunRecord;
struct LineageTracker;

// The clades of a run that tracks its lineage, gathered at the rows of its
// CSV as the lab gathers them for its Muller plot, for a plot drawn while the
// run goes on. They are kept beside the run rather than in it, since only a
// live picture needs them. Past MOST_CLADE_ROWS rows every other row goes,
// and from then on only every second row is gathered, and so on, so that a
// run of any length holds a bounded plot.
constexpr std::size_t MOST_CLADE_ROWS = 2048;

struct RunClades {
    CladeShares shares;
    std::int32_t stride = 1; // a row is gathered at every stride-th row of the CSV
    std::int32_t skipped = 0; // rows of the CSV passed since the last gathered
};

// Starts afresh with the row of now, when the run keeps rows and tracks its
// lineage; else with nothing.
void startRunClades(RunClades& clades, const RunRecord& run);

// stepRun, with the clades gathered at the rows it keeps. Returns the turns run.
std::int64_t stepRunWithClades(RunRecord& run, RunClades& clades, std::int64_t turns);

// The id of the clade of a kept organism that a Muller plot draws innermost:
// its own, or that of its nearest ancestor that is a founder line or once
// held a tenth of the living; 0 for a node not kept.
std::int64_t drawnCladeOf(const CladeShares& shares, const LineageTracker& lineage, std::int32_t node);
