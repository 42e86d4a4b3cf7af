#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "lab/experiment.h"

// summary.csv: one row per finished run, in file and seed order.
extern const char SUMMARY_HEADER[];

// table.csv: every run's rows behind the run's file and seed.
extern const char TABLE_HEADER[];

// The same headers over a grid of settings: a column per varied key after
// `file`, given as "KEY,KEY," (empty without --vary).
std::string summaryHeader(const std::string& varyFields);
std::string tableHeader(const std::string& varyFields);

// One summary row as written, with the fields it is ordered by.
struct SummaryEntry {
    std::string file;
    int seed = 0;
    std::string line;      // the whole row, without its line end
    std::string point = ""; // a grid point's values as "VALUE,VALUE,"; empty without --vary
    std::size_t pointIndex = 0; // the point's place in the grid
};

SummaryEntry summaryEntry(const std::string& file, const RunResult& result, const std::string& point = "");

// The summary row of a finished run from its CSV, as summaryEntry gives it
// but for the seconds, which are 0; false when the CSV has no row.
bool summaryEntryFromCsv(const std::string& file, int seed, const std::string& runCsv, SummaryEntry& entry,
                         const std::string& point = "");

// The lines of a text without their line ends (\n or \r\n), blank ones kept.
std::vector<std::string> splitLines(const std::string& text);

// The fields of one CSV line; a field in double quotes may hold commas.
std::vector<std::string> splitCsvLine(const std::string& line);

// A file name as a CSV field, quoted when it holds a comma or a quote.
std::string csvField(const std::string& text);

// Reads the rows of a summary.csv text whose header has the given varied
// keys ("KEY,KEY,"); returns an error text, empty on success.
std::string parseSummary(const std::string& text, std::vector<SummaryEntry>& entries,
                         const std::string& varyFields = "");

// Every line of a run's CSV but the header, each behind "file,seed," (or
// "file,VALUE,...,seed," for a grid point).
std::string tableBlock(const std::string& file, int seed, const std::string& runCsv, const std::string& point = "");

// What stands before each of a run's rows in table.csv: "file,seed,", or
// "file,VALUE,...,seed," for a grid point.
std::string tableRowPrefix(const std::string& file, int seed, const std::string& point = "");

// One row of table.csv, its line end included, from a run's row as its CSV
// prints it; the block of a run that is written while it runs.
void appendTableRow(std::string& block, const std::string& prefix, const RunRow& row);

// The same from the row's CSV line as formatCsvRow wrote it, line end included.
void appendTableLine(std::string& block, const std::string& prefix, const char* line, std::size_t length);

// Orders entries by file, in order of first appearance, then by grid point,
// then by seed.
void sortEntries(std::vector<SummaryEntry>& entries);

// Writes summary.csv from the entries in their order; false on failure.
bool writeSummaryFile(const std::string& dir, const std::vector<SummaryEntry>& entries,
                      const std::string& varyFields = "");

// The fields of a summary row from `generations` on, past its file, its
// point's values and its seed.
std::vector<std::string> summaryFigures(const SummaryEntry& entry);
