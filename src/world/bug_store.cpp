/*
 * Copies a bug between slots, one parallel array at a time.
 */
#include "world/bug_store.h"

// A BugStore array left out here would keep the old bug's value in `to`.
void copyBug(BugStore& bugs, std::int16_t from, std::int16_t to)
{
    for (int k = 0; k < GENE_COUNT; ++k)
        bugs.genes[to][k] = bugs.genes[from][k];
    bugs.energy[to] = bugs.energy[from];
    bugs.x[to] = bugs.x[from];
    bugs.y[to] = bugs.y[from];
    bugs.heading[to] = bugs.heading[from];
    bugs.age[to] = bugs.age[from];
    bugs.size[to] = bugs.size[from];
}
