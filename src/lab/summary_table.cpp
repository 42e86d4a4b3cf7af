#include "lab/summary_table.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "lab/output_files.h"

const char SUMMARY_HEADER[] =
    "file,seed,generations,outcome,population,gene0,gene1,gene2,gene3,gene4,gene5,size,bacteria,seconds";
const char TABLE_HEADER[] =
    "file,seed,generation,population,gene0,gene1,gene2,gene3,gene4,gene5,size,bacteria";

std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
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
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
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

SummaryEntry summaryEntry(const std::string& file, const RunResult& result)
{
    const RunRow& last = result.last;
    char means[GENE_COUNT + 1][32];
    for (int gene = 0; gene < GENE_COUNT; ++gene)
        formatMean(last.geneSums[gene], last.population, means[gene]);
    formatMean(last.sizeSum, last.population, means[GENE_COUNT]);
    char text[512];
    std::snprintf(text, sizeof text, ",%d,%ld,%s,%d,%s,%s,%s,%s,%s,%s,%s,%d,%.3f", result.seed,
                  static_cast<long>(last.generation), last.population == 0 ? "extinct" : "limit",
                  last.population, means[0], means[1], means[2], means[3], means[4], means[5], means[6],
                  last.bacteria, result.seconds);
    return SummaryEntry{file, result.seed, csvField(file) + text};
}

static std::vector<std::string> splitLines(const std::string& text);

bool summaryEntryFromCsv(const std::string& file, int seed, const std::string& runCsv, SummaryEntry& entry)
{
    std::vector<std::string> lines = splitLines(runCsv);
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (lines.size() < 2)
        return false;
    // generation, population, the six gene means, the size mean, bacteria
    std::vector<std::string> fields = splitCsvLine(lines.back());
    if (fields.size() != 10)
        return false;
    std::string text = csvField(file) + "," + std::to_string(seed) + "," + fields[0] + ","
                       + (fields[1] == "0" ? "extinct" : "limit");
    for (std::size_t k = 1; k < fields.size(); ++k)
        text += "," + fields[k];
    entry = SummaryEntry{file, seed, text + ",0.000"};
    return true;
}

static std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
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

std::string parseSummary(const std::string& text, std::vector<SummaryEntry>& entries)
{
    std::vector<std::string> lines = splitLines(text);
    if (lines.empty() || lines[0] != SUMMARY_HEADER)
        return "not a summary: the first line is not the summary header";
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        std::vector<std::string> fields = splitCsvLine(lines[i]);
        if (fields.size() != 14)
            return "line " + std::to_string(i + 1) + " has " + std::to_string(fields.size()) + " fields, not 14";
        SummaryEntry entry{fields[0], 0, lines[i]};
        try {
            entry.seed = std::stoi(fields[1]);
        } catch (const std::exception&) {
            return "line " + std::to_string(i + 1) + " has no seed";
        }
        entries.push_back(entry);
    }
    return "";
}

std::string tableBlock(const std::string& file, int seed, const std::string& runCsv)
{
    std::string prefix = csvField(file) + "," + std::to_string(seed) + ",";
    std::string block;
    std::size_t start = runCsv.find('\n');
    if (start == std::string::npos)
        return block;
    ++start;
    // one allocation, not a doubling string: a sweep's workers each hold a block
    std::size_t rows = static_cast<std::size_t>(std::count(runCsv.begin() + static_cast<std::ptrdiff_t>(start), runCsv.end(), '\n')) + 1;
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

void sortEntries(std::vector<SummaryEntry>& entries)
{
    std::map<std::string, std::size_t> fileOrder;
    for (const SummaryEntry& entry : entries)
        fileOrder.emplace(entry.file, fileOrder.size());
    std::stable_sort(entries.begin(), entries.end(), [&](const SummaryEntry& a, const SummaryEntry& b) {
        std::size_t orderA = fileOrder[a.file];
        std::size_t orderB = fileOrder[b.file];
        return orderA != orderB ? orderA < orderB : a.seed < b.seed;
    });
}

bool writeSummaryFile(const std::string& dir, const std::vector<SummaryEntry>& entries)
{
    std::string text = std::string(SUMMARY_HEADER) + "\n";
    for (const SummaryEntry& entry : entries)
        text += entry.line + "\n";
    return writeWholeFile(dir, "summary.csv", text);
}
