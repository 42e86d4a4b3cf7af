#include "python/sweep_binding.h"

#include <array>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <pybind11/pybind11.h>

#include "config/prompts.h"
#include "config/settings.h"
#include "lab/point_statistics.h"
#include "lab/summary_table.h"
#include "lab/sweep.h"
#include "python/errors.h"
#include "python/settings_argument.h"

namespace py = pybind11;

namespace {

// What a sweep runs: each item's settings table under its name, a path as
// given, and bytes or dicts "python", or "python-1", "python-2"... when there
// are several, as a World of them names its run.
struct SweepSettings {
    std::vector<std::string> names;
    std::vector<std::array<std::int16_t, SETTING_SLOTS>> tables;
};

bool isOneSettings(const py::handle& settings)
{
    return py::isinstance<py::str>(settings) || py::isinstance<py::bytes>(settings)
           || py::isinstance<py::dict>(settings) || py::hasattr(settings, "__fspath__");
}

// One item alone counts as a list of one, so that a file name is never taken
// letter by letter, nor a dict key by key. Every item is read here, once, so
// that bad settings are refused before anything runs.
SweepSettings sweepSettings(const py::object& files)
{
    std::vector<py::object> items;
    if (isOneSettings(files))
        items.push_back(files);
    else
        for (py::handle item : files)
            items.push_back(py::reinterpret_borrow<py::object>(item));
    if (items.empty())
        raiseValueError("no settings files to run");
    SweepSettings settings;
    std::size_t unnamed = 0;
    for (const py::object& item : items)
        unnamed += py::isinstance<py::bytes>(item) || py::isinstance<py::dict>(item) ? 1 : 0;
    std::size_t named = 0;
    for (const py::object& item : items) {
        if (!isOneSettings(item))
            throw py::type_error(
                "files wants settings file paths, the bytes of settings files or dicts of keys and values");
        std::array<std::int16_t, SETTING_SLOTS> table{};
        SettingsOrigin origin = settingsTableFrom(item, table.data());
        if (!origin.file.empty())
            settings.names.push_back(origin.file);
        else
            settings.names.push_back(unnamed == 1 ? origin.run : origin.run + "-" + std::to_string(++named));
        settings.tables.push_back(table);
    }
    return settings;
}

// None: every file's own seed; a number; or consecutive numbers, as the
// lab's A-B.
void takeSeeds(const py::object& seeds, SweepPlan& plan)
{
    if (seeds.is_none())
        return;
    // the seeds the dialogue takes
    PromptBounds bounds = promptBounds(SLOT_SEED, SETTING_DEFAULTS[SLOT_MAXENERGY]);
    std::string wanted = "seeds wants consecutive numbers A..B with " + std::to_string(bounds.lowest)
                         + " <= A <= B <= " + std::to_string(bounds.highest) + ", such as range(1, 33)";
    std::vector<std::int64_t> numbers;
    if (py::isinstance<py::int_>(seeds))
        numbers.push_back(numberArgument(seeds, bounds.lowest, bounds.highest, wanted));
    else
        for (py::handle seed : seeds)
            numbers.push_back(numberArgument(seed, bounds.lowest, bounds.highest, wanted));
    bool consecutive = !numbers.empty();
    for (std::size_t i = 1; consecutive && i < numbers.size(); ++i)
        consecutive = numbers[i] == numbers[i - 1] + 1;
    if (!consecutive)
        raiseValueError(wanted);
    plan.seedsGiven = true;
    plan.firstSeed = static_cast<int>(numbers.front());
    plan.lastSeed = static_cast<int>(numbers.back());
}

// The sweep runs on a thread of its own while this one waits without the
// interpreter lock, looking now and then for Ctrl-C: a stopped sweep ends its
// runs at their next turn, as the lab's does.
int runSweepInterruptibly(const SweepPlan& plan, std::string& firstLine, std::string& table)
{
    SweepControl control;
    control.tableRows = [&table](const std::string& rows) { table += rows; };
    // the sweep's thread says what went wrong here, not on the interpreter's
    // standard error; the first line becomes the exception's message
    std::mutex said;
    control.report = [&said, &firstLine](const std::string& line) {
        std::lock_guard<std::mutex> guard(said);
        if (firstLine.empty())
            firstLine = line;
    };
    std::packaged_task<int()> task([&plan, &control] { return runSweep(plan, control); });
    std::future<int> status = task.get_future();
    std::thread sweeper(std::move(task));
    bool interrupted = false;
    {
        py::gil_scoped_release unlocked;
        while (status.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            py::gil_scoped_acquire locked;
            if (!interrupted && PyErr_CheckSignals() != 0) {
                interrupted = true;
                control.stop.store(true, std::memory_order_relaxed);
            }
        }
        sweeper.join();
    }
    if (interrupted)
        throw py::error_already_set();
    return status.get();
}

// vary={"key": [values], ...}: the lab's --vary of each key in the dict's
// order, with the lab's checks and messages.
void takeVary(const py::object& vary, SweepPlan& plan)
{
    if (vary.is_none())
        return;
    if (!py::isinstance<py::dict>(vary))
        throw py::type_error("vary wants a dict of settings keys and lists of values, such as {\"bactenergy\": [10, 20]}");
    for (auto [key, values] : py::reinterpret_borrow<py::dict>(vary)) {
        if (!py::isinstance<py::str>(key))
            throw py::type_error("vary wants settings keys as str");
        std::string text = key.cast<std::string>() + "=";
        std::string wanted = "vary: " + key.cast<std::string>() + " wants a list of whole numbers from "
                             + std::to_string(SETTING_VALUE_LOWEST) + " to " + std::to_string(SETTING_VALUE_HIGHEST);
        bool first = true;
        for (py::handle value : py::iterable(values.cast<py::object>())) {
            if (!first)
                text += ',';
            text += std::to_string(numberArgument(value, SETTING_VALUE_LOWEST, SETTING_VALUE_HIGHEST, wanted));
            first = false;
        }
        plan.vary.emplace_back();
        std::string error = parseVary(text, plan.vary.back());
        if (!error.empty())
            raiseValueError(error.rfind("--", 0) == 0 ? error.substr(2) : error);
    }
}

py::object sweep(const py::object& files, const py::object& seeds, std::int64_t turns, std::int64_t every,
                 const py::object& jobs, const py::object& vary, bool forceRange)
{
    // a missing pandas fails at once, not after a long sweep
    py::module_ pandas = py::module_::import("pandas");
    SweepPlan plan;
    SweepSettings settings = sweepSettings(files);
    takeSeeds(seeds, plan);
    if (turns < 0 || turns > INT32_MAX)
        raiseValueError("turns wants a number from 0 to 2147483647");
    if (every < 1 || every > INT32_MAX)
        raiseValueError("every wants a number from 1 to 2147483647");
    plan.turns = static_cast<std::int32_t>(turns);
    plan.every = static_cast<std::int32_t>(every);
    plan.jobs = defaultJobCount();
    if (!jobs.is_none())
        plan.jobs = static_cast<int>(numberArgument(jobs, 1, 1024, "jobs wants a number from 1 to 1024, or None for every core"));
    takeVary(vary, plan);
    plan.forceRange = forceRange;
    std::vector<std::string> stems;
    std::string error = outputStems(settings.names, stems);
    if (!error.empty())
        raiseValueError(error);

    // the rows come as the lab's table.csv would hold them, and the frame is
    // read from that text, so that it is that file, to the digit
    plan.files = settings.names;
    plan.tables = std::move(settings.tables);
    plan.writesFiles = false;
    // the grid's keys and values are checked before anything runs
    SweepControl checking;
    std::string planned;
    error = planText(plan, planned, checking);
    if (!error.empty())
        raiseValueError(error.rfind("--", 0) == 0 ? error.substr(2) : error);
    std::string table = tableHeader(varyHeaderFields(plan.vary)) + "\n";
    std::string firstLine;
    int status = runSweepInterruptibly(plan, firstLine, table);
    if (status != EXIT_OK)
        raiseOsError(0, firstLine.empty() ? "the sweep did not finish" : firstLine, "");
    py::bytes bytes(table);
    std::string().swap(table);
    return pandas.attr("read_csv")(py::module_::import("io").attr("BytesIO")(bytes));
}

// The frame's text as table.csv holds it, summed up by the lab's own code.
py::object points(const py::object& table)
{
    py::module_ pandas = py::module_::import("pandas");
    if (!py::isinstance(table, pandas.attr("DataFrame")))
        throw py::type_error("points wants the pandas.DataFrame that sweep returns");
    std::string text = table.attr("to_csv")(py::arg("index") = false).cast<std::string>();
    std::string csv;
    std::string error = pointsCsvFromTable(text, csv);
    if (!error.empty())
        raiseValueError(error);
    return pandas.attr("read_csv")(py::module_::import("io").attr("StringIO")(csv));
}

} // namespace

void bindSweep(py::module_& module)
{
    module.def("points", &points, py::arg("table"),
               R"(The statistics of the lab's points.csv from a frame of sweep's rows.

table: the pandas.DataFrame that sweep returns (or table.csv read with
    pandas), a column per varied key between file and seed.

Returns a pandas.DataFrame with a row per settings file and point: file, the
varied keys, seeds, extinct (how many died out), and for population, gene0..
gene5, size and bacteria the mean over the seeds that lived (_mean), its
sample standard deviation (_sd) and its 95 % interval by Student's t (_low,
_high), NaN with too few seeds alive. Computed by the code that writes
points.csv, so the numbers are the file's.

Raises ValueError for a frame without the columns of table.csv.)");
    module.def("sweep", &sweep, py::arg("files"), py::arg("seeds"), py::arg("turns"),
               py::arg("every") = 1, py::arg("jobs") = py::none(), py::arg("vary") = py::none(),
               py::arg("force_range") = false,
               R"(Runs every settings file with every seed on the lab's worker pool.

files: settings as World takes them: file paths, the bytes of settings
    files or dicts of keys and values over the defaults (a single one is a
    list of one). Bytes and dicts are named "python" in the frame's file
    column, or "python-1", "python-2"... in their order when there are
    several.
seeds: None for each file's own seed, a number, or consecutive numbers such
    as range(1, 33).
turns: turns per run at most; a run ends early when every bug has died.
every: one row every that many turns (and the last turn's row).
jobs: worlds run at once; None for one per core.
vary: None, or a dict of settings keys and lists of their values, as the
    lab's --vary: every file runs at every point of the grid of the values
    (the first key changing slowest) with every seed. seed is varied by seeds.
force_range: run varied values outside their keys' dialogue ranges.

Returns a pandas.DataFrame with the columns and rows of the lab's table.csv:
file, seed, generation, population, gene0..gene5, size, bacteria, one row per
recorded turn of every run, in file and seed order; with vary a column per
key after file, and the runs in file, point and seed order. Means are NaN where no bug
lives. The same files and seeds give the same frame whatever jobs is.

Raises ValueError for bad arguments or settings (the lab's message),
TypeError for settings of another kind and OSError for a settings file that
cannot be read.)");
}
