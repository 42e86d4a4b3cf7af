#pragma once

#include <string>
#include <vector>

#include "state/csv_row.h"
#include "lab/summary_table.h"

// The series a run chart draws, in legend order: the population above, the
// six gene means and the size mean below.
constexpr int CHART_SERIES = 1 + GENE_COUNT + 1;
extern const char* const CHART_SERIES_NAMES[CHART_SERIES];

// A line chart of one run over its generations: two panels sharing the
// generation axis, labelled axes, a legend, one polyline per series.
std::string runChartSvg(const std::string& title, const std::vector<RunRow>& rows);

// The final gene and size means of every run, grouped by settings file, with
// each group's mean over its runs.
std::string summaryChartSvg(const std::vector<SummaryEntry>& entries);
