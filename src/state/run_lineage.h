#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/lineage_files.h"
#include "world/lineage.h"
#include "world/lineage_clades.h"

struct World;

// What a run that tracks lineage keeps beside its world: the tree, and the
// rows of its lineage and gene files at the generations of the CSV's rows,
// so that every edition writes the same three files from one account.
struct RunLineage {
    LineageTracker tracker;
    std::vector<LineageRow> rows;  // the rows of <run>-lineage.csv so far
    std::vector<GeneCount> counts; // the lines of <run>-genes.csv so far
    // with keepsClades, the clades' shares of the living at each row, which
    // a Muller plot draws; states carry them, so that a run that goes on
    // draws the same picture
    bool keepsClades = false;
    CladeShares clades;
    LineageRowScratch scratch; // what each row reuses; no part of the account
};

// Starts tracking the world: its live bugs become founders at its generation.
// No rows are kept yet.
void startRunLineage(RunLineage& lineage, const World& world, bool keepAll);

// Keeps the clades' shares from the next row on (the ones kept before are
// dropped), or (keep false) none.
void keepCladeShares(RunLineage& lineage, bool keep);

// Keeps the lineage row and the gene counts of the world as it is now, and
// the clades' shares when it keeps them.
void keepLineageRows(RunLineage& lineage, const World& world);

// Forgets the last lineage row and its gene counts, as a pickled world
// forgets the row of now its state was saved with.
void dropLastLineageRows(RunLineage& lineage);

// The three files' bytes, header included, as they stand if the run ended
// now: with `closed`, the rows of now follow the kept ones when the last
// kept is not of the world's generation, as a run's CSV ends on its last turn.
std::string phylogenyCsvBytes(const RunLineage& lineage);
std::string lineageCsvBytes(const RunLineage& lineage, const World& world, bool closed);
std::string geneCountsCsvBytes(const RunLineage& lineage, const World& world, bool closed);
