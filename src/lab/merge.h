#pragma once

#include <string>
#include <vector>

// Joins the summary.csv and table.csv of the shard folders of one sweep into
// OUT, in file and seed order; with plot also summary.svg. The folders must
// be every shard of one command, each complete; OUT must not hold results of
// another command unless force. Returns the exit status; errors are one line
// on standard error.
int runMerge(const std::vector<std::string>& dirs, const std::string& outDir, bool plot, bool force);
