#include "lab/inspect.h"

#include <cstdio>
#include <memory>

#include "state/csv_row.h"
#include "lab/output_files.h"
#include "lab/state_files.h"
#include "lab/sweep.h"
#include "world/measure.h"
#include "world/world.h"

int runInspect(const std::string& path)
{
    auto world = std::make_unique<World>();
    WorldState state;
    std::string error = readStateFile(path, *world, state);
    std::string bytes;
    if (error.empty() && !readWholeFile(path, bytes))
        error = "cannot read " + path;
    if (!error.empty()) {
        std::fprintf(stderr, "genota-lab: %s\n", error.c_str());
        return EXIT_USAGE;
    }
    std::string text = stateHeaderText(bytes);
    RunRow row = measureWorld(*world);
    char mean[32];
    for (int gene = 0; gene < GENE_COUNT; ++gene) {
        formatMean(row.geneSums[gene], row.population, mean);
        text += "gene" + std::to_string(gene) + " mean: " + mean + "\n";
    }
    formatMean(row.sizeSum, row.population, mean);
    text += std::string("size mean: ") + mean + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? EXIT_OK : EXIT_USAGE;
}
