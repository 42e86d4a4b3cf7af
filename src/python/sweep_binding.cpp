#include "python/sweep_binding.h"

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <pybind11/pybind11.h>

#include "lab/experiment.h"
#include "lab/stop_signal.h"
#include "lab/sweep.h"
#include "python/errors.h"
#include "python/settings_argument.h"

namespace py = pybind11;

namespace {

// A single path counts as a list of one, so that a file name is never taken
// letter by letter.
std::vector<std::string> settingsPaths(const py::object& files)
{
    const char* wanted = "files wants settings file paths";
    if (py::isinstance<py::str>(files) || py::hasattr(files, "__fspath__"))
        return {pathArgument(files, wanted)};
    std::vector<std::string> paths;
    for (py::handle file : files)
        paths.push_back(pathArgument(py::reinterpret_borrow<py::object>(file), wanted));
    if (paths.empty())
        raiseValueError("no settings files to run");
    return paths;
}

// None: every file's own seed; a number; or consecutive numbers, as the
// lab's A-B.
void takeSeeds(const py::object& seeds, SweepPlan& plan)
{
    if (seeds.is_none())
        return;
    const char* wanted = "seeds wants consecutive numbers A..B with 0 <= A <= B <= 32767, such as range(1, 33)";
    std::vector<std::int64_t> numbers;
    if (py::isinstance<py::int_>(seeds))
        numbers.push_back(numberArgument(seeds, 0, 32767, wanted));
    else
        for (py::handle seed : seeds)
            numbers.push_back(numberArgument(seed, 0, 32767, wanted));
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
int runSweepInterruptibly(const SweepPlan& plan)
{
    clearStop();
    std::packaged_task<int()> task([&plan] { return runSweep(plan); });
    std::future<int> status = task.get_future();
    std::thread sweeper(std::move(task));
    bool interrupted = false;
    {
        py::gil_scoped_release unlocked;
        while (status.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            py::gil_scoped_acquire locked;
            if (!interrupted && PyErr_CheckSignals() != 0) {
                interrupted = true;
                requestStop();
            }
        }
        sweeper.join();
    }
    if (interrupted)
        throw py::error_already_set();
    return status.get();
}

py::object sweep(const py::object& files, const py::object& seeds, std::int64_t turns, std::int64_t every,
                 const py::object& jobs)
{
    // a missing pandas fails at once, not after a long sweep
    py::module_ pandas = py::module_::import("pandas");
    SweepPlan plan;
    plan.files = settingsPaths(files);
    takeSeeds(seeds, plan);
    if (turns < 0 || turns > INT32_MAX)
        raiseValueError("turns wants a number from 0 to 2147483647");
    if (every < 1 || every > INT32_MAX)
        raiseValueError("every wants a number from 1 to 2147483647");
    plan.turns = static_cast<std::int32_t>(turns);
    plan.every = static_cast<std::int32_t>(every);
    plan.jobs = static_cast<int>(std::min(std::max(1u, std::thread::hardware_concurrency()), 1024u));
    if (!jobs.is_none())
        plan.jobs = static_cast<int>(numberArgument(jobs, 1, 1024, "jobs wants a number from 1 to 1024, or None for every core"));
    std::vector<std::string> stems;
    std::string error = outputStems(plan.files, stems);
    if (!error.empty())
        raiseValueError(error);
    for (const std::string& path : plan.files) {
        std::int16_t settings[SETTING_SLOTS];
        std::vector<std::string> warnings;
        error = loadSettingsFile(path, settings, &warnings);
        if (!error.empty())
            raiseFileError(error, path);
        warnSettings(warnings);
    }

    // the lab writes its files into a folder of its own, and table.csv is
    // read back from there: the frame is that file, to the digit
    py::module_ tempfile = py::module_::import("tempfile");
    py::module_ shutil = py::module_::import("shutil");
    std::string folder = py::str(tempfile.attr("mkdtemp")(py::arg("prefix") = "genota-sweep-"));
    plan.outDir = folder;
    try {
        int status = runSweepInterruptibly(plan);
        if (status != EXIT_OK)
            raiseOsError(0, "the sweep could not write its files in " + folder, folder);
        py::object table = pandas.attr("read_csv")(folder + "/table.csv");
        shutil.attr("rmtree")(folder, py::arg("ignore_errors") = true);
        return table;
    } catch (...) {
        shutil.attr("rmtree")(folder, py::arg("ignore_errors") = true);
        throw;
    }
}

} // namespace

void bindSweep(py::module_& module)
{
    module.def("sweep", &sweep, py::arg("files"), py::arg("seeds"), py::arg("turns"),
               py::arg("every") = 1, py::arg("jobs") = py::none(),
               R"(Runs every settings file with every seed on the lab's worker pool.

files: settings file paths (a single path is a list of one).
seeds: None for each file's own seed, a number, or consecutive numbers such
    as range(1, 33).
turns: turns per run at most; a run ends early when every bug has died.
every: one row every that many turns (and the last turn's row).
jobs: worlds run at once; None for one per core.

Returns a pandas.DataFrame with the columns and rows of the lab's table.csv:
file, seed, generation, population, gene0..gene5, size, bacteria, one row per
recorded turn of every run, in file and seed order. Means are NaN where no bug
lives. The same files and seeds give the same frame whatever jobs is.

Raises ValueError for bad arguments or settings (the lab's message) and
OSError for a settings file that cannot be read.)");
}
