#pragma once

#include <string>
#include <vector>

#include "lab/point_statistics.h"
#include "lab/settings_grid.h"
#include "lab/summary_table.h"

// What an experiment over settings writes beside the summary, from the
// summary's entries in its order: points.csv and, with plot, response.svg
// over one varied key or outcome.svg over two. False when a write failed.
bool writeGridFiles(const std::string& dir, const std::vector<VaryAxis>& axes,
                    const std::vector<SummaryEntry>& entries, bool plot, const Outcome& outcome);

// The name of a point's ensemble chart: ensemble-<file-stem>-<KEY=VALUE-...>.svg.
std::string ensembleChartName(const std::string& stem, const std::vector<VaryAxis>& axes,
                              const std::vector<std::int16_t>& values);
