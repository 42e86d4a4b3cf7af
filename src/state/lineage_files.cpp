#include "state/lineage_files.h"

#include <algorithm>
#include <vector>

#include "state/csv_row.h"
#include "world/lineage.h"
#include "world/world.h"

const char PHYLOGENY_HEADER[] =
    "id,ancestor_list,origin_time,destruction_time,gene0,gene1,gene2,gene3,gene4,gene5,size";
const char LINEAGE_HEADER[] = "generation,lineages,mrca_time,mean_depth";
const char GENE_COUNTS_HEADER[] = "generation,trait,value,count";

static const LineLink& linkOf(const LineageTracker& lineage, std::int32_t node)
{
    return lineage.links[static_cast<std::size_t>(node)];
}

static void appendOrganismLine(std::string& text, const LineageTracker& lineage, const Organism& organism)
{
    text += std::to_string(organism.id);
    if (organism.parent < 0) {
        text += ",[NONE],";
    } else {
        text += ",[";
        text += std::to_string(lineage.traits[static_cast<std::size_t>(organism.parent)].id);
        text += "],";
    }
    text += std::to_string(organism.origin);
    text += ',';
    if (organism.destruction >= 0)
        text += std::to_string(organism.destruction);
    for (std::int16_t gene : organism.genes) {
        text += ',';
        text += std::to_string(gene);
    }
    text += ',';
    text += std::to_string(organism.size);
    text += '\n';
}

std::string phylogenyCsv(const LineageTracker& lineage)
{
    std::string text = PHYLOGENY_HEADER;
    text += '\n';
    for (std::int32_t node : nodesById(lineage))
        appendOrganismLine(text, lineage, organismAt(lineage, node));
    return text;
}

std::string extantPhylogenyCsv(const LineageTracker& lineage, const World& world)
{
    if (!lineage.keepAll)
        return phylogenyCsv(lineage);
    // what ends the run: the living, or for a world that died out those that
    // died in its last turn, which left no daughters
    std::vector<char> kept(lineage.links.size(), 0);
    auto keepLine = [&](std::int32_t node) {
        for (; node >= 0 && kept[static_cast<std::size_t>(node)] == 0; node = linkOf(lineage, node).parent)
            kept[static_cast<std::size_t>(node)] = 1;
    };
    for (int slot = 1; slot <= world.population; ++slot)
        keepLine(lineage.slotNode[static_cast<std::size_t>(slot)]);
    if (world.population <= 0)
        for (std::size_t node = 0; node < lineage.links.size(); ++node) {
            const LineLink& link = lineage.links[node];
            if (link.children == 0 && link.destruction == world.generation)
                keepLine(static_cast<std::int32_t>(node));
        }
    std::string text = PHYLOGENY_HEADER;
    text += '\n';
    for (std::int32_t node : nodesById(lineage))
        if (kept[static_cast<std::size_t>(node)] != 0)
            appendOrganismLine(text, lineage, organismAt(lineage, node));
    return text;
}

// A new row's stamp, with the stamps of the nodes sized to the tree. Once in
// four billion rows the stamp comes round to zero again, and the marks are
// cleared so that none left from long ago reads as the new row's.
static std::uint32_t newRowStamp(LineageRowScratch& scratch, std::size_t nodes)
{
    if (scratch.founderStamps.size() < nodes) {
        scratch.founderStamps.resize(nodes, 0);
        scratch.passedStamps.resize(nodes, 0);
    }
    if (++scratch.stamp == 0) {
        std::fill(scratch.founderStamps.begin(), scratch.founderStamps.end(), 0);
        std::fill(scratch.passedStamps.begin(), scratch.passedStamps.end(), 0);
        scratch.stamp = 1;
    }
    return scratch.stamp;
}

// The last common ancestor of the living of one line: the shallowest node at
// which the climb from a living bug meets the path of an earlier climb. Each
// climb stops there, so that every node of the tree is passed once a row;
// walking each bug up to the ancestor found so far instead costs the bugs
// times the depth of their lines, which on a crowded world grows by the
// thousand.
static std::int32_t livingAncestor(const LineageTracker& lineage, const World& world, std::uint32_t* passed,
                                   std::uint32_t stamp)
{
    std::int32_t ancestor = lineage.slotNode[1];
    bool met = false;
    for (int slot = 1; slot <= world.population; ++slot) {
        std::int32_t node = lineage.slotNode[static_cast<std::size_t>(slot)];
        while (node >= 0 && passed[node] != stamp) {
            passed[node] = stamp;
            node = linkOf(lineage, node).parent;
        }
        if (node >= 0 && (!met || linkOf(lineage, node).depth < linkOf(lineage, ancestor).depth)) {
            ancestor = node;
            met = true;
        }
    }
    return ancestor;
}

LineageRow lineageRowOf(const LineageTracker& lineage, const World& world, LineageRowScratch& scratch)
{
    const std::uint32_t stamp = newRowStamp(scratch, lineage.links.size());
    std::uint32_t* surviving = scratch.founderStamps.data();
    LineageRow row;
    row.generation = world.generation;
    row.living = world.population > 0 ? world.population : 0;
    // the nodes of the living lie all over the tree, seldom in the cache
    // after a turn: each is asked for sixteen bugs before it is read
    constexpr int LOOK_AHEAD = 16;
    for (int slot = 1; slot <= world.population; ++slot) {
        const std::int32_t node = lineage.slotNode[static_cast<std::size_t>(slot)];
        if (slot + LOOK_AHEAD <= world.population)
            __builtin_prefetch(&linkOf(lineage, lineage.slotNode[static_cast<std::size_t>(slot + LOOK_AHEAD)]));
        row.depthSum += linkOf(lineage, node).depth;
        std::uint32_t& seen = surviving[lineage.slotFounder[static_cast<std::size_t>(slot)]];
        row.lines += seen != stamp ? 1 : 0;
        seen = stamp;
    }
    if (row.lines == 1) {
        const std::int32_t ancestor = livingAncestor(lineage, world, scratch.passedStamps.data(), stamp);
        row.mrcaTime = lineage.traits[static_cast<std::size_t>(ancestor)].origin;
    }
    return row;
}

LineageRow lineageRowOf(const LineageTracker& lineage, const World& world)
{
    LineageRowScratch scratch;
    return lineageRowOf(lineage, world, scratch);
}

void appendLineageText(std::string& text, const LineageRow& row)
{
    text += std::to_string(row.generation);
    text += ',';
    text += std::to_string(row.lines);
    text += ',';
    if (row.mrcaTime >= 0)
        text += std::to_string(row.mrcaTime);
    text += ',';
    char mean[32];
    formatMean(row.depthSum, row.living, mean);
    text += mean;
    text += '\n';
}

void appendLineageRow(std::string& text, const LineageTracker& lineage, const World& world)
{
    appendLineageText(text, lineageRowOf(lineage, world));
}

static std::int16_t traitOf(const BugStore& bugs, int slot, int trait)
{
    return trait < GENE_COUNT ? bugs.genes[slot][trait] : bugs.size[slot];
}

// Counted rather than sorted: a crowded world has 16,000 bugs and seven
// traits a row, and their values span a few dozen numbers. The genes are read
// where the store keeps them, a bug's six side by side, and each trait counts
// from its lowest value in its own stretch of the scratch, which the counts'
// reading leaves zero again for the next row.
void appendGeneCounts(std::vector<GeneCount>& out, const World& world, LineageRowScratch& scratch)
{
    constexpr int TRAITS = GENE_COUNT + 1;
    const BugStore& bugs = world.bugs;
    const int population = world.population;
    if (population <= 0)
        return;
    std::int16_t low[TRAITS];
    std::int16_t high[TRAITS];
    for (int k = 0; k < TRAITS; ++k)
        low[k] = high[k] = traitOf(bugs, 1, k);
    for (int n = 2; n <= population; ++n)
        for (int k = 0; k < TRAITS; ++k) {
            low[k] = std::min(low[k], traitOf(bugs, n, k));
            high[k] = std::max(high[k], traitOf(bugs, n, k));
        }
    std::ptrdiff_t start[TRAITS + 1];
    std::ptrdiff_t zeroAt[TRAITS]; // where the trait's value 0 would count
    start[0] = 0;
    for (int k = 0; k < TRAITS; ++k) {
        start[k + 1] = start[k] + (high[k] - low[k] + 1);
        zeroAt[k] = start[k] - low[k];
    }
    if (scratch.valueCounts.size() < static_cast<std::size_t>(start[TRAITS]))
        scratch.valueCounts.resize(static_cast<std::size_t>(start[TRAITS]), 0);
    std::int32_t* counts = scratch.valueCounts.data();
    for (int n = 1; n <= population; ++n)
        for (int k = 0; k < GENE_COUNT; ++k)
            ++counts[zeroAt[k] + bugs.genes[n][k]];
    for (int n = 1; n <= population; ++n)
        ++counts[zeroAt[GENE_COUNT] + bugs.size[n]];
    for (int k = 0; k < TRAITS; ++k)
        for (std::ptrdiff_t at = start[k]; at < start[k + 1]; ++at)
            if (counts[at] != 0) {
                out.push_back({world.generation, static_cast<std::int16_t>(k),
                               static_cast<std::int16_t>(at - zeroAt[k]), counts[at]});
                counts[at] = 0;
            }
}

void appendGeneCounts(std::vector<GeneCount>& out, const World& world)
{
    LineageRowScratch scratch;
    appendGeneCounts(out, world, scratch);
}

void appendGeneCountText(std::string& text, const GeneCount& count)
{
    text += std::to_string(count.generation);
    if (count.trait < GENE_COUNT) {
        text += ",gene";
        text += std::to_string(count.trait);
        text += ',';
    } else {
        text += ",size,";
    }
    text += std::to_string(count.value);
    text += ',';
    text += std::to_string(count.count);
    text += '\n';
}

void appendGeneCountRows(std::string& text, const World& world)
{
    std::vector<GeneCount> counts;
    appendGeneCounts(counts, world);
    for (const GeneCount& count : counts)
        appendGeneCountText(text, count);
}
