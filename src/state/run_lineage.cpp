#include "state/run_lineage.h"

#include "state/lineage_files.h"
#include "world/world.h"

void startRunLineage(RunLineage& lineage, const World& world, bool keepAll)
{
    startLineage(lineage.tracker, world, keepAll);
    lineage.lineageRows.clear();
    lineage.geneRows.clear();
    lineage.lastRow = -1;
}

void keepLineageRows(RunLineage& lineage, const World& world)
{
    appendLineageRow(lineage.lineageRows, lineage.tracker, world);
    appendGeneCountRows(lineage.geneRows, world);
    lineage.lastRow = world.generation;
}

std::string phylogenyCsvBytes(const RunLineage& lineage)
{
    return phylogenyCsv(lineage.tracker);
}

static bool needsRowOfNow(const RunLineage& lineage, const World& world, bool closed)
{
    return closed && lineage.lastRow != world.generation;
}

std::string lineageCsvBytes(const RunLineage& lineage, const World& world, bool closed)
{
    std::string text = std::string(LINEAGE_HEADER) + "\n" + lineage.lineageRows;
    if (needsRowOfNow(lineage, world, closed))
        appendLineageRow(text, lineage.tracker, world);
    return text;
}

std::string geneCountsCsvBytes(const RunLineage& lineage, const World& world, bool closed)
{
    std::string text = std::string(GENE_COUNTS_HEADER) + "\n" + lineage.geneRows;
    if (needsRowOfNow(lineage, world, closed))
        appendGeneCountRows(text, world);
    return text;
}
