#include "state/lineage_files.h"

#include <algorithm>
#include <span>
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
    text += organism.parent < 0 ? ",[NONE],"
                                : ",[" + std::to_string(lineage.traits[static_cast<std::size_t>(organism.parent)].id) + "],";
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

// The last common ancestor of the living of one line: the shallowest node at
// which the climb from a living bug meets the path of an earlier climb. Each
// climb stops there, so that every node of the tree is passed once a row;
// walking each bug up to the ancestor found so far instead costs the bugs
// times the depth of their lines, which on a crowded world grows by the
// thousand.
static std::int32_t livingAncestor(const LineageTracker& lineage, const World& world)
{
    std::vector<char> passed(lineage.links.size(), 0);
    std::int32_t ancestor = lineage.slotNode[1];
    bool met = false;
    for (int slot = 1; slot <= world.population; ++slot) {
        std::int32_t node = lineage.slotNode[static_cast<std::size_t>(slot)];
        while (node >= 0 && passed[static_cast<std::size_t>(node)] == 0) {
            passed[static_cast<std::size_t>(node)] = 1;
            node = linkOf(lineage, node).parent;
        }
        if (node >= 0 && (!met || linkOf(lineage, node).depth < linkOf(lineage, ancestor).depth)) {
            ancestor = node;
            met = true;
        }
    }
    return ancestor;
}

LineageRow lineageRowOf(const LineageTracker& lineage, const World& world)
{
    std::vector<char> surviving(lineage.links.size(), 0);
    LineageRow row;
    row.generation = world.generation;
    row.living = world.population > 0 ? world.population : 0;
    for (int slot = 1; slot <= world.population; ++slot) {
        const std::int32_t node = lineage.slotNode[static_cast<std::size_t>(slot)];
        row.depthSum += linkOf(lineage, node).depth;
        char& seen = surviving[static_cast<std::size_t>(lineage.traits[static_cast<std::size_t>(node)].founder)];
        row.lines += seen == 0 ? 1 : 0;
        seen = 1;
    }
    if (row.lines == 1) {
        row.mrcaTime = lineage.traits[static_cast<std::size_t>(livingAncestor(lineage, world))].origin;
    }
    return row;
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

// Counted rather than sorted: a crowded world has 16,000 bugs and seven
// traits a row, and their values span a few dozen numbers.
static void appendTraitCounts(std::vector<GeneCount>& out, std::int32_t generation, int trait,
                              std::span<const std::int16_t> values, std::vector<std::int32_t>& counts)
{
    if (values.empty())
        return;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const int lowest = *low;
    counts.assign(static_cast<std::size_t>(*high - lowest + 1), 0);
    for (std::int16_t value : values)
        ++counts[static_cast<std::size_t>(value - lowest)];
    for (std::size_t k = 0; k < counts.size(); ++k)
        if (counts[k] != 0)
            out.push_back({generation, static_cast<std::int16_t>(trait),
                           static_cast<std::int16_t>(lowest + static_cast<int>(k)), counts[k]});
}

void appendGeneCounts(std::vector<GeneCount>& out, const World& world)
{
    const BugStore& bugs = world.bugs;
    const auto population = static_cast<std::size_t>(world.population > 0 ? world.population : 0);
    std::vector<std::int16_t> values(population);
    std::vector<std::int32_t> counts;
    for (int k = 0; k <= GENE_COUNT; ++k) {
        for (std::size_t n = 0; n < population; ++n)
            values[n] = k < GENE_COUNT ? bugs.genes[n + 1][k] : bugs.size[n + 1];
        appendTraitCounts(out, world.generation, k, values, counts);
    }
}

void appendGeneCountText(std::string& text, const GeneCount& count)
{
    text += std::to_string(count.generation);
    text += count.trait < GENE_COUNT ? ",gene" + std::to_string(count.trait) + "," : std::string(",size,");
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
