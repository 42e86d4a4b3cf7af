/*
 * Prints a saved state as text: the header found in the file, then means measured on the world
 * loaded from it, and the figures of its lineage when it has one. The path is read twice, once by
 * readStateFile into the world and once as raw bytes for the header. Everything gathers in one
 * string, so a file that fails to load leaves standard output empty.
 */
#include "lab/inspect.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "state/csv_row.h"
#include "state/lineage_files.h"
#include "state/lineage_state.h"
#include "state/run_lineage.h"
#include "lab/output_files.h"
#include "lab/state_files.h"
#include "lab/sweep.h"
#include "platform/printable_text.h"
#include "world/measure.h"
#include "world/world.h"

int runInspect(const std::string& path)
{
    auto world = std::make_unique<World>();
    WorldState state;
    // When this is still null after the reading, the lines about founders and the tree are left
    // out.
    std::unique_ptr<RunLineage> lineage;
    std::string error = readStateFile(path, *world, state, &lineage);
    std::string bytes;
    if (error.empty() && !readWholeFile(path, bytes))
        error = "cannot read " + path;
    if (!error.empty()) {
        std::fprintf(stderr, "genota-lab: %s\n", error.c_str());
        return EXIT_USAGE;
    }
    // the header's texts come from whoever wrote the file: a byte a terminal
    // would obey shows as \xNN, and each line ends as it did
    std::string header = stateHeaderText(bytes);
    std::string text;
    // A last line without a newline makes find return npos; min cuts that to the header's end, and
    // end + 1 then stops the loop.
    for (std::size_t at = 0; at < header.size();) {
        std::size_t end = std::min(header.find('\n', at), header.size());
        text += printableWhole(std::string_view(header).substr(at, end - at)) + "\n";
        at = end + 1;
    }
    RunRow row = measureWorld(*world);
    char mean[32];
    for (int gene = 0; gene < GENE_COUNT; ++gene) {
        formatMean(row.geneSums[gene], row.population, mean);
        text += "gene" + std::to_string(gene) + " mean: " + mean + "\n";
    }
    formatMean(row.sizeSum, row.population, mean);
    text += std::string("size mean: ") + mean + "\n";
    if (lineage != nullptr) {
        const LineageRow now = lineageRowOf(lineage->tracker, *world);
        const LineageSizes sizes = lineageSizesOf(*lineage);
        text += "founder lines: " + std::to_string(now.lines) + "\n";
        const std::string none = now.living > 0 ? "none, more than one founder line lives" : "none, no bug lives";
        text += "last common ancestor: " + (now.mrcaTime >= 0 ? "of generation " + std::to_string(now.mrcaTime) : none)
                + "\n";
        text += "tree: " + std::to_string(sizes.organisms) + " organisms kept ("
                + (sizes.keepAll ? "every organism" : "the living and their ancestors") + ")\n";
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Output may still sit in the buffer, so the flush lets a failed write, as on a full disk,
    // reach the exit status.
    return std::fflush(stdout) == 0 ? EXIT_OK : EXIT_USAGE;
}
