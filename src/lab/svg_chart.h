#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/csv_row.h"
#include "lab/summary_table.h"

// The series a run chart draws, in legend order: the population above, the
// six gene means and the size mean below.
constexpr int CHART_SERIES = 1 + GENE_COUNT + 1;
extern const char* const CHART_SERIES_NAMES[CHART_SERIES];

// What a run that went on from a state shows of its past: the rows the state
// carried, drawn faint before the run's own, and a mark at the generation it
// went on from, labelled with a branch's changes ("garden=0"), unlabelled for
// a plain resume.
struct ChartHistory {
    bool marked = false;
    std::int32_t generation = 0;
    std::string label;
    std::vector<RunRow> rows;
};

// A line chart of one run over its generations: two panels sharing the
// generation axis, labelled axes, a legend, one polyline per series. The
// axis spans the run's rows, and with a history its rows and mark as well.
std::string runChartSvg(const std::string& title, const std::vector<RunRow>& rows,
                        const ChartHistory& history = {});

// The final gene and size means of every run, grouped by settings file, with
// each group's mean over its runs.
std::string summaryChartSvg(const std::vector<SummaryEntry>& entries);

// The pieces every chart of the lab is drawn with, so that the lineage
// pictures share their frame, text and escaping with the run chart.
constexpr double SVG_CHART_WIDTH = 900;
std::string svgCoordinate(double value);
std::string svgEscaped(const std::string& text);
std::string svgOpened(double height, const std::string& title); // the header, a white page and the title
