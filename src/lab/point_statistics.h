#pragma once

#include <string>
#include <vector>

#include "lab/statistics.h"
#include "lab/summary_table.h"

// The figures of a run's last row that points.csv sums up over a point's
// seeds: the population, the six gene means, the size mean and the bacteria.
constexpr int POINT_FIGURES = 9;
extern const char* const POINT_FIGURE_NAMES[POINT_FIGURES];

// One settings file at one grid point over its seeds; the figures over the
// seeds that survived.
struct PointStatistics {
    std::string file;
    std::string point;           // "VALUE,VALUE,"
    std::size_t pointIndex = 0;
    int seeds = 0;
    int extinct = 0;
    SampleStatistics figures[POINT_FIGURES];
};

// The entries grouped by file and point, in their order (sorted as the
// summary is); each entry's figures read from its summary row as written.
std::vector<PointStatistics> pointStatistics(const std::vector<SummaryEntry>& entries);

// points.csv: its header with the varied keys ("KEY,KEY,") and a row per
// point, the numbers to 4 decimals, a statistic empty when too few seeds
// survived for it.
std::string pointsCsv(const std::vector<PointStatistics>& points, const std::string& varyFields);

// What outcome.svg colours a point by.
enum class OutcomeKind { extinct, figure, straight };
struct Outcome {
    OutcomeKind kind = OutcomeKind::straight;
    int figure = 0; // of POINT_FIGURES, with kind figure
};

// --outcome NAME: extinct, population, gene0..gene5, size or straight.
std::string parseOutcome(const std::string& text, Outcome& outcome);
std::string outcomeName(const Outcome& outcome);

// The outcome at a point: the share of its seeds that died out, a figure's
// mean, or gene 0 minus the mean of genes 2, 3 and 4 (going straight against
// turning back); false when no seed survived to give it.
bool outcomeValue(const PointStatistics& point, const Outcome& outcome, double& value);

// points.csv from the text of a table.csv (or of a frame written as one):
// the columns between `file` and `seed` are the varied keys, and each run's
// last row is its end. Returns an error text, empty on success.
std::string pointsCsvFromTable(const std::string& table, std::string& points);
