#include "state/run_clades.h"

#include "state/run_record.h"
#include "world/lineage.h"

void startRunClades(CladeShares& shares, const RunRecord& run)
{
    shares = CladeShares{};
    if (run.lineage != nullptr && run.every > 0)
        appendCladeRow(shares, run.lineage->tracker, *run.world);
}

std::int64_t stepRunWithClades(RunRecord& run, CladeShares& shares, std::int64_t turns)
{
    if (run.lineage == nullptr || run.every <= 0)
        return stepRun(run, turns);
    // in pieces that end at the rows, so that each row's clades are counted
    // while the world stands at it
    std::int64_t done = 0;
    while (done < turns) {
        const std::int64_t toRow = run.every - run.world->generation % run.every;
        const std::int64_t piece = toRow < turns - done ? toRow : turns - done;
        const std::int64_t ran = stepRun(run, piece);
        done += ran;
        if (ran > 0 && isRowGeneration(run.world->generation, run.every))
            appendCladeRow(shares, run.lineage->tracker, *run.world);
        if (ran < piece)
            break;
    }
    return done;
}

std::int64_t drawnCladeOf(const CladeShares& shares, const LineageTracker& lineage, std::int32_t node)
{
    if (node < 0 || static_cast<std::size_t>(node) >= lineage.nodes.size() || !isKept(lineage, node))
        return 0;
    for (std::int32_t up = node; up >= 0; up = lineage.nodes[static_cast<std::size_t>(up)].parent) {
        const Organism& organism = lineage.nodes[static_cast<std::size_t>(up)];
        auto clade = shares.clades.find(organism.id);
        if (organism.parent < 0 || (clade != shares.clades.end() && clade->second.reachedTenth))
            return organism.id;
    }
    return 0;
}
