// genota-lab as a user runs it: one file end to end, one turn of a full
// population beside the program's --help (what starting and writing the files
// cost), and sweeps of equal runs on 1, 2, 4, 8 and all cores.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_world.h"

namespace {

constexpr int EXAMPLE_TURNS = 20000;
// As long as the examples' runs: in runs of a tenth of a second, what a run
// costs besides its turns (starting its worker, writing its files, sharing a
// core until the system spreads the new threads out) weighs too much.
constexpr int SWEEP_TURNS = 20000;
constexpr int SWEEP_RUNS_PER_JOB = 2;
const char* const SWEEP_FILE = "bench/settings/bugs1000-size3.gnt";

std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

struct OutputFolder {
    std::filesystem::path path;
    OutputFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "genota-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path = pattern;
    }
    ~OutputFolder() { std::filesystem::remove_all(path); }
};

// Runs genota-lab in the repository root; false when it fails.
bool runLab(const std::string& arguments, const OutputFolder& out)
{
    std::string command = "cd " + quoted(REPOSITORY_DIR) + " && " + quoted(LAB_PROGRAM) + " run " + arguments
        + " --out " + quoted(out.path.string()) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The seconds of every run that summary.csv lists, its last column, summed.
double runSecondsOfSummary(const std::filesystem::path& summary)
{
    std::ifstream in(summary);
    std::string line;
    std::getline(in, line);
    double total = 0;
    while (std::getline(in, line))
        total += std::atof(line.c_str() + line.rfind(',') + 1);
    return total;
}

// Bugs handled by the turns of a run: the populations of every row but the last.
std::int64_t bugTurnsOfCsv(const std::filesystem::path& csv)
{
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);
    std::int64_t total = 0;
    std::int64_t previous = 0;
    bool first = true;
    while (std::getline(in, line)) {
        std::size_t comma = line.find(',');
        if (!first)
            total += previous;
        previous = std::atoll(line.c_str() + comma + 1);
        first = false;
    }
    return total;
}

void benchExample(benchmark::State& state, const std::string& stem)
{
    std::int64_t bugTurns = 0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        OutputFolder out;
        if (!runLab("examples/" + stem + ".gnt --jobs 1 --turns " + std::to_string(EXAMPLE_TURNS), out)) {
            state.SkipWithError("genota-lab failed");
            return;
        }
        state.PauseTiming();
        bugTurns += bugTurnsOfCsv(out.path / (stem + ".csv"));
        ++runs;
        state.ResumeTiming();
    }
    state.counters["bugTurns/s"] = benchmark::Counter(static_cast<double>(bugTurns), benchmark::Counter::kIsRate);
    state.counters["turns/s"] =
        benchmark::Counter(static_cast<double>(runs * EXAMPLE_TURNS), benchmark::Counter::kIsRate);
}

void benchOneTurn(benchmark::State& state)
{
    for (auto _ : state) {
        OutputFolder out;
        if (!runLab("bench/settings/bugs15998-size3.gnt --jobs 1 --turns 1", out)) {
            state.SkipWithError("genota-lab failed");
            return;
        }
    }
}

void benchHelp(benchmark::State& state)
{
    std::string command = quoted(LAB_PROGRAM) + " --help >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("genota-lab --help failed");
            return;
        }
}

void benchSweep(benchmark::State& state, int jobs)
{
    int runs = jobs * SWEEP_RUNS_PER_JOB;
    std::string arguments = quoted(SWEEP_FILE) + " --seeds 1-" + std::to_string(runs) + " --jobs " + std::to_string(jobs)
        + " --turns " + std::to_string(SWEEP_TURNS);
    std::int64_t sweeps = 0;
    double runSeconds = 0;
    for (auto _ : state) {
        OutputFolder out;
        if (!runLab(arguments, out)) {
            state.SkipWithError("genota-lab failed");
            return;
        }
        state.PauseTiming();
        runSeconds += runSecondsOfSummary(out.path / "summary.csv");
        state.ResumeTiming();
        ++sweeps;
    }
    // every run of the file handles 1000 bugs in every turn
    double turns = static_cast<double>(sweeps) * runs * SWEEP_TURNS;
    state.counters["bugTurns/s"] = benchmark::Counter(turns * 1000, benchmark::Counter::kIsRate);
    state.counters["turns/s"] = benchmark::Counter(turns, benchmark::Counter::kIsRate);
    // what one run took by its own clock: against the one-job sweep's, the
    // share of a core each run had, whatever the sweep's own overheads
    state.counters["runSeconds"] = runSeconds / (static_cast<double>(sweeps) * runs);
    // each job does the same work, so bench/run reports J times the one-job
    // sweep's time over this one's as the speed-up
}

} // namespace

void registerLabBenchmarks()
{
    for (const char* stem : {"default", "garden"})
        benchmark::RegisterBenchmark((std::string("genota-lab-run/") + stem).c_str(),
                                     [=](benchmark::State& state) { benchExample(state, stem); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    benchmark::RegisterBenchmark("genota-lab-run/bugs15998-size3-turns1", benchOneTurn)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(10);
    benchmark::RegisterBenchmark("genota-lab/help", benchHelp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
    int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<int> jobCounts;
    for (int jobs : {1, 2, 4, 8})
        if (jobs < cores)
            jobCounts.push_back(jobs);
    jobCounts.push_back(cores);
    for (int jobs : jobCounts) {
        benchmark::RegisterBenchmark(("sweep/jobs" + std::to_string(jobs)).c_str(),
                                     [=](benchmark::State& state) { benchSweep(state, jobs); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(2);
    }
}
