/*
 * Replays each run listed in a text file of digests and compares where it ends with what was
 * recorded. A record names a settings file, a turn limit and a colour mode; the world is started
 * from these, turned until the limit or until no bug is left, then hashed. Both results are
 * written out as one line in the field order of the digest file, so a failure shows the two lines
 * side by side.
 */
#include "support/repository_path.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/settings_file.h"
#include "platform/text_file.h"
#include "world/run.h"
#include "world/world.h"

// Runs recorded before the world was made fast, rerun the way genota-lab runs
// them: a faster turn must leave every page, bug and draw exactly as it was.
namespace {

// The repository root, from where this source file lies.
struct Digest {
    std::uint64_t value = 14695981039346656037ull; // FNV-1a 64

    // The hash carries on from one call to the next, so the order of the calls is part of the
    // digest. It reads the bytes as they lie in memory, so element widths and byte order count
    // too.
    void add(const void* bytes, std::size_t length)
    {
        const auto* byte = static_cast<const std::uint8_t*>(bytes);
        for (std::size_t n = 0; n < length; ++n) {
            value ^= byte[n];
            value *= 1099511628211ull;
        }
    }
};

// The live bugs only: slots above the population hold leftovers that are no
// part of the world.
std::uint64_t bugsDigest(const World& world)
{
    const BugStore& bugs = world.bugs;
    const std::int16_t& population = world.population;
    Digest digest;
    // Bugs are numbered from 1, and slot 0 is hashed with them: a population of 4 covers slots 0
    // to 4.
    std::size_t slots = static_cast<std::size_t>(population) + 1;
    digest.add(&population, sizeof population);
    digest.add(bugs.genes, slots * sizeof bugs.genes[0]);
    digest.add(bugs.size, slots * sizeof bugs.size[0]);
    digest.add(bugs.energy, slots * sizeof bugs.energy[0]);
    digest.add(bugs.x, slots * sizeof bugs.x[0]);
    digest.add(bugs.y, slots * sizeof bugs.y[0]);
    digest.add(bugs.heading, slots * sizeof bugs.heading[0]);
    digest.add(bugs.age, slots * sizeof bugs.age[0]);
    return digest.value;
}

std::uint64_t pageDigest(const World& world)
{
    Digest digest;
    digest.add(world.surface.pixels[0], sizeof world.surface.pixels[0]);
    return digest.value;
}

struct Recorded {
    std::string file; // from the repository root
    int turns = 0;
    int mode = 0; // the colour mode of the run
    std::uint64_t page = 0;
    std::uint64_t bugs = 0;
    std::uint32_t random = 0;
    int population = 0;
    int generation = 0;
};

std::vector<Recorded> readRecorded()
{
    std::vector<Recorded> runs;
    std::ifstream in(repositoryPath("tests/world/recorded/digests.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Recorded run;
        // The two digests and the generator state are hexadecimal. Without the return to std::dec
        // a population written as 100 would be read as 256.
        fields >> run.file >> run.turns >> run.mode >> std::hex >> run.page >> run.bugs >> run.random >> std::dec
            >> run.population >> run.generation;
        if (fields)
            runs.push_back(run);
    }
    return runs;
}

// The lab's run set-up.
void startRun(World& world, const Recorded& run)
{
    std::int16_t settings[SETTING_SLOTS];
    resetSettingsTable(settings);
    TextFile* file = openTextFile(repositoryPath(run.file).c_str());
    ASSERT_NE(file, nullptr) << run.file;
    ASSERT_TRUE(readSettingsFile(file, settings).allKnown) << run.file;
    startWorld(world, settings);
    world.colourMode = static_cast<std::int16_t>(run.mode);
}

std::string describe(const Recorded& run)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s %d %d %016llx %016llx %08x %d %d", run.file.c_str(), run.turns, run.mode,
                  static_cast<unsigned long long>(run.page), static_cast<unsigned long long>(run.bugs), run.random,
                  run.population, run.generation);
    return text;
}

TEST(RecordedOutputs, EveryRecordedRunComesOutTheSame)
{
    std::vector<Recorded> runs = readRecorded();
    ASSERT_GE(runs.size(), 12u) << "the recorded digests are missing";
    // One world serves all the runs, so startWorld must leave nothing of the run before that could
    // reach a digest.
    auto world = std::make_unique<World>();
    for (const Recorded& recorded : runs) {
        startRun(*world, recorded);
        while (world->population > 0 && world->generation < recorded.turns)
            runTurn(*world);
        // Starting from a copy keeps file, turn limit and mode equal, so only the five measured
        // values can differ.
        Recorded now = recorded;
        now.page = pageDigest(*world);
        now.bugs = bugsDigest(*world);
        now.random = world->randomState;
        now.population = world->population;
        now.generation = world->generation;
        EXPECT_EQ(describe(now), describe(recorded));
    }
}

} // namespace
