/*
 * Gathers the clades' shares of a run as it turns and thins them as they pile up. The caller
 * starts the clades first, which sets the stride back to 1, and then steps through here rather
 * than through stepRun, which still does the turns. The shares grow in RunClades, beside the run.
 */
#include "state/run_clades.h"

#include "state/run_record.h"
#include "world/lineage.h"

void startRunClades(RunClades& clades, const RunRecord& run)
{
    clades = RunClades{};
    if (run.lineage != nullptr && run.every > 0)
        appendCladeRow(clades.shares, run.lineage->tracker, *run.world);
}

static void gatherRow(RunClades& clades, const RunRecord& run)
{
    if (++clades.skipped < clades.stride)
        return;
    clades.skipped = 0;
    appendCladeRow(clades.shares, run.lineage->tracker, *run.world);
    const std::size_t rows = clades.shares.generations.size();
    if (rows <= MOST_CLADE_ROWS)
        return;
    // the first and then every other row stay, so that the last kept is a
    // stride before the next one gathered
    std::vector<char> kept(rows, 0);
    // When one row too many makes 2049, the even indexes 0 to 2048 stay, 1025 rows, and the last
    // of them is the row just gathered.
    for (std::size_t row = rows % 2 == 0 ? 1 : 0; row < rows; row += 2)
        kept[row] = 1;
    kept[0] = 1;
    keepCladeRows(clades.shares, kept);
    clades.stride *= 2;
}

std::int64_t stepRunWithClades(RunRecord& run, RunClades& clades, std::int64_t turns)
{
    if (run.lineage == nullptr || run.every <= 0)
        return stepRun(run, turns);
    // in pieces that end at the rows, so that each row's clades are counted
    // while the world stands at it
    std::int64_t done = 0;
    while (done < turns) {
        // With a row every 100 turns, generation 250 gives 50 and generation 300 gives 100, not 0.
        const std::int64_t toRow = run.every - run.world->generation % run.every;
        const std::int64_t piece = toRow < turns - done ? toRow : turns - done;
        const std::int64_t ran = stepRun(run, piece);
        done += ran;
        // A run that has died out at a row generation turns no further, and its row must not be
        // gathered twice.
        if (ran > 0 && isRowGeneration(run.world->generation, run.every))
            gatherRow(clades, run);
        if (ran < piece)
            break;
    }
    return done;
}

std::int64_t drawnCladeOf(const CladeShares& shares, const LineageTracker& lineage, std::int32_t node)
{
    if (node < 0 || static_cast<std::size_t>(node) >= lineage.links.size() || !isKept(lineage, node))
        return 0;
    // A clade that has no entry in the shares is climbed past like one that stayed small.
    for (std::int32_t up = node; up >= 0; up = lineage.links[static_cast<std::size_t>(up)].parent) {
        const std::int64_t id = lineage.traits[static_cast<std::size_t>(up)].id;
        auto clade = shares.clades.find(id);
        if (lineage.links[static_cast<std::size_t>(up)].parent < 0
            || (clade != shares.clades.end() && clade->second.reachedTenth))
            return id;
    }
    return 0;
}
