#pragma once

#include <string>
#include <vector>

// Joins the summary.csv and table.csv of several sweep folders (the shards of
// one sweep) into OUT, in file and seed order; with plot also summary.svg.
// Returns the exit status; errors are one line on standard error.
int runMerge(const std::vector<std::string>& dirs, const std::string& outDir, bool plot);
