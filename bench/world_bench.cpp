// The parts of a turn and whole turns, on the worlds of the settings files in
// bench/settings: populations that neither starve nor breed, so that every
// figure belongs to one population and one size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench_world.h"
#include "config/settings.h"
#include "world/deaths_births.h"
#include "world/growth.h"
#include "world/movement.h"
#include "world/run.h"
#include "world/world.h"

namespace {

// A world is seeded again after this many turns, so that a part run alone
// (which leaves the others undone) stays close to a real run.
constexpr int RESTART_TURNS = 1000;

enum class Part { moveAndFeed, scanDeathsAndBirths, growBacteria, turn };

// growBacteria takes its settings one by one, here from the world's working values; the other
// parts need only the world.
void runPart(World& world, Part part)
{
    const WorkingValues& working = world.working;
    switch (part) {
    case Part::moveAndFeed:
        moveAndFeed(world);
        break;
    case Part::scanDeathsAndBirths:
        scanDeathsAndBirths(world);
        break;
    case Part::growBacteria:
        growBacteria(world, working.probact, working.garden, working.gardenxsz, working.gardenysz);
        break;
    case Part::turn:
        runTurn(world);
        break;
    }
}

// Each iteration runs the part once. Over 2500 iterations the world is seeded three times, before
// the first, the 1001st and the 2001st, unless it dies out sooner.
void benchPart(benchmark::State& state, Part part, const std::string& file, int mode)
{
    auto owned = std::make_unique<World>();
    World& world = *owned;
    startRun(world, file, mode);
    std::int64_t bugTurns = 0;
    std::int64_t turns = 0;
    int sinceStart = 0;
    for (auto _ : state) {
        if (sinceStart == RESTART_TURNS || world.population == 0) {
            // Reading the file and seeding stay off the clock.
            state.PauseTiming();
            startRun(world, file, mode);
            sinceStart = 0;
            state.ResumeTiming();
        }
        // Counted before the part runs, since deaths and births may change the population it
        // started with.
        bugTurns += world.population;
        runPart(world, part);
        ++sinceStart;
        ++turns;
    }
    // kIsRate divides the totals by the measured time.
    state.counters["bugTurns/s"] = benchmark::Counter(static_cast<double>(bugTurns), benchmark::Counter::kIsRate);
    state.counters["turns/s"] = benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate);
}

void registerPart(const std::string& name, Part part, const std::string& file, int mode)
{
    // The lambda copies its values, because it runs only after this call has returned and the
    // references passed in may be gone.
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) { benchPart(state, part, file, mode); });
}

} // namespace

void registerWorldBenchmarks()
{
    const struct {
        const char* name;
        Part part;
    } parts[] = {
        {"moveAndFeed", Part::moveAndFeed},
        {"scanDeathsAndBirths", Part::scanDeathsAndBirths},
        {"growBacteria", Part::growBacteria},
        {"turn", Part::turn},
    };
    // Four parts, three populations and three sizes make 36 benchmarks. The stem names both
    // benchmark and file: moveAndFeed/bugs1000-size3 reads bench/settings/bugs1000-size3.gnt.
    for (const auto& part : parts)
        for (const char* count : {"16", "1000", "15998"})
            for (const char* size : {"1", "3", "8"}) {
                std::string stem = std::string("bugs") + count + "-size" + size;
                registerPart(std::string(part.name) + "/" + stem, part.part, "bench/settings/" + stem + ".gnt", 0);
            }
    // The same file and mode as turn/bugs15998-size3 above, under a name that pairs it with
    // sizechange-on.
    registerPart("turn/bugs15998-size3/sizechange-off", Part::turn, "bench/settings/bugs15998-size3.gnt", 0);
    registerPart("turn/bugs15998-size3/sizechange-on", Part::turn, "bench/settings/sizechange-on.gnt", 0);
    // Differs from the sizechange-off run only in its colour mode, 1 instead of 0.
    registerPart("turn/bugs15998-size3/colour-age", Part::turn, "bench/settings/bugs15998-size3.gnt", 1);
    registerPart("turn/examples-default", Part::turn, "examples/default.gnt", 0);
    registerPart("turn/examples-garden", Part::turn, "examples/garden.gnt", 0);
    registerPart("turn/crowded", Part::turn, "bench/crowded.gnt", 0);
}
