/*
 * Joins the result folders of a sweep's shards into one folder. runMerge takes the folders in
 * turn: readSweep locks one, reads its record, summary and table, and appends to a list of entries
 * and a map of table blocks that all folders share. Only then are the records compared with each
 * other and the entries searched for duplicates, so the output folder is claimed after every check
 * has passed. Errors travel as text, empty meaning success, and the first one stops the work.
 * Summary entries and table blocks meet through RunKey, which both sides must build with the same
 * text.
 */
#include "lab/merge.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "lab/folder_record.h"
#include "lab/output_files.h"
#include "lab/output_folder.h"
#include "lab/grid_files.h"
#include "lab/settings_grid.h"
#include "platform/printable_text.h"
#include "lab/summary_table.h"
#include "lab/svg_chart.h"
#include "lab/sweep.h"

using RunKey = std::pair<std::string, int>;

// A run of a sweep: its file and grid point, and its seed.
static RunKey runKey(const SummaryEntry& entry)
{
    // The text must equal the key splitTable builds from a table line, or the run's block is not
    // found. Without axes the point is empty and the key is the file name and a comma.
    return RunKey{entry.file + "," + entry.point, entry.seed};
}

// The grid the shards ran, from their command.txt: its axes, and each
// point's place by its values as the summary writes them.
struct MergedGrid {
    std::vector<VaryAxis> axes;
    // The axis columns that stand between file and seed, in the header of summary.csv and of
    // table.csv alike.
    std::string headerFields;
    std::map<std::string, std::size_t> pointIndexes;
};

// Rebuilds the grid from the recorded axis texts alone, so the shards and the merge number the
// points alike. Without axes pointIndexes stays empty, which readSweep takes as having no points
// to look up.
static MergedGrid gridOfRecord(const FolderRecord& record)
{
    MergedGrid grid;
    for (const std::string& text : record.vary) {
        grid.axes.emplace_back();
        parseVary(text, grid.axes.back());
    }
    grid.headerFields = varyHeaderFields(grid.axes);
    if (!grid.axes.empty())
        for (std::size_t point = 0; point < gridPointCount(grid.axes); ++point)
            grid.pointIndexes[pointFields(gridPoint(grid.axes, point))] = point;
    return grid;
}

// Cuts a table.csv into the blocks of its runs, keyed by file, point and seed.
static std::string splitTable(const std::string& text, const std::string& varyFields,
                              std::map<RunKey, std::string>& blocks)
{
    // Each axis field ends with a comma, so commas count the axes. For "x,y," that is 2: the file
    // is field 0, the values are fields 1 and 2, the seed is field 3, and a line needs at least 4
    // fields.
    std::size_t keys = static_cast<std::size_t>(std::count(varyFields.begin(), varyFields.end(), ','));
    std::size_t start = text.find('\n');
    // The header must match in full, which also refuses a table made with other axes before its
    // columns are misread.
    if (start == std::string::npos || text.compare(0, start, tableHeader(varyFields)) != 0)
        return "the first line is not the table header";
    ++start;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline still counts; the append below gives it one, so blocks can
        // be joined end to end.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        std::vector<std::string> fields = splitCsvLine(line);
        if (fields.size() < 2 + keys)
            return "a line has no file and seed";
        std::string point;
        for (std::size_t k = 0; k < keys; ++k)
            point += fields[1 + k] + ",";
        RunKey key{fields[0] + "," + point, std::atoi(fields[1 + keys].c_str())};
        // Lines of one run gather under one key in file order, even if they are not next to each
        // other.
        blocks[key] += line + "\n";
        start = end + 1;
    }
    return "";
}

static std::string readRecord(const std::string& dir, FolderRecord& record)
{
    std::string text;
    if (!readWholeFile(dir + "/" + RECORD_NAME, text))
        return shown(dir) + " has no " + RECORD_NAME + ": it is not the folder of a genota-lab run";
    std::string error = parseRecord(text, record);
    if (!error.empty())
        return shown(dir + "/" + RECORD_NAME) + ": " + error;
    // A merged folder records the command "merge", so it cannot serve as input to another merge.
    if (record.command != "run")
        return shown(dir) + " holds a merge, not the runs of a sweep";
    return "";
}

// The runs of a shard: of the sweep's runs, those whose index modulo the
// shard count is the shard's index.
static std::size_t shardRuns(const FolderRecord& record)
{
    // A sweep without given seeds has one run for each file and grid point.
    std::size_t seeds = record.seedsGiven ? static_cast<std::size_t>(record.lastSeed - record.firstSeed + 1) : 1;
    std::size_t runs = record.files.size() * gridPointCount(gridOfRecord(record).axes) * seeds;
    std::size_t index = static_cast<std::size_t>(record.shardIndex);
    std::size_t count = static_cast<std::size_t>(record.shardCount);
    // Rounds up the share of this shard. With 10 runs and 4 shards, shard 1 has (10 - 1 + 3) / 4 =
    // 3 runs (1, 5, 9) and shard 3 has (10 - 3 + 3) / 4 = 2 (3, 7). The test for index >= runs
    // comes first because the unsigned subtraction would wrap around.
    return index >= runs ? 0 : (runs - index + count - 1) / count;
}

// Each step runs only while error is empty, instead of returning early, so that control always
// reaches the release of the folder. The lock is held from before the record is read until after
// the table is, so the three files are read under one lock.
static std::string readSweep(const std::string& dir, FolderRecord& record, std::vector<SummaryEntry>& entries,
                             std::map<RunKey, std::string>& blocks)
{
    OutputFolder folder;
    std::string error = lockFolderForReading(dir, folder);
    if (error.empty())
        error = readRecord(dir, record);
    std::string summary;
    if (error.empty() && !readWholeFile(dir + "/summary.csv", summary))
        error = "cannot read " + shown(dir + "/summary.csv");
    std::vector<SummaryEntry> own;
    MergedGrid grid = gridOfRecord(record);
    if (error.empty()) {
        error = parseSummary(summary, own, grid.headerFields);
        if (!error.empty())
            error = shown(dir + "/summary.csv") + ": " + error;
    }
    // A summary is well formed even if its run was cut short, so the number of entries is compared
    // with the number the record promises.
    if (error.empty() && own.size() != shardRuns(record))
        error = shown(dir) + " holds " + std::to_string(own.size()) + " of the " + std::to_string(shardRuns(record))
                + " runs of its shard: it was stopped before the end";
    std::string table;
    if (error.empty() && !readWholeFile(dir + "/table.csv", table))
        error = "cannot read " + shown(dir + "/table.csv");
    if (error.empty()) {
        error = splitTable(table, grid.headerFields, blocks);
        if (!error.empty())
            error = shown(dir + "/table.csv") + ": " + error;
    }
    releaseOutputFolder(folder);
    for (SummaryEntry& entry : own) {
        // The summary gives a point as text; its place in the grid is found by that text, which
        // must match what pointFields writes.
        auto at = grid.pointIndexes.find(entry.point);
        if (error.empty() && !grid.axes.empty() && at == grid.pointIndexes.end())
            error = shown(dir + "/summary.csv") + ": a run is at no point of the grid";
        if (at != grid.pointIndexes.end())
            entry.pointIndex = at->second;
    }
    // Entries are appended even after an error, which does no harm because runMerge then stops
    // before using them.
    entries.insert(entries.end(), own.begin(), own.end());
    return error;
}

// Joins the shards as a phrase: indexes 0, 2 and 5 of 8 give "0/8, 2/8 and 5/8".
static std::string listShards(const std::vector<int>& indexes, int count)
{
    std::string text;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (i > 0)
            text += i + 1 == indexes.size() ? " and " : ", ";
        text += std::to_string(indexes[i]) + "/" + std::to_string(count);
    }
    return text;
}

// The folders must be the shards of one sweep, each once, and all of them.
static std::string checkShards(const std::vector<std::string>& dirs, const std::vector<FolderRecord>& records)
{
    // Every folder is measured against the first, so at least one record is needed.
    const FolderRecord& first = records[0];
    std::map<int, std::size_t> byIndex;
    for (std::size_t i = 0; i < records.size(); ++i) {
        RecordDifference difference = recordDifference(first, records[i], false);
        if (!difference.what.empty())
            return shown(dirs[i]) + " is not a shard of the sweep in " + shown(dirs[0]) + " (" + difference.what + " "
                   + shown(difference.second) + " there, " + shown(difference.first) + " in " + shown(dirs[0]) + ")";
        // Indexes can only be compared under one shard count: 1/4 and 1/8 name different sets of
        // runs.
        if (records[i].shardCount != first.shardCount)
            return shown(dirs[i]) + " is shard " + std::to_string(records[i].shardIndex) + "/"
                   + std::to_string(records[i].shardCount) + " but " + shown(dirs[0]) + " is one of "
                   + std::to_string(first.shardCount);
        // emplace keeps the earlier entry when the index is taken, so at->second still names the
        // first folder of the clash.
        auto [at, added] = byIndex.emplace(records[i].shardIndex, i);
        if (!added)
            return shown(dirs[at->second]) + " and " + shown(dirs[i]) + " are both shard "
                   + std::to_string(records[i].shardIndex) + "/" + std::to_string(first.shardCount);
    }
    std::vector<int> missing;
    // At most 8 missing shards are named, to keep the error to a short line.
    for (int index = 0; index < first.shardCount && missing.size() < 8; ++index)
        if (byIndex.count(index) == 0)
            missing.push_back(index);
    if (missing.empty())
        return "";
    // Counts all missing shards, including those past the 8 named. With 2 folders of 12 shards, 10
    // are absent: 8 are listed and "and 2 more" follows.
    std::size_t absent = static_cast<std::size_t>(first.shardCount) - byIndex.size();
    std::string list = listShards(missing, first.shardCount);
    if (absent > missing.size())
        list += " and " + std::to_string(absent - missing.size()) + " more";
    return (absent == 1 ? "shard " + list + " is missing" : "shards " + list + " are missing");
}

int runMerge(const std::vector<std::string>& dirs, const std::string& outDir, bool plot, bool force)
{
    std::vector<SummaryEntry> entries;
    std::map<RunKey, std::string> blocks;
    std::vector<FolderRecord> records(dirs.size());
    std::string error;
    for (std::size_t i = 0; error.empty() && i < dirs.size(); ++i)
        error = readSweep(dirs[i], records[i], entries, blocks);
    if (error.empty())
        error = checkShards(dirs, records);
    // The same run in two summaries would have its table lines joined in one block and written
    // twice, so a repeated key ends the merge.
    std::map<RunKey, int> seen;
    for (std::size_t i = 0; error.empty() && i < entries.size(); ++i)
        if (++seen[runKey(entries[i])] > 1)
            error = shown(entries[i].file) + (entries[i].point.empty() ? "" : " at " + entries[i].point) + " with seed "
                    + std::to_string(entries[i].seed) + " is in two summaries";
    OutputFolder folder;
    if (error.empty()) {
        // The merged folder's record is that of the sweep as a whole: the first shard's settings,
        // marked as shard 0 of 1.
        FolderRecord merged = records[0];
        merged.command = "merge";
        merged.shardIndex = 0;
        merged.shardCount = 1;
        // the merged folder holds summary.svg when the merge was asked for
        // it, whether or not the shards drew their runs' charts
        merged.plot = plot;
        error = claimOutputFolder(outDir, merged, force, folder);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "genota-lab: %s\n", error.c_str());
        return EXIT_USAGE;
    }
    // Entries arrive in the order the folders were given; sorting makes the result independent of
    // it.
    sortEntries(entries);
    MergedGrid grid = gridOfRecord(records[0]);
    std::string table = tableHeader(grid.headerFields) + "\n";
    // Walking the sorted entries puts the table's blocks in the same order as the summary's lines.
    for (const SummaryEntry& entry : entries)
        table += blocks[runKey(entry)];
    // The chain of writes stops at the first failure; files written before it stay in the folder.
    bool written =
        writeSummaryFile(outDir, entries, grid.headerFields) && writeWholeFile(outDir, "table.csv", table);
    if (written && plot)
        written = writeWholeFile(outDir, "summary.svg", summaryChartSvg(entries));
    if (written && !grid.axes.empty())
        written = writeGridFiles(outDir, grid.axes, entries, plot, Outcome{});
    // The folder is released before the outcome is looked at, so success and failure both give it
    // up.
    releaseOutputFolder(folder);
    if (!written) {
        std::fprintf(stderr, "genota-lab: cannot write the merged summary in %s\n", shown(outDir).c_str());
        return EXIT_USAGE;
    }
    return EXIT_OK;
}
