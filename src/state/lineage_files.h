#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LineageTracker;
struct World;

// The lineage files of a run, as text: the tree of organisms, and a row of
// the lines of descent and of the gene values for each CSV row.
extern const char PHYLOGENY_HEADER[];
extern const char LINEAGE_HEADER[];
extern const char GENE_COUNTS_HEADER[];

// Every kept organism, one line each in id order, header included.
std::string phylogenyCsv(const LineageTracker& lineage);

// The organisms that end the run and all their ancestors, as a tree of the
// living keeps them: the living, or for a world that died out those alive at
// the start of its last turn. Of a tree that keeps every organism, the tree
// pruned; of one that keeps the living, the whole of it.
std::string extantPhylogenyCsv(const LineageTracker& lineage, const World& world);

// A row of the lineage file as numbers: the mean depth is depthSum / living.
struct LineageRow {
    std::int32_t generation = 0;
    std::int32_t lines = 0;
    std::int32_t mrcaTime = -1; // -1: no single line of the living
    std::int64_t depthSum = 0;
    std::int32_t living = 0;
};

// A line of the genes file as numbers; trait GENE_COUNT is the size.
struct GeneCount {
    std::int32_t generation = 0;
    std::int16_t trait = 0;
    std::int16_t value = 0;
    std::int32_t count = 0;
};

// What the rows of a run reuse from row to row, so that once the first rows
// have sized it a row allocates nothing and clears nothing as large as the
// tree: a node is marked at a row when its stamp there is the row's own, and
// the value counts are left zero by each row that fills them.
struct LineageRowScratch {
    std::uint32_t stamp = 0;                  // the last row's
    std::vector<std::uint32_t> founderStamps; // by node: the founders with a living descendant
    std::vector<std::uint32_t> passedStamps;  // by node: those the climb to the common ancestor passed
    std::vector<std::int32_t> valueCounts;    // each trait's values from its lowest, the traits end to end
};

LineageRow lineageRowOf(const LineageTracker& lineage, const World& world, LineageRowScratch& scratch);
LineageRow lineageRowOf(const LineageTracker& lineage, const World& world);
void appendLineageText(std::string& text, const LineageRow& row);

// Appends the counts of now, traits in order and values ascending.
void appendGeneCounts(std::vector<GeneCount>& counts, const World& world, LineageRowScratch& scratch);
void appendGeneCounts(std::vector<GeneCount>& counts, const World& world);
void appendGeneCountText(std::string& text, const GeneCount& count);

// Appends the row of now: the founder lines with a living descendant, the
// origin of the most recent common ancestor of the living (empty unless one
// line survives), and the mean splits from a founder to a living bug.
void appendLineageRow(std::string& text, const LineageTracker& lineage, const World& world);

// Appends, for each trait (gene0..gene5, size) and each value a living bug
// has, in ascending order, the number of living bugs with it.
void appendGeneCountRows(std::string& text, const World& world);
