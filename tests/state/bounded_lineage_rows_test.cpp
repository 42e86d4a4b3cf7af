#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "config/settings.h"
#include "state/bounded_lineage_rows.h"
#include "state/run_record.h"

namespace {

std::string repositoryFile(const std::string& relative)
{
    std::string here = __FILE__;
    std::ifstream in(here.substr(0, here.rfind("/tests/state/")) + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr std::int32_t EVERY = 2;
constexpr std::size_t MOST = 16;

// A garden run that tracks its lineage with a row every EVERY turns.
void startGarden(RunRecord& run)
{
    std::int16_t table[SETTING_SLOTS];
    ASSERT_EQ(readSettingsBytes("examples/garden.gnt", repositoryFile("examples/garden.gnt"), table), "");
    startRun(run, "garden", "examples/garden.gnt", table, EVERY);
    startRunLineage(run, false);
}

// Steps in uneven stretches, as the page's frames take them, bounding the
// rows after each.
void stepBounded(RunRecord& run, int turns)
{
    for (int left = turns, chunk = 1; left > 0; left -= chunk, chunk = chunk % 13 + 1) {
        stepRun(run, std::min(chunk, left));
        boundLineageRows(*run.lineage, EVERY, MOST);
        ASSERT_LE(run.lineage->rows.size(), MOST + 2);
    }
}

std::vector<std::int32_t> generationsOf(const RunLineage& lineage)
{
    std::vector<std::int32_t> generations;
    for (const LineageRow& row : lineage.rows)
        generations.push_back(row.generation);
    return generations;
}

} // namespace

TEST(LineageRowStride, IsTheLeastPowerOfTwoThatHoldsTheSpan)
{
    struct Case {
        std::int64_t span;
        std::int32_t every;
        std::size_t most;
        std::int32_t stride;
    };
    const Case cases[] = {
        {0, 10, 2048, 1},     {20480, 10, 2048, 1}, {20490, 10, 2048, 2}, {40960, 10, 2048, 2},
        {40980, 10, 2048, 4}, {100, 1, 16, 8},      {2147483647, 1, 2048, 1048576},
        {500, 0, 16, 1}, // no rows kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineageRowStride(c.span, c.every, c.most), c.stride) << c.span << " every " << c.every;
}

// The rows kept are the unbounded run's at evenly spread generations, their
// counts with them; the world is the same, and a run loaded from a bounded
// state thins as the one that never stopped.
TEST(BoundLineageRows, KeepsEvenlySpreadRowsOfTheUnboundedRunAndGoesOnFromAState)
{
    RunRecord bounded;
    RunRecord whole;
    startGarden(bounded);
    startGarden(whole);
    stepBounded(bounded, 300);
    stepRun(whole, 300);
    ASSERT_EQ(whole.lineage->rows.size(), 151u);

    const std::vector<std::int32_t> kept = generationsOf(*bounded.lineage);
    const std::int32_t step = EVERY * lineageRowStride(300, EVERY, MOST);
    EXPECT_EQ(step, 32);
    std::vector<std::int32_t> expected;
    for (std::int32_t generation = 0; generation <= 300; generation += step)
        expected.push_back(generation);
    EXPECT_EQ(kept, expected);

    const std::set<std::int32_t> keptSet(kept.begin(), kept.end());
    std::vector<LineageRow> rows;
    for (const LineageRow& row : whole.lineage->rows)
        if (keptSet.count(row.generation) != 0)
            rows.push_back(row);
    std::vector<GeneCount> counts;
    for (const GeneCount& count : whole.lineage->counts)
        if (keptSet.count(count.generation) != 0)
            counts.push_back(count);
    ASSERT_EQ(bounded.lineage->rows.size(), rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k)
        EXPECT_EQ(bounded.lineage->rows[k].depthSum, rows[k].depthSum) << k;
    ASSERT_EQ(bounded.lineage->counts.size(), counts.size());
    for (std::size_t k = 0; k < counts.size(); ++k) {
        const GeneCount& a = bounded.lineage->counts[k];
        EXPECT_TRUE(a.generation == counts[k].generation && a.trait == counts[k].trait && a.value == counts[k].value
                    && a.count == counts[k].count)
            << k;
    }
    EXPECT_EQ(runCsvBytes(bounded), runCsvBytes(whole));
    EXPECT_EQ(runPhylogenyCsvBytes(bounded), runPhylogenyCsvBytes(whole));

    // saved between rows and loaded again, it is read and goes on as the run that was not
    stepBounded(bounded, 1);
    RunRecord loaded;
    ASSERT_TRUE(loadRun(loaded, runStateBytes(bounded), EVERY)) << loaded.error;
    stepBounded(loaded, 700);
    stepBounded(bounded, 700);
    EXPECT_EQ(generationsOf(*loaded.lineage), generationsOf(*bounded.lineage));
    EXPECT_EQ(runGeneCountsCsvBytes(loaded), runGeneCountsCsvBytes(bounded));
    EXPECT_EQ(runLineageCsvBytes(loaded), runLineageCsvBytes(bounded));
    EXPECT_LE(bounded.lineage->rows.size(), MOST + 2);
}

// A short run, within the bound, keeps every row, as the lab writes them.
TEST(BoundLineageRows, LeavesAHistoryWithinTheBoundWhole)
{
    RunRecord bounded;
    RunRecord whole;
    startGarden(bounded);
    startGarden(whole);
    stepBounded(bounded, static_cast<int>(MOST) * EVERY);
    stepRun(whole, static_cast<int>(MOST) * EVERY);
    EXPECT_EQ(runGeneCountsCsvBytes(bounded), runGeneCountsCsvBytes(whole));
    EXPECT_EQ(runLineageCsvBytes(bounded), runLineageCsvBytes(whole));
}
