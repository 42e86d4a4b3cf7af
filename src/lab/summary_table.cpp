/*
 * Builds, reads back, orders and writes the CSV rows that sum up finished runs, and prefixes the
 * rows of each run for the larger table. A summary row comes from a run's result or from the last
 * line of its CSV, and both ways meet in summaryFromRow, so their columns agree. The row is then
 * kept as text beside the fields sortEntries compares, so that a parsed summary is written again
 * without reformatting its numbers. A grid point travels as text with a comma after each value,
 * which lets it be inserted as it stands and its columns be counted by commas.
 */
#include "lab/summary_table.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>

#include "lab/output_files.h"

const char SUMMARY_HEADER[] =
    "file,seed,generations,outcome,population,gene0,gene1,gene2,gene3,gene4,gene5,size,bacteria,seconds";
const char TABLE_HEADER[] =
    "file,seed,generation,population,gene0,gene1,gene2,gene3,gene4,gene5,size,bacteria";

std::string summaryHeader(const std::string& varyFields)
{
    // The + 5 steps over the "file," that starts the constant, so "KEY," gives
    // "file,KEY,seed,generations,..." and an empty text gives the constant itself.
    return "file," + varyFields + (SUMMARY_HEADER + 5);
}

std::string tableHeader(const std::string& varyFields)
{
    return "file," + varyFields + (TABLE_HEADER + 5);
}

std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    // Inside quotes a quote is written twice, so a"b becomes "a""b", which splitCsvLine turns back
    // into a"b.
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::vector<std::string> splitCsvLine(const std::string& line)
{
    // Starting with one field makes an empty line one empty field, and a comma at the end leaves
    // an empty last field, so the count is the number of separating commas plus one.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            // A doubled quote must be tested before a single one, or the first of the pair would
            // end the quoted part.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// A summary row from a run CSV's last row as its file holds it, without its
// line end: the outcome goes in after the generation, the seconds at the end.
static SummaryEntry summaryFromRow(const std::string& file, const std::string& point, int seed, std::string_view row,
                                   const char* seconds)
{
    // For file "garden", seed 7, no point and the row "500,37,...", the generation ends at the
    // first comma and the population is "37", which gives "garden,7,500,limit,37,..." with the
    // seconds last. A population of exactly "0" gives "extinct" instead.
    std::size_t generationEnd = row.find(',');
    std::size_t populationEnd = row.find(',', generationEnd + 1);
    std::string_view population = row.substr(generationEnd + 1, populationEnd - generationEnd - 1);
    std::string text = csvField(file) + "," + point + std::to_string(seed) + ",";
    text.append(row.substr(0, generationEnd));
    text += population == "0" ? ",extinct" : ",limit";
    text.append(row.substr(generationEnd));
    text += ",";
    text += seconds;
    // The place in the grid is left at 0; for a grid it has to be set before sortEntries, which
    // orders points by it and not by their text.
    return SummaryEntry{file, seed, text, point, 0};
}

SummaryEntry summaryEntry(const std::string& file, const RunResult& result, const std::string& point)
{
    char row[CSV_ROW_BYTES];
    std::size_t length = formatCsvRow(result.last, row);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", result.seconds);
    // The length includes the line end, which is taken off because the seconds still follow on the
    // same line.
    return summaryFromRow(file, point, result.seed, std::string_view(row, length - 1), seconds);
}

bool summaryEntryFromCsv(const std::string& file, int seed, const std::string& runCsv, SummaryEntry& entry,
                         const std::string& point)
{
    std::vector<std::string> lines = splitLines(runCsv);
    // Blank lines at the end would otherwise be taken for the last row. After that at least two
    // lines are needed, as the first is the header.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (lines.size() < 2)
        return false;
    // generation, population, the six gene means, the size mean, bacteria
    std::vector<std::string> fields = splitCsvLine(lines.back());
    if (fields.size() != 10)
        return false;
    std::string row = fields[0];
    for (std::size_t k = 1; k < fields.size(); ++k)
        row += "," + fields[k];
    // The run's CSV does not record how long the run took. The entry is assigned only here, so a
    // false return leaves the caller's one untouched.
    entry = summaryFromRow(file, point, seed, row, "0.000");
    return true;
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line end still counts, while a line end at the very end adds no
        // blank line: "a\n\nb\n" gives "a", "" and "b".
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string parseSummary(const std::string& text, std::vector<SummaryEntry>& entries, const std::string& varyFields)
{
    std::vector<std::string> lines = splitLines(text);
    if (lines.empty() || lines[0] != summaryHeader(varyFields))
        return "not a summary: the first line is not the summary header";
    // Each varied key ends in a comma, so "A,B," counts 2 keys and a row must have 14 + 2 = 16
    // fields.
    std::size_t keys = static_cast<std::size_t>(std::count(varyFields.begin(), varyFields.end(), ','));
    std::size_t wanted = 14 + keys;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        std::vector<std::string> fields = splitCsvLine(lines[i]);
        // Reported line numbers start at 1 with the header, and skipped blank lines count too, so
        // they match what an editor shows.
        if (fields.size() != wanted)
            return "line " + std::to_string(i + 1) + " has " + std::to_string(fields.size()) + " fields, not "
                   + std::to_string(wanted);
        SummaryEntry entry{fields[0], 0, lines[i], "", 0};
        for (std::size_t k = 0; k < keys; ++k)
            entry.point += fields[1 + k] + ",";
        // std::stoi throws both for text that is no number and for one too large for an int. Rows
        // before the failing one are already in entries when an error is returned.
        try {
            entry.seed = std::stoi(fields[1 + keys]);
        } catch (const std::exception&) {
            return "line " + std::to_string(i + 1) + " has no seed";
        }
        entries.push_back(entry);
    }
    return "";
}

std::string tableBlock(const std::string& file, int seed, const std::string& runCsv, const std::string& point)
{
    std::string prefix = tableRowPrefix(file, seed, point);
    std::string block;
    // The search finds the end of the header line; a text without a line end has no rows and gives
    // an empty block.
    std::size_t start = runCsv.find('\n');
    if (start == std::string::npos)
        return block;
    ++start;
    // one allocation, not a doubling string: a sweep's workers each hold a block
    std::size_t rows = static_cast<std::size_t>(std::count(runCsv.begin() + static_cast<std::ptrdiff_t>(start), runCsv.end(), '\n')) + 1;
    // The extra 1 in each row's share is for its line end, and the one added to the row count
    // covers a last row that lacks its own.
    block.reserve(runCsv.size() - start + rows * (prefix.size() + 1));
    while (start < runCsv.size()) {
        std::size_t end = runCsv.find('\n', start);
        if (end == std::string::npos)
            end = runCsv.size();
        block += prefix;
        block.append(runCsv, start, end - start);
        block += '\n';
        start = end + 1;
    }
    return block;
}

std::string tableRowPrefix(const std::string& file, int seed, const std::string& point)
{
    return csvField(file) + "," + point + std::to_string(seed) + ",";
}

void appendTableRow(std::string& block, const std::string& prefix, const RunRow& row)
{
    char line[CSV_ROW_BYTES];
    appendTableLine(block, prefix, line, formatCsvRow(row, line));
}

void appendTableLine(std::string& block, const std::string& prefix, const char* line, std::size_t length)
{
    block += prefix;
    block.append(line, length);
}

void sortEntries(std::vector<SummaryEntry>& entries)
{
    // emplace ignores a file it already has, so each keeps the number of its first appearance: b,
    // a, b gives b 0 and a 1. The numbers must be complete before sorting starts to move the
    // entries.
    std::map<std::string, std::size_t> fileOrder;
    for (const SummaryEntry& entry : entries)
        fileOrder.emplace(entry.file, fileOrder.size());
    std::stable_sort(entries.begin(), entries.end(), [&](const SummaryEntry& a, const SummaryEntry& b) {
        std::size_t orderA = fileOrder[a.file];
        std::size_t orderB = fileOrder[b.file];
        if (orderA != orderB)
            return orderA < orderB;
        return a.pointIndex != b.pointIndex ? a.pointIndex < b.pointIndex : a.seed < b.seed;
    });
}

bool writeSummaryFile(const std::string& dir, const std::vector<SummaryEntry>& entries, const std::string& varyFields)
{
    std::string text = summaryHeader(varyFields) + "\n";
    for (const SummaryEntry& entry : entries)
        text += entry.line + "\n";
    return writeWholeFile(dir, "summary.csv", text);
}

std::vector<std::string> summaryFigures(const SummaryEntry& entry)
{
    std::vector<std::string> fields = splitCsvLine(entry.line);
    // File and seed are two fields and each comma of the point is one more, so a point "3,8,"
    // skips 4. A row too short for that gives no figures.
    std::size_t skip = 2 + static_cast<std::size_t>(std::count(entry.point.begin(), entry.point.end(), ','));
    if (fields.size() < skip)
        return {};
    return std::vector<std::string>(fields.begin() + static_cast<std::ptrdiff_t>(skip), fields.end());
}
