#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/measure.h"

// The columns of a run's CSV, in order.
extern const char CSV_HEADER[];

// Room for the longest row: ten numbers with their separators.
constexpr std::size_t CSV_ROW_BYTES = 256;

// A mean as the CSV prints it, "%.4f" of sum / population in double; empty
// when there is no bug. `out` holds 32 bytes.
void formatMean(std::int64_t sum, std::int32_t count, char out[32]);

// The row with its line end; returns its length.
std::size_t formatCsvRow(const RunRow& row, char out[CSV_ROW_BYTES]);

// The last row's means as the CSV holds them, from the comma before the first
// to the last: a run's genes and sizes change only at births and deaths, so
// that most rows of a run that writes them often repeat the means before.
struct CsvRowMemory {
    bool held = false;
    std::int32_t population = 0;
    std::int64_t sums[GENE_COUNT + 1] = {}; // the genes', then the sizes'
    std::size_t meansLength = 0;
    char means[CSV_ROW_BYTES] = {};
};

// The same row, with the means of the memory when it holds those of this
// population and these sums; the memory then holds the row's.
std::size_t formatCsvRow(const RunRow& row, CsvRowMemory& memory, char out[CSV_ROW_BYTES]);

// A whole run's CSV as its file holds it: the header, then one line a row.
std::string csvText(const std::vector<RunRow>& rows);

// A mean as a number for charts; only meaningful when population > 0.
double rowMean(std::int64_t sum, std::int32_t count);
