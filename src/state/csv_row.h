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

// A whole run's CSV as its file holds it: the header, then one line a row.
std::string csvText(const std::vector<RunRow>& rows);

// A mean as a number for charts; only meaningful when population > 0.
double rowMean(std::int64_t sum, std::int32_t count);
