/*
 * Keeps the account of a tracked run beside its tree and turns it into CSV text. Keeping a row
 * adds to the lineage rows and the gene counts together, and to the clades' shares when asked, so
 * the last lineage row's generation stands for the gene counts as well. The text functions leave
 * the account alone: a closing row goes into the text and is not kept.
 */
#include "state/run_lineage.h"

#include "world/world.h"

void startRunLineage(RunLineage& lineage, const World& world, bool keepAll)
{
    startLineage(lineage.tracker, world, keepAll);
    lineage.rows.clear();
    lineage.counts.clear();
    lineage.clades = CladeShares{};
}

void keepCladeShares(RunLineage& lineage, bool keep)
{
    lineage.keepsClades = keep;
    lineage.clades = CladeShares{};
}

void keepLineageRows(RunLineage& lineage, const World& world)
{
    lineage.rows.push_back(lineageRowOf(lineage.tracker, world, lineage.scratch));
    appendGeneCounts(lineage.counts, world, lineage.scratch);
    if (lineage.keepsClades)
        appendCladeRow(lineage.clades, lineage.tracker, world);
}

void dropLastLineageRows(RunLineage& lineage)
{
    if (lineage.rows.empty())
        return;
    const std::int32_t generation = lineage.rows.back().generation;
    lineage.rows.pop_back();
    // The counts carry no link to their row, so they are found by its generation at the tail,
    // however many there are.
    while (!lineage.counts.empty() && lineage.counts.back().generation == generation)
        lineage.counts.pop_back();
    // The shares may begin later than the rows, since keepCladeShares empties them alone, so their
    // last row goes only when it is of the same generation.
    if (lineage.keepsClades && !lineage.clades.generations.empty()
        && lineage.clades.generations.back() == generation)
        dropLastCladeRow(lineage.clades);
}

std::string phylogenyCsvBytes(const RunLineage& lineage)
{
    return phylogenyCsv(lineage.tracker);
}

// Without the generation test a run that ends on a kept row would write that row twice.
static bool needsRowOfNow(const RunLineage& lineage, const World& world, bool closed)
{
    return closed && (lineage.rows.empty() || lineage.rows.back().generation != world.generation);
}

std::string lineageCsvBytes(const RunLineage& lineage, const World& world, bool closed)
{
    std::string text = std::string(LINEAGE_HEADER) + "\n";
    for (const LineageRow& row : lineage.rows)
        appendLineageText(text, row);
    if (needsRowOfNow(lineage, world, closed))
        appendLineageRow(text, lineage.tracker, world);
    return text;
}

std::string geneCountsCsvBytes(const RunLineage& lineage, const World& world, bool closed)
{
    std::string text = std::string(GENE_COUNTS_HEADER) + "\n";
    for (const GeneCount& count : lineage.counts)
        appendGeneCountText(text, count);
    if (needsRowOfNow(lineage, world, closed))
        appendGeneCountRows(text, world);
    return text;
}
