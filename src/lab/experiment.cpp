#include "lab/experiment.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "config/settings.h"
#include "config/settings_file.h"
#include "config/settings_warnings.h"
#include "lab/output_files.h"
#include "platform/printable_text.h"
#include "lab/png_page.h"
#include "lab/run_files.h"
#include "lab/state_files.h"
#include "lab/summary_table.h"
#include "lab/lineage_pictures.h"
#include "lab/svg_chart.h"
#include "platform/text_file.h"
#include "state/lineage_files.h"
#include "state/run_lineage.h"
#include "world/lineage.h"
#include "world/run.h"
#include "world/world.h"

// Progress is shared by all workers, so it is added in batches.
constexpr std::int32_t PROGRESS_BATCH = 256;

std::string loadSettingsFile(const std::string& path, std::int16_t table[], std::vector<std::string>* warnings)
{
    resetSettingsTable(table);
    errno = 0;
    TextFile* file = openTextFile(path.c_str());
    if (file == nullptr)
        return "cannot open settings file " + shown(path) + (errno == 0 ? "" : std::string(": ") + std::strerror(errno));
    SettingsReadResult read = readSettingsFile(file, table);
    if (!read.allKnown)
        return unknownKeyInFile(path, read.unknownKey);
    if (warnings != nullptr)
        *warnings = settingsWarnings(read, path);
    return "";
}


// Rows go to the CSV a block at a time: a row every turn through the C
// library's stream, one call a row, cost as much as a small world's turn.
// A block is never so small that a row would not fit.
constexpr std::size_t LEAST_ROW_BLOCK_BYTES = 4096;

struct CsvOutput {
    std::FILE* file = nullptr;  // none for a run that writes no file
    std::unique_ptr<char[]> block; // rows not yet handed to the file
    std::size_t blockBytes = 0;
    std::size_t blockLimit = LEAST_ROW_BLOCK_BYTES; // the block's size, and the table's before it goes on
    std::string* table = nullptr; // the run's rows of table.csv, when asked for
    std::FILE* tableFile = nullptr; // where they go on to, a block at a time
    std::string tablePrefix;
    CsvRowMemory rowMemory; // the means of the row before, most rows' means too
    bool good = true;
    int error = 0; // errno of the first failed write
};

// "cannot write DIR/NAME: reason", the reason from errno when one was set.
static std::string writeFailure(const RunRequest& request, const std::string& name, int error)
{
    std::string text = "cannot write " + shown(request.outDir + "/" + name);
    return error == 0 ? text : text + ": " + std::strerror(error);
}

static void flushCsvBlock(CsvOutput& csv)
{
    if (csv.blockBytes != 0 && std::fwrite(csv.block.get(), 1, csv.blockBytes, csv.file) != csv.blockBytes
        && csv.good) {
        csv.good = false;
        csv.error = errno;
    }
    csv.blockBytes = 0;
}

// A failed write stays in the file's error flag, which its reader looks at.
static void spillTableBlock(CsvOutput& csv)
{
    if (!csv.table->empty())
        std::fwrite(csv.table->data(), 1, csv.table->size(), csv.tableFile);
    csv.table->clear();
}

static void writeRow(CsvOutput& csv, const RunRow& row, RunResult& result, bool keepRows)
{
    // the row is formatted once, for the CSV and the table alike
    char text[CSV_ROW_BYTES];
    char* line = text;
    std::size_t length = 0;
    if (csv.file != nullptr) {
        if (csv.blockLimit - csv.blockBytes < CSV_ROW_BYTES)
            flushCsvBlock(csv);
        line = csv.block.get() + csv.blockBytes;
        length = formatCsvRow(row, csv.rowMemory, line);
        csv.blockBytes += length;
    }
    if (csv.table != nullptr) {
        if (csv.file == nullptr)
            length = formatCsvRow(row, csv.rowMemory, line);
        appendTableLine(*csv.table, csv.tablePrefix, line, length);
        if (csv.tableFile != nullptr && csv.table->size() >= csv.blockLimit)
            spillTableBlock(csv);
    }
    result.last = row;
    if (keepRows)
        result.rows.push_back(row);
}

// The pictures on the way, committed at each state so that a run that goes
// on from it finds them; the CSV and the last files wait for the run's end.
struct RunFiles {
    PendingFiles pictures;
    PendingFiles last;
    PendingFiles csvFile;
};

// The run's lineage, its rows written to their files as they come, and kept
// too when the run's states carry them.
struct LineageOutput {
    std::unique_ptr<RunLineage> run; // none when nothing is tracked
    bool keepRows = false;
    std::FILE* lineageFile = nullptr;
    std::FILE* genesFile = nullptr;
    bool good = true;
    int error = 0;
    bool pictures = false; // the Muller plot and the gene strips, with --plot
    std::string geneText;  // the genes file, for the gene strips

    LineageOutput() = default;
    LineageOutput(const LineageOutput&) = delete;
    LineageOutput& operator=(const LineageOutput&) = delete;
    ~LineageOutput()
    {
        for (std::FILE* file : {lineageFile, genesFile})
            if (file != nullptr)
                std::fclose(file);
    }
};

static void writeLineageText(LineageOutput& output, std::FILE* file, const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() && output.good) {
        output.good = false;
        output.error = errno;
    }
}

// Writes the rows kept from `row` and `count` on, and forgets them unless the
// run's states need them.
static void writeLineageRecords(LineageOutput& output, std::size_t row, std::size_t count)
{
    RunLineage& lineage = *output.run;
    std::string text;
    for (std::size_t k = row; k < lineage.rows.size(); ++k)
        appendLineageText(text, lineage.rows[k]);
    writeLineageText(output, output.lineageFile, text);
    text.clear();
    for (std::size_t k = count; k < lineage.counts.size(); ++k)
        appendGeneCountText(text, lineage.counts[k]);
    writeLineageText(output, output.genesFile, text);
    if (output.pictures)
        output.geneText += text;
    if (!output.keepRows) {
        lineage.rows.clear();
        lineage.counts.clear();
    }
}

// "--lineage all: ...", why a run cannot track its lineage as asked from
// the state it goes on from; empty when it can. A state without a tree lets
// its bugs start one.
std::string stateLineageProblem(const RunLineage* lineage, LineageMode mode)
{
    if (lineage == nullptr || mode == LineageMode::none || lineage->tracker.keepAll == (mode == LineageMode::all))
        return "";
    return lineage->tracker.keepAll ? "--lineage extant: the state keeps every organism, as --lineage all does"
                                    : "--lineage all: the state keeps only the living and their ancestors";
}

// Tracks from the state's tree when there is one, else from the world's bugs
// as founders; the rows so far go on with the state's history (--continue)
// and start afresh otherwise, as the CSV's do.
static std::string startLineageOutput(LineageOutput& output, RunFiles& files, const World& world,
                                      const RunRequest& request)
{
    if (request.lineage == LineageMode::none)
        return "";
    output.pictures = request.plot;
    output.geneText = std::string(GENE_COUNTS_HEADER) + "\n";
    output.keepRows = request.checkpointEvery > 0;
    const RunLineage* carried = request.decodedState == nullptr ? nullptr : request.decodedState->lineage.get();
    output.run = std::make_unique<RunLineage>();
    if (carried != nullptr) {
        *output.run = *carried;
        if (!request.stateHistory) {
            output.run->rows.clear();
            output.run->counts.clear();
        }
    } else {
        startRunLineage(*output.run, world, request.lineage == LineageMode::all);
    }
    // the pictures go on with the state's clades when the rows go on with its rows
    const bool cladesGoOn = request.stateHistory && output.run->keepsClades
                            && output.run->clades.generations.size() == output.run->rows.size();
    if (!cladesGoOn)
        keepCladeShares(*output.run, request.plot);
    if (!request.writesFiles)
        return "";
    const std::string names[2] = {request.outputStem + "-lineage.csv", request.outputStem + "-genes.csv"};
    std::FILE** opened[2] = {&output.lineageFile, &output.genesFile};
    const char* headers[2] = {LINEAGE_HEADER, GENE_COUNTS_HEADER};
    for (int k = 0; k < 2; ++k) {
        errno = 0;
        *opened[k] = createPending(files.last, names[k]);
        if (*opened[k] == nullptr)
            return writeFailure(request, names[k], errno);
        std::fputs(headers[k], *opened[k]);
        std::fputc('\n', *opened[k]);
    }
    writeLineageRecords(output, 0, 0);
    return "";
}

// The page's count kept between rows: the field's writers tally what they
// change, and only the status line's tiles that the turns since the last row
// marked are counted again. Tallying costs each turn a little, and a whole
// count costs as much as a few dozen tallied turns of a small world, so rows
// far apart count the whole page. Tallies beat the tiles' marks on every
// world that either serves: a turn marks each bug's squares twice, and the
// marked tiles read the page again.
constexpr std::int32_t MARKED_ROWS_APART = 32;

struct RowCount {
    bool marking = false;
    PageChanges changes{};
    KeptBacteria kept{}; // not known until the first row counts every tile
};

static PageChanges* marksOf(RowCount& count)
{
    return count.marking ? &count.changes : nullptr;
}

static void writeWorldRow(CsvOutput& csv, LineageOutput& lineage, RowCount& count, const World& world,
                          RunResult& result, bool keepRows)
{
    if (!count.marking)
        markEverywhere(count.changes);
    writeRow(csv, measureWorldKept(world, count.kept, count.changes), result, keepRows);
    if (lineage.run != nullptr) {
        const std::size_t rows = lineage.run->rows.size();
        const std::size_t counts = lineage.run->counts.size();
        keepLineageRows(*lineage.run, world);
        if (lineage.lineageFile != nullptr) {
            writeLineageRecords(lineage, rows, counts);
        } else if (!lineage.keepRows) {
            lineage.run->rows.clear();
            lineage.run->counts.clear();
        }
    }
}

// Closes the streamed files; the error text, empty when all was written.
static std::string closeLineageFiles(LineageOutput& output, const RunRequest& request)
{
    const std::string names[2] = {request.outputStem + "-lineage.csv", request.outputStem + "-genes.csv"};
    std::FILE** opened[2] = {&output.lineageFile, &output.genesFile};
    std::string failure;
    for (int k = 0; k < 2; ++k) {
        if (*opened[k] == nullptr)
            continue;
        errno = 0;
        bool closed = std::fflush(*opened[k]) == 0 && !std::ferror(*opened[k]);
        int error = errno;
        closed = std::fclose(*opened[k]) == 0 && closed;
        if (error == 0)
            error = errno;
        *opened[k] = nullptr;
        if ((!closed || !output.good) && failure.empty())
            failure = writeFailure(request, names[k], output.good ? error : output.error);
    }
    return failure;
}

// Empty on success, else the error text.
static std::string writeText(PendingFiles& pending, const RunRequest& request, const std::string& name,
                             const std::string& text)
{
    errno = 0;
    std::FILE* file = createPending(pending, name);
    if (file == nullptr)
        return writeFailure(request, name, errno);
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    int error = errno;
    bool closed = std::fclose(file) == 0;
    if (!closed && written)
        error = errno;
    return written && closed ? "" : writeFailure(request, name, error);
}

static std::string writeLineageFiles(PendingFiles& pending, const RunRequest& request, LineageOutput& lineage,
                                     const std::string& title)
{
    if (lineage.run == nullptr)
        return "";
    const std::string& stem = request.outputStem;
    std::string error = closeLineageFiles(lineage, request);
    if (error.empty())
        error = writeText(pending, request, stem + "-phylogeny.csv", phylogenyCsvBytes(*lineage.run));
    if (error.empty() && lineage.pictures)
        error = writeText(pending, request, stem + "-muller.svg", mullerSvg(title + ", clades", lineage.run->clades));
    if (error.empty() && lineage.pictures)
        error = writeText(pending, request, stem + "-genes.svg",
                          geneStripsSvg(title + ", genes", lineage.geneText, lineage.run->clades));
    return error;
}

// Empty on success, else the error text.
static std::string writeSnapshot(const World& world, PendingFiles& pending, const RunRequest& request,
                                 const std::string& name)
{
    errno = 0;
    std::FILE* file = createPending(pending, name);
    if (file != nullptr && writePagePng(file, world.surface.pixels[0]))
        return "";
    return writeFailure(request, name, errno);
}

static std::string chartTitle(const RunRequest& request, const RunResult& result)
{
    return request.outputStem + ": " + result.file + ", seed " + std::to_string(result.seed);
}

static bool writeChart(PendingFiles& pending, const RunRequest& request, const RunResult& result,
                       const ChartHistory& history)
{
    std::string svg = runChartSvg(chartTitle(request, result), result.rows, history);
    errno = 0;
    std::FILE* file = createPending(pending, request.outputStem + ".svg");
    if (file == nullptr)
        return false;
    bool written = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
    int error = errno;
    bool closed = std::fclose(file) == 0;
    if (written)
        error = errno;
    errno = error;
    return closed && written;
}

static RunResult failRun(PendingFiles& pending, CsvOutput& csv, RunResult result, const std::string& error)
{
    if (csv.file != nullptr)
        std::fclose(csv.file);
    discardPending(pending);
    result.end = error.empty() ? RunEnd::stopped : RunEnd::failed;
    result.error = error;
    result.rows.clear();
    return result;
}

// The generation a run stops at: its turns from 0, or from the state it
// goes on from.
static std::int32_t lastGeneration(const RunRequest& request, std::int32_t start)
{
    std::int64_t last = request.turnsAfterState ? std::int64_t{start} + request.turns : request.turns;
    return static_cast<std::int32_t>(std::min<std::int64_t>(last, INT32_MAX));
}

// The world a run starts with: seeded from its settings file, or a state's,
// with a branch's changes taken as working values. Returns an error text.
static std::string beginWorld(World& world, const RunRequest& request, WorldState& state)
{
    if (request.statePath.empty()) {
        if (request.settingsGiven) {
            std::copy(request.settings.begin(), request.settings.end(), state.settings);
        } else {
            std::string error = loadSettingsFile(request.settingsPath, state.settings);
            if (!error.empty())
                return error;
        }
        if (request.replaceSeed)
            state.settings[SLOT_SEED] = request.seed;
        startWorld(world, state.settings);
        state.run = request.outputStem;
        state.file = request.settingsPath;
        return "";
    }
    if (request.decodedState != nullptr) {
        world = *request.decodedState->world;
        state = request.decodedState->record;
    } else {
        std::string error = readStateFile(request.statePath, world, state);
        if (!error.empty())
            return error;
    }
    if (!request.changes.empty())
        takeBranch(world, state, request.changes);
    return "";
}

// What a resumed run's chart shows of its past: a branch's always, a plain
// resume's when asked. The state's rows leave the state either way, since
// the states this run writes carry its own rows.
static ChartHistory takeChartHistory(const RunRequest& request, WorldState& state, std::int32_t generation)
{
    ChartHistory history;
    if (request.statePath.empty() || request.stateHistory)
        return history;
    bool branch = !request.changes.empty();
    if (request.plot && (branch || request.chartHistory)) {
        history.marked = true;
        history.generation = generation;
        history.label = changesText("", request.changes);
        history.rows = std::move(state.rows);
    }
    std::vector<RunRow>().swap(state.rows);
    return history;
}

static RunResult failRunFiles(RunFiles& files, CsvOutput& csv, RunResult result, const std::string& error)
{
    discardPending(files.pictures);
    discardPending(files.last);
    return failRun(files.csvFile, csv, std::move(result), error);
}

static std::string writeCheckpoint(const World& world, RunFiles& files, const RunRequest& request, WorldState& state,
                                   const RunResult& result, const LineageOutput& lineage)
{
    if (!commitPending(files.pictures))
        return "cannot rename the pictures of " + shown(request.outputStem);
    state.rows = result.rows;
    std::string error =
        writeStateFile(request.outDir, stateFileName(request.outputStem, world.generation), world, state,
                       lineage.run.get());
    std::vector<RunRow>().swap(state.rows);
    return error;
}

static void countTurns(const RunRequest& request, std::int32_t turns)
{
    if (request.control != nullptr)
        request.control->turnsDone.fetch_add(turns, std::memory_order_relaxed);
}

RunResult runExperiment(World& world, const RunRequest& request)
{
    auto start = std::chrono::steady_clock::now();
    RunResult result;
    RunFiles files{{request.outDir, {}, 0}, {request.outDir, {}, 0}, {request.outDir, {}, 0}};
    CsvOutput csv;

    WorldState state;
    std::string error = beginWorld(world, request, state);
    if (!error.empty())
        return failRunFiles(files, csv, result, error);
    const ChartHistory history = takeChartHistory(request, state, world.generation);
    result.seed = world.working.seed;
    result.file = state.file + (state.changes.empty() ? "" : " " + state.changes);
    const std::int32_t last = lastGeneration(request, world.generation);
    LineageOutput lineage;

    const bool writesFiles = request.writesFiles;
    csv.blockLimit = std::max(request.rowBlockBytes, LEAST_ROW_BLOCK_BYTES);
    std::string csvName = request.outputStem + ".csv";
    if (writesFiles) {
        errno = 0;
        csv.file = createPending(files.csvFile, csvName);
        if (csv.file == nullptr)
            return failRunFiles(files, csv, result, writeFailure(request, csvName, errno));
        std::fputs(CSV_HEADER, csv.file);
        std::fputc('\n', csv.file);
        // not cleared, so that a run of few rows does not touch the whole block
        csv.block = std::make_unique_for_overwrite<char[]>(csv.blockLimit);
    }
    error = startLineageOutput(lineage, files, world, request);
    if (!error.empty())
        return failRunFiles(files, csv, result, error);
    // a state carries the rows so far, so a run with states keeps them
    bool keepRows = request.keepRows || (writesFiles && (request.plot || request.checkpointEvery > 0));
    std::size_t rowsAhead = static_cast<std::size_t>(
        std::min<std::int64_t>((std::int64_t{last} - world.generation) / request.every + 2, 1 << 16));
    if (request.stateHistory)
        rowsAhead += state.rows.size();
    if (keepRows)
        result.rows.reserve(rowsAhead);
    if (request.tableBlock != nullptr) {
        csv.table = request.tableBlock;
        csv.tablePrefix = tableRowPrefix(result.file, result.seed, request.pointFields);
        csv.table->clear();
        csv.tableFile = request.tableFile;
        // a row of table.csv is its prefix and at most a hundred bytes
        csv.table->reserve(csv.tableFile != nullptr ? csv.blockLimit + csv.tablePrefix.size() + 100
                                                    : rowsAhead * (csv.tablePrefix.size() + 100));
    }

    RowCount count;
    count.marking = request.every < MARKED_ROWS_APART;
    count.changes.tallied = true;
    if (request.stateHistory && !state.rows.empty()) {
        for (const RunRow& row : state.rows)
            writeRow(csv, row, result, keepRows);
        std::vector<RunRow>().swap(state.rows);
    } else {
        writeWorldRow(csv, lineage, count, world, result, keepRows);
    }

    std::int32_t unreported = 0;
    std::int32_t lastState = -1;
    while (world.population > 0 && world.generation < last) {
        if (request.control != nullptr && stopAsked(*request.control))
            return failRunFiles(files, csv, result, "");
        runTurn(world, lineage.run == nullptr ? nullptr : &lineage.run->tracker, marksOf(count));
        const std::int32_t generation = world.generation;
        // the last turn's row comes before its state, so that a state at the
        // run's end holds every row, whichever way the run got there
        bool lastTurn = world.population == 0 || generation >= last;
        if (isRowGeneration(generation, request.every) || lastTurn)
            writeWorldRow(csv, lineage, count, world, result, keepRows);
        if (writesFiles && request.pngEvery > 0 && generation % request.pngEvery == 0) {
            std::string failure = writeSnapshot(world, files.pictures, request,
                                                pictureFileName(request.outputStem, generation));
            if (!failure.empty())
                return failRunFiles(files, csv, result, failure);
        }
        if (writesFiles && request.checkpointEvery > 0 && generation % request.checkpointEvery == 0) {
            std::string failure = writeCheckpoint(world, files, request, state, result, lineage);
            if (!failure.empty())
                return failRunFiles(files, csv, result, failure);
            lastState = generation;
        }
        if (++unreported == PROGRESS_BATCH) {
            countTurns(request, unreported);
            unreported = 0;
        }
    }
    countTurns(request, unreported);
    if (result.last.generation != world.generation)
        writeWorldRow(csv, lineage, count, world, result, keepRows);
    if (writesFiles && request.checkpointEvery > 0 && lastState != world.generation) {
        std::string failure = writeCheckpoint(world, files, request, state, result, lineage);
        if (!failure.empty())
            return failRunFiles(files, csv, result, failure);
    }

    if (!writesFiles) {
        if (!request.keepRows)
            std::vector<RunRow>().swap(result.rows);
        result.end = RunEnd::finished;
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return result;
    }
    if (csv.tableFile != nullptr)
        spillTableBlock(csv);
    errno = 0;
    flushCsvBlock(csv);
    bool closed = std::fflush(csv.file) == 0 && !std::ferror(csv.file);
    if (!closed && csv.good)
        csv.error = errno;
    closed = std::fclose(csv.file) == 0 && closed;
    if (!closed && csv.good && csv.error == 0)
        csv.error = errno;
    csv.file = nullptr;
    if (!closed || !csv.good)
        return failRunFiles(files, csv, result, writeFailure(request, csvName, csv.error));
    std::string failure = writeSnapshot(world, files.last, request, finalPictureName(request.outputStem));
    if (!failure.empty())
        return failRunFiles(files, csv, result, failure);
    if (request.plot && !writeChart(files.last, request, result, history))
        return failRunFiles(files, csv, result, writeFailure(request, request.outputStem + ".svg", errno));
    failure = writeLineageFiles(files.last, request, lineage, chartTitle(request, result));
    if (!failure.empty())
        return failRunFiles(files, csv, result, failure);
    if (!request.keepRows)
        std::vector<RunRow>().swap(result.rows);
    // the CSV last: a run whose CSV stands under its name is complete
    if (!commitPending(files.pictures) || !commitPending(files.last) || !commitPending(files.csvFile))
        return failRunFiles(files, csv, result, "cannot rename the files of " + shown(request.outputStem));
    result.end = RunEnd::finished;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}
