/*
 * Turns the rows of single runs into points.csv, one row for each settings file and grid point.
 * Entries are grouped by file and point, the surviving seeds' figures go through sampleStatistics,
 * and the results are printed as columns or reduced to one number for the outcome chart. A
 * table.csv takes the same path: its rows are first rebuilt into summary entries, one per run.
 * Throughout, a figure is known by its place in one fixed order, shared by the name list, the
 * summary row and the statistics.
 */
#include "lab/point_statistics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/printable_text.h"

// The position here is also the index into PointStatistics::figures and the order of the columns.
// outcomeValue picks genes by number and parseOutcome leaves out the last name, so a new or moved
// figure needs changes there too.
const char* const POINT_FIGURE_NAMES[POINT_FIGURES] = {"population", "gene0", "gene1", "gene2", "gene3",
                                                       "gene4",      "gene5", "size",  "bacteria"};

// The summary's fields past the seed: generations, outcome, then the figures.
constexpr std::size_t FIRST_FIGURE_FIELD = 2;

// Only neighbours are joined, so the entries must be sorted: points A, A, B give two results, but
// A, B, A would give three.
std::vector<PointStatistics> pointStatistics(const std::vector<SummaryEntry>& entries)
{
    std::vector<PointStatistics> points;
    std::size_t start = 0;
    while (start < entries.size()) {
        std::size_t end = start;
        while (end < entries.size() && entries[end].file == entries[start].file
               && entries[end].point == entries[start].point)
            ++end;
        PointStatistics point;
        point.file = entries[start].file;
        point.point = entries[start].point;
        point.pointIndex = entries[start].pointIndex;
        std::vector<double> values[POINT_FIGURES];
        for (std::size_t i = start; i < end; ++i) {
            std::vector<std::string> fields = summaryFigures(entries[i]);
            ++point.seeds;
            // A row too short to hold all the figures counts as extinct, and the size test must
            // come first since it guards fields[1]. With 5 seeds of which 2 died out, seeds is 5,
            // extinct is 2 and each figure gets 3 values.
            if (fields.size() < FIRST_FIGURE_FIELD + POINT_FIGURES || fields[1] == "extinct") {
                ++point.extinct;
                continue;
            }
            for (int figure = 0; figure < POINT_FIGURES; ++figure)
                values[figure].push_back(std::atof(fields[FIRST_FIGURE_FIELD + static_cast<std::size_t>(figure)].c_str()));
        }
        for (int figure = 0; figure < POINT_FIGURES; ++figure)
            point.figures[figure] = sampleStatistics(values[figure]);
        points.push_back(point);
        start = end;
    }
    return points;
}

// Four decimals, and no "-0.0000" for a value that rounds to nothing.
static std::string decimal(double value)
{
    // For example, -0.00003 prints as "-0.0000" and is turned into "0.0000".
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string written = text;
    if (written == "-0.0000")
        written = "0.0000";
    return written;
}

// varyFields and point.point bring their own trailing commas, so none is added after them; with no
// varied key both are empty and the columns still line up.
std::string pointsCsv(const std::vector<PointStatistics>& points, const std::string& varyFields)
{
    std::string text = "file," + varyFields + "seeds,extinct";
    for (const char* name : POINT_FIGURE_NAMES)
        for (const char* part : {"_mean", "_sd", "_low", "_high"}) {
            text += ',';
            text += name;
            text += part;
        }
    text += "\n";
    for (const PointStatistics& point : points) {
        text += csvField(point.file) + "," + point.point + std::to_string(point.seeds) + ","
                + std::to_string(point.extinct);
        for (const SampleStatistics& figure : point.figures) {
            text += ',';
            if (figure.count >= 1)
                text += decimal(figure.mean);
            // A spread needs two values. One survivor gives its mean and three empty cells, no
            // survivor gives four, so the number of columns never changes.
            if (figure.count < 2) {
                text += ",,,";
                continue;
            }
            for (double part : {figure.sd, figure.low, figure.high}) {
                text += ',';
                text += decimal(part);
            }
        }
        text += "\n";
    }
    return text;
}

// On an unknown name the outcome is left as it was.
std::string parseOutcome(const std::string& text, Outcome& outcome)
{
    if (text == "extinct" || text == "straight") {
        outcome = Outcome{text == "extinct" ? OutcomeKind::extinct : OutcomeKind::straight, 0};
        return "";
    }
    // the bacteria are the field's, not an outcome of the bugs
    for (int figure = 0; figure < POINT_FIGURES - 1; ++figure)
        if (text == POINT_FIGURE_NAMES[figure]) {
            outcome = Outcome{OutcomeKind::figure, figure};
            return "";
        }
    return "--outcome wants extinct, population, gene0 to gene5, size or straight, not " + shown(text);
}

std::string outcomeName(const Outcome& outcome)
{
    if (outcome.kind == OutcomeKind::extinct)
        return "extinct";
    if (outcome.kind == OutcomeKind::straight)
        return "straight";
    return POINT_FIGURE_NAMES[outcome.figure];
}

// The share of extinct seeds exists even when all died: 4 of 4 gives 1. The other outcomes need a
// survivor, and the count of figure 0 speaks for all figures, since a surviving seed adds a value
// to each.
bool outcomeValue(const PointStatistics& point, const Outcome& outcome, double& value)
{
    if (outcome.kind == OutcomeKind::extinct) {
        value = point.seeds == 0 ? 0 : static_cast<double>(point.extinct) / point.seeds;
        return point.seeds > 0;
    }
    if (point.figures[0].count == 0)
        return false;
    // Index 1 is gene0 and indexes 3 to 5 are gene2 to gene4. Means of 6 against 1, 2 and 3 give 6
    // - 2 = 4.
    if (outcome.kind == OutcomeKind::figure)
        value = point.figures[outcome.figure].mean;
    else
        value = point.figures[1].mean - (point.figures[3].mean + point.figures[4].mean + point.figures[5].mean) / 3;
    return true;
}

// The table's lines without their line ends, blank ones left out.
static std::vector<std::string> tableLines(const std::string& text)
{
    std::vector<std::string> lines = splitLines(text);
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
    return lines;
}

// The header is checked in full before any row is read, and points is set only on success. The
// rows keep their order, so a point's runs must stand together in the table for pointStatistics to
// join them.
std::string pointsCsvFromTable(const std::string& table, std::string& points)
{
    std::vector<std::string> lines = tableLines(table);
    std::vector<std::string> header = lines.empty() ? std::vector<std::string>{} : splitCsvLine(lines[0]);
    auto seedColumn = std::find(header.begin(), header.end(), "seed");
    if (header.empty() || header[0] != "file" || seedColumn == header.end())
        return "not a table of runs: it has no file and seed columns";
    // "file" is known to be column 0, so "seed" is at 1 or later and this cannot wrap. In
    // "file,K,seed,..." seed is at 2, which gives one key.
    std::size_t keys = static_cast<std::size_t>(seedColumn - header.begin()) - 1;
    std::string varyFields;
    for (std::size_t k = 0; k < keys; ++k)
        varyFields += header[1 + k] + ",";
    std::size_t wanted = keys + 2 + 10; // generation, population, six genes, size, bacteria
    if (lines[0] != "file," + varyFields + "seed,generation,population,gene0,gene1,gene2,gene3,gene4,gene5,size,bacteria")
        return "not a table of runs: its columns are not those of table.csv";
    std::vector<SummaryEntry> entries;
    std::string lastRun;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> fields = splitCsvLine(lines[i]);
        if (fields.size() != wanted)
            return "line " + std::to_string(i + 1) + " has " + std::to_string(fields.size()) + " fields, not "
                   + std::to_string(wanted);
        std::string point;
        for (std::size_t k = 0; k < keys; ++k)
            point += fields[1 + k] + ",";
        std::string run = csvField(fields[0]) + "," + point + fields[1 + keys];
        // a run's rows follow one another; its last is its end
        std::size_t at = keys + 2;
        // Rebuilds a summary row: the run, its generation, an outcome, then the figures from the
        // population on. The table has no outcome column, so a population of 0 is read as extinct
        // and any other as "limit".
        std::string line = run + "," + fields[at] + "," + (std::atof(fields[at + 1].c_str()) == 0 ? "extinct" : "limit");
        for (std::size_t k = at + 1; k < fields.size(); ++k)
            line += "," + fields[k];
        line += ",0";
        // A later row of the same run replaces the line of the earlier one, so each unbroken block
        // of rows counts as one seed.
        if (run != lastRun || entries.empty())
            entries.push_back(SummaryEntry{fields[0], std::atoi(fields[1 + keys].c_str()), line, point, 0});
        else
            entries.back().line = line;
        lastRun = run;
    }
    points = pointsCsv(pointStatistics(entries), varyFields);
    return "";
}
