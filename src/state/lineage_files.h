#pragma once

#include <string>

struct LineageTracker;
struct World;

// The lineage files of a run, as text: the tree of organisms, and a row of
// the lines of descent and of the gene values for each CSV row.
extern const char PHYLOGENY_HEADER[];
extern const char LINEAGE_HEADER[];
extern const char GENE_COUNTS_HEADER[];

// Every kept organism, one line each in id order, header included.
std::string phylogenyCsv(const LineageTracker& lineage);

// Appends the row of now: the founder lines with a living descendant, the
// origin of the most recent common ancestor of the living (empty unless one
// line survives), and the mean splits from a founder to a living bug.
void appendLineageRow(std::string& text, const LineageTracker& lineage, const World& world);

// Appends, for each trait (gene0..gene5, size) and each value a living bug
// has, in ascending order, the number of living bugs with it.
void appendGeneCountRows(std::string& text, const World& world);
