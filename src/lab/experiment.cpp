#include "lab/experiment.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "config/settings_file.h"
#include "lab/output_files.h"
#include "lab/shown_text.h"
#include "lab/png_page.h"
#include "lab/stop_signal.h"
#include "lab/svg_chart.h"
#include "platform/text_file.h"
#include "world/run.h"
#include "world/world.h"

std::atomic<std::int64_t> turnsDone{0};

// Progress is shared by all workers, so it is added in batches.
constexpr std::int32_t PROGRESS_BATCH = 256;

std::string loadSettingsFile(const std::string& path, std::int16_t table[])
{
    resetSettingsTable(table);
    errno = 0;
    TextFile* file = openTextFile(path.c_str());
    if (file == nullptr)
        return "cannot open settings file " + shown(path) + (errno == 0 ? "" : std::string(": ") + std::strerror(errno));
    SettingsReadResult read = readSettingsFile(file, table);
    if (!read.allKnown)
        return shown(path) + ": unknown key \"" + shown(read.unknownKey) + "\"";
    return "";
}


struct CsvOutput {
    std::FILE* file = nullptr;
    bool good = true;
    int error = 0; // errno of the first failed write
};

// "cannot write DIR/NAME: reason", the reason from errno when one was set.
static std::string writeFailure(const RunRequest& request, const std::string& name, int error)
{
    std::string text = "cannot write " + shown(request.outDir + "/" + name);
    return error == 0 ? text : text + ": " + std::strerror(error);
}

static void writeRow(CsvOutput& csv, const RunRow& row, RunResult& result, bool keepRows)
{
    char text[CSV_ROW_BYTES];
    std::size_t length = formatCsvRow(row, text);
    if (std::fwrite(text, 1, length, csv.file) != length && csv.good) {
        csv.good = false;
        csv.error = errno;
    }
    result.last = row;
    if (keepRows)
        result.rows.push_back(row);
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

static bool writeChart(PendingFiles& pending, const RunRequest& request, const RunResult& result)
{
    std::string title = request.outputStem + ": " + request.settingsPath + ", seed " + std::to_string(result.seed);
    std::string svg = runChartSvg(title, result.rows);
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

RunResult runExperiment(World& world, const RunRequest& request)
{
    auto start = std::chrono::steady_clock::now();
    RunResult result;
    PendingFiles pending{request.outDir, {}};
    CsvOutput csv;

    std::int16_t settings[SETTING_SLOTS];
    std::string error = loadSettingsFile(request.settingsPath, settings);
    if (!error.empty())
        return failRun(pending, csv, result, error);
    if (request.replaceSeed)
        settings[SLOT_SEED] = request.seed;

    std::string csvName = request.outputStem + ".csv";
    errno = 0;
    csv.file = createPending(pending, csvName);
    if (csv.file == nullptr)
        return failRun(pending, csv, result, writeFailure(request, csvName, errno));
    bool keepRows = request.keepRows || request.plot;
    if (keepRows)
        result.rows.reserve(static_cast<std::size_t>(std::min<std::int64_t>(request.turns / request.every + 2, 1 << 16)));
    std::fputs(CSV_HEADER, csv.file);
    std::fputc('\n', csv.file);

    startWorld(world, settings);
    result.seed = world.working.seed;
    writeRow(csv, measureWorld(world), result, keepRows);

    std::int32_t unreported = 0;
    while (world.population > 0 && world.generation < request.turns) {
        if (stopRequested())
            return failRun(pending, csv, result, "");
        runTurn(world);
        const std::int32_t generation = world.generation;
        if (generation % request.every == 0)
            writeRow(csv, measureWorld(world), result, keepRows);
        if (request.pngEvery > 0 && generation % request.pngEvery == 0) {
            std::string failure = writeSnapshot(world, pending, request, request.outputStem + "-g" + std::to_string(generation) + ".png");
            if (!failure.empty())
                return failRun(pending, csv, result, failure);
        }
        if (++unreported == PROGRESS_BATCH) {
            turnsDone.fetch_add(unreported, std::memory_order_relaxed);
            unreported = 0;
        }
    }
    turnsDone.fetch_add(unreported, std::memory_order_relaxed);
    if (result.last.generation != world.generation)
        writeRow(csv, measureWorld(world), result, keepRows);

    errno = 0;
    bool closed = std::fflush(csv.file) == 0 && !std::ferror(csv.file);
    if (!closed && csv.good)
        csv.error = errno;
    closed = std::fclose(csv.file) == 0 && closed;
    if (!closed && csv.good && csv.error == 0)
        csv.error = errno;
    csv.file = nullptr;
    if (!closed || !csv.good)
        return failRun(pending, csv, result, writeFailure(request, csvName, csv.error));
    std::string failure = writeSnapshot(world, pending, request, request.outputStem + "-final.png");
    if (!failure.empty())
        return failRun(pending, csv, result, failure);
    if (request.plot && !writeChart(pending, request, result))
        return failRun(pending, csv, result, writeFailure(request, request.outputStem + ".svg", errno));
    if (!request.keepRows)
        std::vector<RunRow>().swap(result.rows);
    if (!commitPending(pending))
        return failRun(pending, csv, result, "cannot rename the files of " + shown(request.outputStem));
    result.end = RunEnd::finished;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}
