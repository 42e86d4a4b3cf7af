// One refresh of the terminal's field picture on a run of the default
// settings, at two terminal sizes: the time the turn loop gives up to it and
// the bytes it sends. Turns run between refreshes, as in genota9, untimed.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_world.h"
#include "platform/terminal/terminal_picture.h"
#include "world/run.h"
#include "world/world.h"

namespace {

// About what a run of the default settings does between two refreshes.
constexpr int TURNS_BETWEEN_REFRESHES = 20000;

void terminalPicture(benchmark::State& state)
{
    static TerminalPicture shown; // a quarter of a megabyte: not on the stack
    const char* const environment[] = {"TERM=xterm-256color", "COLORTERM=truecolor", nullptr};
    startTerminalPicture(shown, environment);
    sizeTerminalPicture(shown, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0, 0);
    auto world = std::make_unique<World>();
    startRun(*world, "examples/default.gnt", 0);
    updateTerminalPicture(shown, world->surface);
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int turn = 0; turn < TURNS_BETWEEN_REFRESHES; ++turn) {
            if (world->population == 0)
                startRun(*world, "examples/default.gnt", 0);
            runTurn(*world);
        }
        state.ResumeTiming();
        bytes += static_cast<double>(updateTerminalPicture(shown, world->surface).size());
    }
    state.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
    stopTerminalPicture(shown);
}

BENCHMARK(terminalPicture)->Args({80, 24})->Args({200, 60})->Unit(benchmark::kMillisecond);

} // namespace
