#include "lab/experiment.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "config/settings.h"
#include "config/settings_file.h"
#include "driver/program.h"
#include "driver/run_state.h"
#include "driver/turn.h"
#include "lab/output_files.h"
#include "lab/png_page.h"
#include "lab/stop_signal.h"
#include "lab/svg_chart.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "screen/display_surface.h"
#include "screen/status_line.h"
#include "world/bug_store.h"

std::atomic<std::int64_t> turnsDone{0};

// Every world of this thread gets the same quiet console; the dialogue and the
// reader print into it and nobody reads.
thread_local NullConsole quietConsole;

// Progress is shared by all workers, so it is added in batches.
constexpr std::int32_t PROGRESS_BATCH = 256;

static void resetThreadState()
{
    console = &quietConsole;
    resetProgramState();
}

std::string loadSettingsFile(const std::string& path)
{
    resetThreadState();
    TextFile* file = openTextFile(path.c_str());
    if (file == nullptr)
        return "cannot open settings file " + path;
    SettingsReadResult read = readSettingsFile(file);
    if (!read.allKnown)
        return path + ": unknown key \"" + read.unknownKey + "\"";
    return "";
}


struct CsvOutput {
    std::FILE* file = nullptr;
    bool good = true;
};

static void writeRow(CsvOutput& csv, const RunRow& row, RunResult& result, bool keepRows)
{
    char text[CSV_ROW_BYTES];
    std::size_t length = formatCsvRow(row, text);
    if (std::fwrite(text, 1, length, csv.file) != length)
        csv.good = false;
    result.last = row;
    if (keepRows)
        result.rows.push_back(row);
}

static bool writeSnapshot(PendingFiles& pending, const std::string& name)
{
    std::string path = addPending(pending, name);
    return writePagePng(path.c_str(), surface.pixels[0]);
}

static bool writeChart(PendingFiles& pending, const RunRequest& request, const RunResult& result)
{
    std::string title = request.outputStem + ": " + request.settingsPath + ", seed " + std::to_string(result.seed);
    std::string svg = runChartSvg(title, result.rows);
    std::string path = addPending(pending, request.outputStem + ".svg");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
    return std::fclose(file) == 0 && written;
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

RunResult runExperiment(const RunRequest& request)
{
    auto start = std::chrono::steady_clock::now();
    RunResult result;
    PendingFiles pending{request.outDir, {}};
    CsvOutput csv;

    std::string error = loadSettingsFile(request.settingsPath);
    if (!error.empty())
        return failRun(pending, csv, result, error);
    if (request.replaceSeed)
        settingValues[SLOT_SEED] = request.seed;
    takeSettingsAsWorkingValues();
    result.seed = working.seed;

    std::string csvName = request.outputStem + ".csv";
    csv.file = std::fopen(addPending(pending, csvName).c_str(), "wb");
    if (csv.file == nullptr)
        return failRun(pending, csv, result, "cannot write " + request.outDir + "/" + csvName);
    bool keepRows = request.keepRows || request.plot;
    if (keepRows)
        result.rows.reserve(static_cast<std::size_t>(std::min<std::int64_t>(request.turns / request.every + 2, 1 << 16)));
    std::fputs(CSV_HEADER, csv.file);
    std::fputc('\n', csv.file);

    setUpGraphics();
    seedRun();
    writeRow(csv, measureWorld(), result, keepRows);

    std::int32_t unreported = 0;
    while (population > 0 && generation < request.turns) {
        if (stopRequested())
            return failRun(pending, csv, result, "");
        runTurn();
        if (generation % request.every == 0)
            writeRow(csv, measureWorld(), result, keepRows);
        if (request.pngEvery > 0 && generation % request.pngEvery == 0
            && !writeSnapshot(pending, request.outputStem + "-g" + std::to_string(generation) + ".png"))
            return failRun(pending, csv, result, "cannot write a picture in " + request.outDir);
        if (++unreported == PROGRESS_BATCH) {
            turnsDone.fetch_add(unreported, std::memory_order_relaxed);
            unreported = 0;
        }
    }
    turnsDone.fetch_add(unreported, std::memory_order_relaxed);
    if (result.last.generation != generation)
        writeRow(csv, measureWorld(), result, keepRows);

    bool closed = std::fflush(csv.file) == 0 && !std::ferror(csv.file);
    closed = std::fclose(csv.file) == 0 && closed;
    csv.file = nullptr;
    if (!closed || !csv.good)
        return failRun(pending, csv, result, "cannot write " + request.outDir + "/" + csvName);
    if (!writeSnapshot(pending, request.outputStem + "-final.png"))
        return failRun(pending, csv, result, "cannot write " + request.outDir + "/" + request.outputStem + "-final.png");
    if (request.plot && !writeChart(pending, request, result))
        return failRun(pending, csv, result, "cannot write " + request.outDir + "/" + request.outputStem + ".svg");
    if (!request.keepRows)
        std::vector<RunRow>().swap(result.rows);
    if (!commitPending(pending))
        return failRun(pending, csv, result, "cannot rename the files of " + request.outputStem);
    result.end = RunEnd::finished;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}
