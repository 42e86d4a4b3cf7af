#include "state/bounded_lineage_rows.h"

#include <algorithm>
#include <vector>

#include "state/run_lineage.h"

std::int32_t lineageRowStride(std::int64_t span, std::int32_t every, std::size_t most)
{
    std::int64_t stride = 1;
    while (every > 0 && span / (std::int64_t{every} * stride) > static_cast<std::int64_t>(most))
        stride *= 2;
    return static_cast<std::int32_t>(stride);
}

void boundLineageRows(RunLineage& lineage, std::int32_t every, std::size_t most)
{
    std::vector<LineageRow>& rows = lineage.rows;
    // the clades' shares a state may carry go with the rows one for one
    if (every <= 0 || rows.size() <= 1 || lineage.keepsClades)
        return;
    const std::int32_t first = rows.front().generation;
    const std::int64_t step = std::int64_t{every} * lineageRowStride(rows.back().generation - first, every, most);
    if (step == every)
        return;
    auto dropped = [&](std::int32_t generation) { return generation != first && generation % step != 0; };
    auto firstDropped = std::find_if(rows.begin() + 1, rows.end(),
                                     [&](const LineageRow& row) { return dropped(row.generation); });
    if (firstDropped == rows.end())
        return;
    const std::int32_t since = firstDropped->generation;
    rows.erase(std::remove_if(firstDropped, rows.end(), [&](const LineageRow& row) { return dropped(row.generation); }),
               rows.end());
    // the counts are in the rows' order, a run of lines a row, and nearly
    // always only those of the last few turns go: what is kept before them
    // is not moved
    std::vector<GeneCount>& counts = lineage.counts;
    auto countsFrom = std::lower_bound(counts.begin(), counts.end(), since,
                                       [](const GeneCount& count, std::int32_t generation) { return count.generation < generation; });
    counts.erase(std::remove_if(countsFrom, counts.end(), [&](const GeneCount& count) { return dropped(count.generation); }),
                 counts.end());
}
