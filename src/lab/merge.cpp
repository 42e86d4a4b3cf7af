#include "lab/merge.h"

#include <cstdio>
#include <map>
#include <utility>

#include "lab/output_files.h"
#include "lab/summary_table.h"
#include "lab/svg_chart.h"
#include "lab/sweep.h"

using RunKey = std::pair<std::string, int>;

// Cuts a table.csv into the blocks of its runs, keyed by file and seed.
static std::string splitTable(const std::string& text, std::map<RunKey, std::string>& blocks)
{
    std::size_t start = text.find('\n');
    if (start == std::string::npos || text.compare(0, start, TABLE_HEADER) != 0)
        return "the first line is not the table header";
    ++start;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        std::vector<std::string> fields = splitCsvLine(line);
        if (fields.size() < 2)
            return "a line has no file and seed";
        RunKey key{fields[0], std::atoi(fields[1].c_str())};
        blocks[key] += line + "\n";
        start = end + 1;
    }
    return "";
}

static std::string readSweep(const std::string& dir, std::vector<SummaryEntry>& entries,
                             std::map<RunKey, std::string>& blocks)
{
    std::string summary;
    if (!readWholeFile(dir + "/summary.csv", summary))
        return "cannot read " + dir + "/summary.csv";
    std::string error = parseSummary(summary, entries);
    if (!error.empty())
        return dir + "/summary.csv: " + error;
    std::string table;
    if (!readWholeFile(dir + "/table.csv", table))
        return "cannot read " + dir + "/table.csv";
    error = splitTable(table, blocks);
    return error.empty() ? "" : dir + "/table.csv: " + error;
}

int runMerge(const std::vector<std::string>& dirs, const std::string& outDir, bool plot)
{
    std::vector<SummaryEntry> entries;
    std::map<RunKey, std::string> blocks;
    std::string error;
    for (std::size_t i = 0; error.empty() && i < dirs.size(); ++i)
        error = readSweep(dirs[i], entries, blocks);
    std::map<RunKey, int> seen;
    for (std::size_t i = 0; error.empty() && i < entries.size(); ++i)
        if (++seen[RunKey{entries[i].file, entries[i].seed}] > 1)
            error = entries[i].file + " with seed " + std::to_string(entries[i].seed) + " is in two summaries";
    if (error.empty())
        error = prepareOutputDir(outDir);
    if (!error.empty()) {
        std::fprintf(stderr, "genota-lab: %s\n", error.c_str());
        return EXIT_USAGE;
    }
    sortEntries(entries);
    std::string table = std::string(TABLE_HEADER) + "\n";
    for (const SummaryEntry& entry : entries)
        table += blocks[RunKey{entry.file, entry.seed}];
    bool written = writeSummaryFile(outDir, entries) && writeWholeFile(outDir, "table.csv", table);
    if (written && plot)
        written = writeWholeFile(outDir, "summary.svg", summaryChartSvg(entries));
    if (!written) {
        std::fprintf(stderr, "genota-lab: cannot write the merged summary in %s\n", outDir.c_str());
        return EXIT_USAGE;
    }
    return EXIT_OK;
}
