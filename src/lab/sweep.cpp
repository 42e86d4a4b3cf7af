#include "lab/sweep.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <sys/types.h>
#include <unistd.h>

#include "lab/experiment.h"
#include "lab/grid_files.h"
#include "lab/grid_pictures.h"
#include "lab/output_files.h"
#include "lab/output_folder.h"
#include "lab/run_files.h"
#include "lab/run_queue.h"
#include "platform/printable_text.h"
#include "lab/state_files.h"
#include "lab/summary_table.h"
#include "lab/svg_chart.h"
#include "state/run_record.h"
#include "world/world.h"

std::string outputStems(const std::vector<std::string>& files, std::vector<std::string>& stems)
{
    std::set<std::string> seen;
    for (const std::string& file : files) {
        std::string stem = runNameOf(file);
        if (!seen.insert(stem).second)
            return "two settings files share the name " + shown(stem) + "; their outputs would collide";
        stems.push_back(stem);
    }
    return "";
}

struct SweepRun {
    std::size_t file = 0;
    std::size_t point = 0;  // its grid point, 0 without --vary
    std::size_t group = 0;  // its file and point, whose runs tend to cost alike
    RunRequest request;
    RunResult result;
    bool done = false;
    bool kept = false;      // finished by an earlier command, kept as it is
    SummaryEntry keptEntry; // its summary row, from its CSV
    std::string tableBlock; // this run's rows of table.csv, until they are written
    // with a table file, the rows before the block, held on disk until the
    // runs before this one are written, so that a sweep's memory does not
    // grow with its rows
    PendingFiles tablePart;
    bool tablePartGood = true;
};

// table.csv, written in run order while later runs are still going, so that a
// large sweep does not end with one thread copying every run's rows; or,
// when the sweep writes no file, its rows handed over in that order.
struct TableOutput {
    PendingFiles pending;
    std::FILE* file = nullptr;
    const std::function<void(const std::string& rows)>* hand = nullptr;
    bool good = true;
    // the first run whose rows the table does not hold yet, changed under the
    // sweep's lock; the run of that index, started, writes its rows into the
    // table itself, since no rows are left to come before them
    std::size_t nextRun = 0;
};

// What the workers share with the thread that waits for them.
struct SweepState {
    explicit SweepState(SweepControl& sweepControl) : control(sweepControl) {}
    SweepControl& control;
    std::vector<SweepRun> runs;
    RunQueue queue;
    int runsDone = 0;
    int workersLeft = 0;
    std::string firstError;
    std::vector<std::thread> threads;
    TableOutput table;
    std::mutex lock;
    std::condition_variable changed;
};

int defaultJobCount()
{
    return static_cast<int>(std::min(std::max(1u, std::thread::hardware_concurrency()), 1024u));
}

// Takes the rows of a run that wrote them into the table out again when it
// did not finish; false when the table cannot be cut back.
static bool cutTableBack(TableOutput& table, off_t length)
{
    bool good = std::fflush(table.file) == 0 && ::ftruncate(::fileno(table.file), length) == 0;
    // the stream goes on from the file's new end
    return std::fseek(table.file, 0, SEEK_END) == 0 && good;
}

// Thread start-up is paid by the thread that starts one, so one thread
// starting every worker would start the last one late; each worker starts up
// to two more before it works. Each worker owns one world (nearly a
// megabyte), made once and used for all its runs.
static void work(SweepState& state, const SweepPlan& plan, std::size_t worker)
{
    for (std::size_t child = 2 * worker + 1; child <= 2 * worker + 2 && child < state.threads.size(); ++child)
        state.threads[child] = std::thread(work, std::ref(state), std::cref(plan), child);
    auto world = std::make_unique<World>();
    TableOutput& table = state.table;
    for (;;) {
        std::size_t index;
        std::size_t file;
        bool intoTable;
        {
            std::lock_guard<std::mutex> guard(state.lock);
            if (stopAsked(state.control) || !takeRun(state.queue, index, file))
                break;
            intoTable = table.file != nullptr && index == table.nextRun;
        }
        SweepRun& run = state.runs[index];
        run.request.tableBlock = &run.tableBlock;
        const off_t tableStart = intoTable ? ::ftello(table.file) : 0;
        if (intoTable) {
            run.request.tableFile = table.file;
        } else if (plan.writesFiles) {
            run.tablePart.dir = plan.outDir;
            run.request.tableFile = createPending(run.tablePart, "table.csv");
        }
        run.result = runExperiment(*world, run.request);
        run.request.decodedState.reset();
        if (intoTable) {
            run.request.tableFile = nullptr;
            if (run.result.end != RunEnd::finished)
                table.good = cutTableBack(table, tableStart) && table.good;
        } else if (run.request.tableFile != nullptr) {
            run.tablePartGood = !std::ferror(run.request.tableFile);
            run.tablePartGood = std::fclose(run.request.tableFile) == 0 && run.tablePartGood;
            run.request.tableFile = nullptr;
        }
        if (run.result.end != RunEnd::finished) {
            std::string().swap(run.tableBlock);
            discardPending(run.tablePart);
        }
        std::lock_guard<std::mutex> guard(state.lock);
        if (run.result.end == RunEnd::failed && state.firstError.empty()) {
            state.firstError = run.result.error;
            state.control.stop.store(true, std::memory_order_relaxed);
        }
        if (run.result.end == RunEnd::finished)
            noteRunTime(state.queue, file, run.result.seconds);
        run.done = true;
        ++state.runsDone;
        state.changed.notify_all();
    }
    std::lock_guard<std::mutex> guard(state.lock);
    --state.workersLeft;
    state.changed.notify_all();
}

// Each worker holds two blocks of rows, its CSV's and its table's, and many
// workers share what a few would hold: their writes overlap the others'
// turns, and fifteen runs of the garden at once were no faster for blocks
// four times as large.
constexpr std::size_t ROW_BLOCKS_BYTES = std::size_t{1} << 20;

static std::size_t rowBlockBytes(int workers)
{
    const std::size_t share = ROW_BLOCKS_BYTES / static_cast<std::size_t>(std::max(workers, 1));
    return std::clamp(share, std::size_t{1} << 16, MOST_ROW_BLOCK_BYTES);
}

// Copies a run's rows held on disk onto the table, a block at a time, and
// removes their file; false when either file fails.
static bool copyTablePart(TableOutput& table, SweepRun& run)
{
    bool good = run.tablePartGood;
    for (const PendingFile& part : run.tablePart.files) {
        std::FILE* file = std::fopen(part.temporary.c_str(), "rb");
        if (file == nullptr) {
            good = false;
            continue;
        }
        char block[1 << 16];
        std::size_t length;
        while ((length = std::fread(block, 1, sizeof block, file)) > 0)
            good = std::fwrite(block, 1, length, table.file) == length && good;
        good = !std::ferror(file) && good;
        std::fclose(file);
    }
    discardPending(run.tablePart);
    return good;
}

static void writeTableBlocks(TableOutput& table, std::vector<SweepRun>& runs, std::size_t from, std::size_t end)
{
    for (std::size_t index = from; index < end; ++index) {
        SweepRun& run = runs[index];
        if (run.result.end != RunEnd::finished)
            continue;
        if (table.file != nullptr && !run.tablePart.files.empty())
            table.good = copyTablePart(table, run) && table.good;
        const std::string& block = run.tableBlock;
        if (table.file != nullptr)
            table.good = std::fwrite(block.data(), 1, block.size(), table.file) == block.size() && table.good;
        else if (*table.hand)
            (*table.hand)(block);
        std::string().swap(run.tableBlock);
    }
}

// Writes the blocks of the runs done so far in order; the lock is held on
// entry and on return but not while writing.
static void writeDoneTableBlocks(TableOutput& table, SweepState& state, std::unique_lock<std::mutex>& guard)
{
    if (table.file == nullptr && table.hand == nullptr)
        return;
    const std::size_t from = table.nextRun;
    std::size_t end = from;
    while (end < state.runs.size() && state.runs[end].done)
        ++end;
    guard.unlock();
    writeTableBlocks(table, state.runs, from, end);
    guard.lock();
    table.nextRun = end;
}

static void waitForWorkers(SweepState& state, const SweepPlan& plan, TableOutput& table)
{
    auto start = std::chrono::steady_clock::now();
    std::int64_t turnsAtMost = static_cast<std::int64_t>(state.runs.size()) * plan.turns;
    std::unique_lock<std::mutex> guard(state.lock);
    while (state.workersLeft > 0) {
        state.changed.wait_for(guard, std::chrono::milliseconds(250));
        writeDoneTableBlocks(table, state, guard);
        if (state.control.progress) {
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.control.progress(SweepProgress{state.runsDone, static_cast<int>(state.runs.size()),
                                                 state.control.turnsDone.load(), turnsAtMost, seconds, false});
        }
    }
    if (state.control.progress)
        state.control.progress(SweepProgress{state.runsDone, static_cast<int>(state.runs.size()),
                                             state.control.turnsDone.load(), turnsAtMost, 0, true});
}

static void openTable(TableOutput& table, const std::string& varyFields)
{
    table.file = createPending(table.pending, "table.csv");
    table.good = table.file != nullptr && std::fprintf(table.file, "%s\n", tableHeader(varyFields).c_str()) > 0;
}

// Writes the rest of the table and gives it its name only when the summary
// was written too.
static bool finishTable(TableOutput& table, std::vector<SweepRun>& runs, bool summaryWritten)
{
    if (table.hand != nullptr) {
        writeTableBlocks(table, runs, table.nextRun, runs.size());
        return true;
    }
    if (table.file == nullptr) {
        for (SweepRun& run : runs)
            discardPending(run.tablePart);
        return false;
    }
    writeTableBlocks(table, runs, table.nextRun, runs.size());
    bool good = !std::ferror(table.file) && table.good;
    good = std::fclose(table.file) == 0 && good;
    table.file = nullptr;
    if (!good || !summaryWritten) {
        discardPending(table.pending);
        return false;
    }
    return commitPending(table.pending);
}

// What every run of the command shares: where it writes, how long and what.
static SweepRun commandRun(const SweepPlan& plan, std::size_t file, const std::string& stem)
{
    SweepRun run;
    run.file = file;
    RunRequest& request = run.request;
    request.outDir = plan.outDir;
    request.writesFiles = plan.writesFiles;
    request.outputStem = stem;
    request.turns = plan.turns;
    request.every = plan.every;
    request.pngEvery = plan.pngEvery;
    request.plot = plan.plot;
    request.lineage = plan.lineage;
    request.checkpointEvery = plan.checkpointEvery;
    return run;
}

// Runs are indexed file by file, point by point, seed by seed; a shard takes
// those of its index.
static std::vector<SweepRun> planRuns(const SweepPlan& plan, const std::vector<std::string>& stems,
                                      const std::vector<std::array<std::int16_t, SETTING_SLOTS>>& tables)
{
    int seedCount = plan.seedsGiven ? plan.lastSeed - plan.firstSeed + 1 : 1;
    std::size_t points = gridPointCount(plan.vary);
    std::vector<SweepRun> runs;
    std::size_t index = 0;
    for (std::size_t file = 0; file < plan.files.size(); ++file)
        for (std::size_t point = 0; point < points; ++point) {
            std::vector<std::int16_t> values = gridPoint(plan.vary, point);
            for (int seedIndex = 0; seedIndex < seedCount; ++seedIndex, ++index) {
                if (index % static_cast<std::size_t>(plan.shardCount) != static_cast<std::size_t>(plan.shardIndex))
                    continue;
                std::int16_t seed = plan.seedsGiven ? static_cast<std::int16_t>(plan.firstSeed + seedIndex)
                                                    : tables[file][SLOT_SEED];
                std::string stem = stems[file] + pointNamePart(plan.vary, values);
                // a point's run always names its seed, so that its name says what it ran
                if (seedCount > 1 || !plan.vary.empty())
                    stem += "-s" + std::to_string(seed);
                SweepRun run = commandRun(plan, file, stem);
                run.point = point;
                run.group = file * points + point;
                RunRequest& request = run.request;
                request.settingsPath = plan.files[file];
                request.settingsGiven = true;
                request.settings = tables[file];
                applyPoint(plan.vary, values, request.settings);
                request.pointFields = pointFields(values);
                request.replaceSeed = plan.seedsGiven;
                request.seed = seed;
                runs.push_back(std::move(run));
            }
        }
    return runs;
}

// The most runs a grid may make: each of them is planned, a few hundred
// bytes, before any starts.
constexpr std::size_t MOST_GRID_RUNS = 1000000;

// Every point's values within their keys' ranges for every file, unless
// forceRange says they are meant.
static std::string checkGrid(const SweepPlan& plan, const std::vector<std::array<std::int16_t, SETTING_SLOTS>>& tables)
{
    std::string error = checkVaryKeys(plan.vary);
    std::size_t seeds = plan.seedsGiven ? static_cast<std::size_t>(plan.lastSeed - plan.firstSeed + 1) : 1;
    std::size_t points = 1;
    std::size_t runs = tables.size() * seeds;
    for (const VaryAxis& axis : plan.vary) {
        points *= axis.values.size();
        runs *= axis.values.size();
        if (error.empty() && runs > MOST_GRID_RUNS)
            error = "--vary makes a grid of more than " + std::to_string(MOST_GRID_RUNS)
                    + " runs with these files and seeds; give fewer values or seeds";
    }
    if (!error.empty() || plan.forceRange)
        return error;
    for (std::size_t file = 0; file < tables.size(); ++file)
        for (std::size_t point = 0; point < points; ++point) {
            std::vector<std::int16_t> values = gridPoint(plan.vary, point);
            std::array<std::int16_t, SETTING_SLOTS> settings = tables[file];
            applyPoint(plan.vary, values, settings);
            error = checkPointRange(plan.vary, values, settings, plan.files[file]);
            if (!error.empty())
                return error;
        }
    return "";
}

static std::vector<SweepRun> planResumes(const SweepPlan& plan, const std::vector<std::string>& stems,
                                         std::vector<std::shared_ptr<const RunRecord>>& decoded)
{
    std::vector<SweepRun> runs;
    for (std::size_t index = 0; index < plan.states.size(); ++index) {
        SweepRun run = commandRun(plan, index, stems[index]);
        RunRequest& request = run.request;
        request.statePath = plan.states[index];
        request.decodedState = std::move(decoded[index]);
        request.turnsAfterState = true;
        request.changes = plan.changes;
        request.chartHistory = plan.history;
        runs.push_back(std::move(run));
    }
    return runs;
}

// Every state is read before anything is written, so that one bad state
// refuses the whole command; each gives its run's name, and is kept decoded
// for its run.
static std::string readStates(const std::vector<std::string>& paths, std::vector<std::string>& stems,
                              std::vector<std::shared_ptr<const RunRecord>>& decoded)
{
    std::set<std::string> seen;
    for (const std::string& path : paths) {
        auto run = std::make_shared<RunRecord>();
        std::string error = readRunStateFile(path, *run->world, run->record, &run->lineage);
        if (!error.empty())
            return error;
        if (!seen.insert(run->record.run).second)
            return "two states are of the run " + shown(run->record.run) + "; their outputs would collide";
        stems.push_back(run->record.run);
        decoded.push_back(std::move(run));
    }
    return "";
}

// Each settings file read once, in order; the warnings of every file that is
// taken are said before the first refusal, as they were when each file was
// read for its warnings alone.
static std::string readSettingsFiles(const SweepPlan& plan, std::vector<std::array<std::int16_t, SETTING_SLOTS>>& tables,
                                     const SweepControl& control)
{
    if (!plan.tables.empty()) {
        tables = plan.tables;
        return "";
    }
    std::string firstError;
    tables.resize(plan.files.size());
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        std::vector<std::string> warnings;
        std::string error = loadSettingsFile(plan.files[i], tables[i].data(), &warnings);
        if (firstError.empty())
            firstError = error;
        if (error.empty() && control.warning)
            for (const std::string& line : warnings)
                control.warning(line);
    }
    return firstError;
}

// A resume with --lineage goes on with each state's tree, in its mode; a
// state without one (of the first version) starts a tree with its bugs as
// founders, and says so.
static std::string checkStateLineages(const SweepPlan& plan, const std::vector<std::shared_ptr<const RunRecord>>& decoded,
                                      const SweepControl& control)
{
    if (plan.lineage == LineageMode::none)
        return "";
    for (std::size_t index = 0; index < decoded.size(); ++index) {
        const RunRecord& run = *decoded[index];
        std::string problem = stateLineageProblem(run.lineage.get(), plan.lineage);
        if (!problem.empty())
            return shown(plan.states[index]) + ": " + problem;
        if (run.lineage == nullptr && control.warning)
            control.warning(shown(plan.states[index]) + ": the state carries no lineage; its "
                            + std::to_string(run.world->population) + " bugs become founders at generation "
                            + std::to_string(run.world->generation));
    }
    return "";
}

// A run whose CSV stands in the folder with every other file it writes is
// kept as it is; the reason it is not, when it is not.
static std::string keepFinishedRun(const SweepPlan& plan, SweepRun& run, const HeldRunFiles& held,
                                   const RunShape& shape)
{
    const RunRequest& request = run.request;
    std::string path = plan.outDir + "/" + request.outputStem + ".csv";
    std::string csv;
    SummaryEntry entry;
    if (!readWholeFile(path, csv)
        || !summaryEntryFromCsv(run.result.file, run.result.seed, csv, entry, request.pointFields))
        return shown(path) + ": not the CSV of a finished run";
    // the generations come after the file, a grid point's values and the seed
    std::vector<std::string> figures = summaryFigures(entry);
    std::int32_t end = -1;
    std::string generation = figures.empty() ? "" : figures[0];
    std::from_chars_result read = std::from_chars(generation.data(), generation.data() + generation.size(), end);
    if (read.ec != std::errc{} || read.ptr != generation.data() + generation.size() || end < 0 || end > plan.turns)
        return shown(path) + ": not the CSV of a finished run";
    std::string missing = missingOfEnded(held, shape, request.outputStem, end);
    if (!missing.empty())
        return shown(plan.outDir + "/" + missing) + " is missing";
    run.kept = true;
    run.done = true;
    run.keptEntry = entry;
    run.keptEntry.pointIndex = run.point;
    run.result.end = RunEnd::finished;
    run.tableBlock = tableBlock(run.result.file, run.result.seed, csv, request.pointFields);
    return "";
}

// The run goes on from its newest state that is whole, is its own and comes
// after every file the run wrote before it; the reason the newest state it
// holds is not that one, when it is not.
static std::string chooseState(const SweepPlan& plan, SweepRun& run, const HeldRunFiles& held, const RunShape& shape)
{
    RunRequest& request = run.request;
    std::string reason;
    for (auto generation = held.states.rbegin(); generation != held.states.rend(); ++generation) {
        // a state past this command's turns is none of its runs'
        if (*generation > plan.turns)
            continue;
        std::string missing = missingBeforeState(held, shape, request.outputStem, *generation);
        std::string path = plan.outDir + "/" + stateFileName(request.outputStem, *generation);
        std::string error;
        auto decoded = std::make_shared<RunRecord>();
        if (!missing.empty()) {
            error = shown(plan.outDir + "/" + missing) + " is missing";
        } else {
            const WorldState& state = decoded->record;
            error = readStateFile(path, *decoded->world, decoded->record, &decoded->lineage);
            if (error.empty()
                && (state.run != request.outputStem || state.file != request.settingsPath || !state.changes.empty()
                    || decoded->world->generation != *generation || state.settings[SLOT_SEED] != run.result.seed))
                error = shown(path) + ": the state of another run";
        }
        if (error.empty()) {
            request.statePath = path;
            request.decodedState = std::move(decoded);
            request.stateHistory = true;
            return reason;
        }
        if (reason.empty())
            reason = error;
    }
    return reason;
}

// --continue: a run with every file in the folder finished, one with states
// goes on from the newest good one, and the rest start afresh. Each run that
// does not go on as its files first suggest gets a note, "<run>: why; what
// instead".
static void planContinue(const SweepPlan& plan, std::vector<SweepRun>& runs, const std::vector<std::int16_t>& fileSeeds,
                         std::vector<std::string>& notes)
{
    std::set<std::string> names = folderNames(plan.outDir);
    for (SweepRun& run : runs) {
        RunRequest& request = run.request;
        run.result.file = request.settingsPath;
        run.result.seed = request.replaceSeed ? request.seed : fileSeeds[run.file];
        RunShape shape{request.pngEvery, request.checkpointEvery, request.plot,
                       request.lineage != LineageMode::none};
        HeldRunFiles held = heldRunFiles(names, request.outputStem);
        std::string reason;
        if (held.csv) {
            reason = keepFinishedRun(plan, run, held, shape);
            if (run.kept)
                continue;
        }
        std::string stateReason = chooseState(plan, run, held, shape);
        if (reason.empty())
            reason = stateReason;
        if (reason.empty())
            continue;
        std::string then = request.statePath.empty() ? "it starts afresh" : "it goes on from " + shown(request.statePath);
        notes.push_back(request.outputStem + ": " + reason + "; " + then);
    }
}

FolderRecord sweepRecord(const SweepPlan& plan)
{
    FolderRecord record;
    record.command = plan.states.empty() ? "run" : "resume";
    record.files = plan.states.empty() ? plan.files : plan.states;
    record.checkpointEvery = plan.checkpointEvery;
    record.changes = plan.changeTexts;
    for (const VaryAxis& axis : plan.vary)
        record.vary.push_back(varyText(axis));
    record.seedsGiven = plan.seedsGiven;
    record.firstSeed = plan.firstSeed;
    record.lastSeed = plan.lastSeed;
    record.turns = plan.turns;
    record.every = plan.every;
    record.pngEvery = plan.pngEvery;
    record.plot = plan.plot;
    record.history = plan.history;
    if (plan.lineage != LineageMode::none)
        record.lineage = plan.lineage == LineageMode::all ? "all" : "extant";
    record.shardIndex = plan.shardIndex;
    record.shardCount = plan.shardCount;
    return record;
}

// What a command runs, read and checked before anything is written: every
// settings file or state, the grid's values, and the runs they make.
struct PlannedRuns {
    std::vector<std::string> stems;
    std::vector<std::int16_t> fileSeeds;
    std::vector<SweepRun> runs;
};

static std::string planSweep(const SweepPlan& plan, const SweepControl& control, PlannedRuns& planned)
{
    std::vector<std::array<std::int16_t, SETTING_SLOTS>> tables;
    std::vector<std::shared_ptr<const RunRecord>> decoded;
    std::string error;
    if (plan.states.empty()) {
        std::string readError = readSettingsFiles(plan, tables, control);
        error = outputStems(plan.files, planned.stems);
        if (error.empty())
            error = readError;
        if (error.empty())
            error = checkGrid(plan, tables);
        for (const auto& table : tables)
            planned.fileSeeds.push_back(table[SLOT_SEED]);
    } else {
        error = readStates(plan.states, planned.stems, decoded);
        if (error.empty())
            error = checkStateLineages(plan, decoded, control);
    }
    if (error.empty())
        planned.runs = plan.states.empty() ? planRuns(plan, planned.stems, tables)
                                           : planResumes(plan, planned.stems, decoded);
    return error;
}

std::string planText(const SweepPlan& plan, std::string& text, SweepControl& control)
{
    PlannedRuns planned;
    std::string error = planSweep(plan, control, planned);
    if (!error.empty())
        return error;
    for (const SweepRun& run : planned.runs)
        text += run.request.outputStem + "\n";
    text += std::to_string(planned.runs.size()) + (planned.runs.size() == 1 ? " run\n" : " runs\n");
    return "";
}

// A chart per file and point of its finished runs over time, read back from
// their CSVs one point at a time.
static bool writeEnsembleCharts(const SweepPlan& plan, const std::vector<std::string>& stems,
                                const std::vector<SweepRun>& runs)
{
    std::size_t start = 0;
    while (start < runs.size()) {
        std::size_t end = start;
        while (end < runs.size() && runs[end].group == runs[start].group)
            ++end;
        std::vector<std::string> csvs;
        for (std::size_t i = start; i < end; ++i) {
            std::string csv;
            if (runs[i].result.end == RunEnd::finished
                && readWholeFile(plan.outDir + "/" + runs[i].request.outputStem + ".csv", csv))
                csvs.push_back(std::move(csv));
        }
        const SweepRun& first = runs[start];
        std::vector<std::int16_t> values = gridPoint(plan.vary, first.point);
        std::string name = ensembleChartName(stems[first.file], plan.vary, values);
        std::string title = stems[first.file] + " at " + pointNamePart(plan.vary, values).substr(1) + ": mean of "
                            + std::to_string(csvs.size()) + " seeds and its 95 % interval";
        if (!csvs.empty() && !writeWholeFile(plan.outDir, name, ensembleChartSvg(title, csvs)))
            return false;
        start = end;
    }
    return true;
}

int runSweep(const SweepPlan& plan, SweepControl& control)
{
    auto printError = [&control](const std::string& text) {
        if (control.report)
            control.report(text);
    };
    PlannedRuns planned;
    std::string error = planSweep(plan, control, planned);
    const std::vector<std::int16_t>& fileSeeds = planned.fileSeeds;
    SweepState state{control};
    state.runs = std::move(planned.runs);
    for (SweepRun& run : state.runs)
        run.request.control = &control;
    std::vector<std::string> notes;
    if (error.empty() && plan.continueRun)
        planContinue(plan, state.runs, fileSeeds, notes);
    OutputFolder folder;
    if (error.empty() && plan.writesFiles)
        error = claimOutputFolder(plan.outDir, sweepRecord(plan), plan.force, folder);
    if (!error.empty()) {
        printError(error);
        return EXIT_USAGE;
    }
    if (plan.writesFiles && (plan.continueRun || plan.force))
        removeLeftTemporaries(plan.outDir);
    for (const std::string& note : notes)
        printError(note);

    for (std::size_t index = 0; index < state.runs.size(); ++index) {
        if (state.runs[index].kept)
            ++state.runsDone;
        else
            addRun(state.queue, state.runs[index].group, index);
    }
    TableOutput& table = state.table;
    table.pending.dir = plan.outDir;
    const std::string varyFields = varyHeaderFields(plan.vary);
    if (plan.writesFiles)
        openTable(table, varyFields);
    else
        table.hand = &control.tableRows;
    {
        // the runs kept from an earlier command go first, so that the first
        // run to start may write into the table itself
        std::unique_lock<std::mutex> guard(state.lock);
        writeDoneTableBlocks(table, state, guard);
    }
    std::size_t toRun = state.runs.size() - static_cast<std::size_t>(state.runsDone);
    int workers = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(plan.jobs, 1)), toRun));
    for (SweepRun& run : state.runs)
        run.request.rowBlockBytes = rowBlockBytes(workers);
    state.workersLeft = workers;
    state.threads.resize(static_cast<std::size_t>(workers));
    if (workers > 0)
        state.threads[0] = std::thread(work, std::ref(state), std::cref(plan), 0);
    waitForWorkers(state, plan, table);
    // every worker has started its children before it counted itself out
    for (std::thread& thread : state.threads)
        thread.join();

    std::vector<SummaryEntry> entries;
    for (const SweepRun& run : state.runs)
        if (run.kept) {
            entries.push_back(run.keptEntry);
        } else if (run.result.end == RunEnd::finished) {
            entries.push_back(summaryEntry(run.result.file, run.result, run.request.pointFields));
            entries.back().pointIndex = run.point;
        }
    bool written = finishTable(table, state.runs,
                               !plan.writesFiles || writeSummaryFile(plan.outDir, entries, varyFields));
    if (written && plan.writesFiles && plan.plot && state.runs.size() > 1)
        written = writeWholeFile(plan.outDir, "summary.svg", summaryChartSvg(entries));
    if (written && plan.writesFiles && !plan.vary.empty())
        written = writeGridFiles(plan.outDir, plan.vary, entries, plan.plot, plan.outcome);
    if (written && plan.writesFiles && !plan.vary.empty() && plan.plot)
        written = writeEnsembleCharts(plan, planned.stems, state.runs);
    releaseOutputFolder(folder);
    if (!state.firstError.empty()) {
        printError(state.firstError);
        return EXIT_USAGE;
    }
    if (!written) {
        printError("cannot write the summary in " + shown(plan.outDir));
        return EXIT_USAGE;
    }
    if (stoppedFromOutside(control)) {
        printError("stopped: " + std::to_string(entries.size()) + " of " + std::to_string(state.runs.size())
                   + " runs finished");
        return EXIT_STOPPED;
    }
    return EXIT_OK;
}
