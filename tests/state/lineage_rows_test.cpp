#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "state/lineage_files.h"
#include "state/run_record.h"
#include "support/allocation_counter.h"
#include "support/repository_path.h"
#include "world/lineage.h"
#include "world/run.h"
#include "world/world.h"

// A run's lineage and gene rows reuse one scratch from row to row: what one
// row leaves in it must never show in the next.
namespace {

std::unique_ptr<World> gardenWorld(int founders)
{
    std::ifstream in(repositoryPath("examples/garden.gnt"), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::int16_t table[SETTING_SLOTS];
    EXPECT_EQ(readSettingsBytes("garden.gnt", bytes, table), "");
    table[SLOT_NOOFBUGS] = static_cast<std::int16_t>(founders);
    auto world = std::make_unique<World>();
    startWorld(*world, table);
    return world;
}

std::vector<GeneCount> plainCounts(const World& world)
{
    std::vector<GeneCount> out;
    for (int k = 0; k <= GENE_COUNT; ++k) {
        std::map<int, int> counts;
        for (int slot = 1; slot <= world.population; ++slot)
            ++counts[k < GENE_COUNT ? world.bugs.genes[slot][k] : world.bugs.size[slot]];
        for (auto [value, count] : counts)
            out.push_back({world.generation, static_cast<std::int16_t>(k), static_cast<std::int16_t>(value), count});
    }
    return out;
}

std::string textOf(const std::vector<GeneCount>& counts)
{
    std::string text;
    for (const GeneCount& count : counts)
        appendGeneCountText(text, count);
    return text;
}

// The genes of the living bugs, their sizes the first gene's negation.
struct Genes {
    const char* name;
    std::vector<std::int16_t> values; // GENE_COUNT a bug
};

constexpr std::int16_t LOWEST = std::numeric_limits<std::int16_t>::min();
constexpr std::int16_t HIGHEST = std::numeric_limits<std::int16_t>::max();

// In this order through one scratch: ranges that widen, narrow, move and
// span the whole of a gene's numbers, so that a count left behind or a
// trait's stretch placed wrongly shows in a later row.
const Genes ROWS[] = {
    {"one bug", {1, 2, 3, 4, 5, 6}},
    {"all alike", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"narrow", {-2, 3, 0, 1, 1, 9, -2, 4, 0, 1, 2, 9, -1, 3, 0, 1, 1, 8}},
    {"whole range", {LOWEST, 0, HIGHEST, 7, -7, 1, HIGHEST, 0, LOWEST, 7, 7, 1, 0, 0, 0, -7, 7, 1}},
    {"after the whole range", {5, 5, 5, 5, 5, 5, 6, 4, 6, 4, 6, 4}},
    {"moved far", {30000, -30000, 30001, -30001, 100, -100, 30002, -30000, 30000, -30001, 101, -100}},
};

TEST(LineageRowScratch, GeneCountsThroughOneScratchEqualAPlainCount)
{
    auto world = gardenWorld(10);
    LineageRowScratch scratch;
    std::vector<GeneCount> counts;
    for (const Genes& row : ROWS) {
        const int bugs = static_cast<int>(row.values.size()) / GENE_COUNT;
        world->population = static_cast<std::int16_t>(bugs);
        ++world->generation;
        for (int n = 0; n < bugs; ++n) {
            for (int k = 0; k < GENE_COUNT; ++k)
                world->bugs.genes[n + 1][k] = row.values[static_cast<std::size_t>(n * GENE_COUNT + k)];
            world->bugs.size[n + 1] = static_cast<std::int16_t>(-row.values[static_cast<std::size_t>(n * GENE_COUNT)] / 2);
        }
        counts.clear();
        appendGeneCounts(counts, *world, scratch);
        EXPECT_EQ(textOf(counts), textOf(plainCounts(*world))) << row.name;
    }
    world->population = 0;
    counts.clear();
    appendGeneCounts(counts, *world, scratch);
    EXPECT_TRUE(counts.empty());
}

void expectSameRow(const LineageRow& row, const LineageRow& expected, int generation)
{
    EXPECT_EQ(row.generation, expected.generation) << generation;
    EXPECT_EQ(row.lines, expected.lines) << generation;
    EXPECT_EQ(row.mrcaTime, expected.mrcaTime) << generation;
    EXPECT_EQ(row.depthSum, expected.depthSum) << generation;
    EXPECT_EQ(row.living, expected.living) << generation;
}

// Six founders of the garden, whose lines die out until one is left and its
// last common ancestor moves on: the rows of one scratch, while the tree grows
// and the stamp comes round every fifth row (as it would once in four billion),
// are those of a fresh scratch at each row.
TEST(LineageRowScratch, RowsThroughOneScratchEqualRowsOfAFreshOne)
{
    auto world = gardenWorld(6);
    auto lineage = std::make_unique<LineageTracker>();
    for (bool keepAll : {false, true}) {
        world = gardenWorld(6);
        startLineage(*lineage, *world, keepAll);
        LineageRowScratch scratch;
        int singleLines = 0;
        for (int row = 0; row < 80 && world->population > 0; ++row) {
            for (int turn = 0; turn < 50; ++turn)
                runTurn(*world, lineage.get());
            if (row % 5 == 0)
                scratch.stamp = std::numeric_limits<std::uint32_t>::max();
            LineageRowScratch fresh;
            const LineageRow expected = lineageRowOf(*lineage, *world, fresh);
            expectSameRow(lineageRowOf(*lineage, *world, scratch), expected, world->generation);
            singleLines += expected.lines == 1 ? 1 : 0;
        }
        EXPECT_GT(singleLines, 10) << "the common ancestor was looked for";
    }
}

// Once a row has sized the scratch, a row of the same tree asks for no memory.
TEST(LineageRowScratch, ARowOfAWarmScratchAllocatesNothing)
{
    auto world = gardenWorld(400);
    auto lineage = std::make_unique<LineageTracker>();
    startLineage(*lineage, *world, true);
    for (int turn = 0; turn < 500; ++turn)
        runTurn(*world, lineage.get());
    ASSERT_GT(world->population, 100);
    LineageRowScratch scratch;
    std::vector<GeneCount> counts;
    lineageRowOf(*lineage, *world, scratch);
    appendGeneCounts(counts, *world, scratch);
    counts.reserve(counts.size() * 2);
    const long before = allocationsSoFar();
    const LineageRow row = lineageRowOf(*lineage, *world, scratch);
    appendGeneCounts(counts, *world, scratch);
    EXPECT_EQ(allocationsSoFar(), before);
    EXPECT_EQ(row.living, world->population);
}

} // namespace
