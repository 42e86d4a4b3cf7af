// The straightforward copy of the rule beside the real turn, on the same
// worlds: bench/run prints how many times as fast the real turn is. Its
// figures are the ones that hold from hour to hour on a shared machine, where
// absolute times move.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "bench_world.h"
#include "config/settings.h"
#include "reference_world.h"
#include "world/run.h"
#include "world/world.h"

namespace {

// A crowded world that breeds: the store is full on most turns, most bugs are
// past both thresholds and every turn has deaths and births.
const char* const CROWDED_FILE = "bench/crowded.gnt";
constexpr int CROWDED_TURNS = 1500;

// As in the benchmarks of the turn's parts: a world is seeded again after this
// many turns.
constexpr int RESTART_TURNS = 1000;

void startReference(reference::ReferenceWorld& world, const std::string& file)
{
    std::int16_t settings[SETTING_SLOTS];
    readSettingsTable(file, settings);
    std::int16_t table[reference::KEY_COUNT];
    std::memcpy(table, settings, sizeof table);
    reference::start(world, table, 0);
}

// The two worlds behind one interface, so that both are timed by the same loop.
struct RealWorld {
    std::unique_ptr<World> world = std::make_unique<World>();
    void start(const std::string& file) { startRun(*world, file, 0); }
    void turn() { runTurn(*world); }
    int population() const { return world->population; }
};

struct PlainWorld {
    std::unique_ptr<reference::ReferenceWorld> world = std::make_unique<reference::ReferenceWorld>();
    void start(const std::string& file) { startReference(*world, file); }
    void turn() { reference::turn(*world); }
    int population() const { return world->population; }
};

void count(benchmark::State& state, std::int64_t bugTurns, std::int64_t turns)
{
    state.counters["bugTurns/s"] = benchmark::Counter(static_cast<double>(bugTurns), benchmark::Counter::kIsRate);
    state.counters["turns/s"] = benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate);
}

// Every iteration is a whole run of the crowded world from its seeding.
template <typename Runner>
void benchCrowded(benchmark::State& state)
{
    Runner runner;
    std::int64_t bugTurns = 0;
    std::int64_t turns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        runner.start(CROWDED_FILE);
        state.ResumeTiming();
        for (int n = 0; n < CROWDED_TURNS && runner.population() > 0; ++n) {
            bugTurns += runner.population();
            runner.turn();
            ++turns;
        }
    }
    count(state, bugTurns, turns);
}

// One turn an iteration, on a world that neither starves nor breeds.
template <typename Runner>
void benchTurn(benchmark::State& state, const std::string& file)
{
    Runner runner;
    runner.start(file);
    std::int64_t bugTurns = 0;
    std::int64_t turns = 0;
    int sinceStart = 0;
    for (auto _ : state) {
        if (sinceStart == RESTART_TURNS || runner.population() == 0) {
            state.PauseTiming();
            runner.start(file);
            sinceStart = 0;
            state.ResumeTiming();
        }
        bugTurns += runner.population();
        runner.turn();
        ++sinceStart;
        ++turns;
    }
    count(state, bugTurns, turns);
}

} // namespace

// Each reference benchmark is named as the real one it stands beside, behind
// "reference/"; the real turns of the fixed worlds are in the turn benchmarks.
void registerReferenceBenchmarks()
{
    const std::string crowded = "crowded/turns" + std::to_string(CROWDED_TURNS);
    benchmark::RegisterBenchmark(crowded.c_str(), benchCrowded<RealWorld>)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark(("reference/" + crowded).c_str(), benchCrowded<PlainWorld>)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    const struct {
        const char* name;
        const char* file;
    } fixed[] = {
        {"turn/bugs15998-size3", "bench/settings/bugs15998-size3.gnt"},
        {"turn/bugs15998-size8", "bench/settings/bugs15998-size8.gnt"},
        {"turn/examples-default", "examples/default.gnt"},
    };
    for (const auto& world : fixed) {
        std::string file = world.file;
        benchmark::RegisterBenchmark((std::string("reference/") + world.name).c_str(),
                                     [=](benchmark::State& state) { benchTurn<PlainWorld>(state, file); });
    }
}
