// The crowded world's turn with and without its lineage tracked, in the
// steady state a long run lives in: the world and the tree are warmed up
// before the clock starts, and every way times the same turns of the same run,
// so that the figures differ only by what tracking costs a turn.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench_world.h"
#include "world/lineage.h"
#include "world/run.h"
#include "world/world.h"

namespace {

// By then the extant tree has about the size it keeps for the rest of a run
// (it grows by some tens of organisms a turn from there), and the store has
// been full for most of the turns.
constexpr int WARM_TURNS = 2000;
constexpr int TIMED_TURNS = 2000;

enum class Tracking { none, extant, all };

void benchTrackedTurn(benchmark::State& state, Tracking tracking)
{
    auto world = std::make_unique<World>();
    auto tracker = std::make_unique<LineageTracker>();
    startRun(*world, "bench/crowded.gnt", 0);
    LineageTracker* lineage = tracking == Tracking::none ? nullptr : tracker.get();
    if (lineage != nullptr)
        startLineage(*lineage, *world, tracking == Tracking::all);
    for (int turn = 0; turn < WARM_TURNS; ++turn)
        runTurn(*world, lineage);
    std::int64_t bugTurns = 0;
    for (auto _ : state) {
        bugTurns += world->population;
        runTurn(*world, lineage);
    }
    if (world->population == 0)
        state.SkipWithError("the crowded world died out");
    state.counters["bugTurns/s"] = benchmark::Counter(static_cast<double>(bugTurns), benchmark::Counter::kIsRate);
    state.counters["turns/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["organisms"] = static_cast<double>(keptCount(*tracker));
}

} // namespace

void registerLineageBenchmarks()
{
    const struct {
        const char* name;
        Tracking tracking;
    } ways[] = {
        {"turn/crowded-lineage-none", Tracking::none},
        {"turn/crowded-lineage-extant", Tracking::extant},
        {"turn/crowded-lineage-all", Tracking::all},
    };
    for (const auto& way : ways) {
        const Tracking tracking = way.tracking;
        benchmark::RegisterBenchmark(way.name, [=](benchmark::State& state) { benchTrackedTurn(state, tracking); })
            ->Iterations(TIMED_TURNS);
    }
}
