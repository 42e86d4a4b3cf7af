#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct RunLineage;
struct StateUnpacker;
struct StateWriter;
struct World;

// The lineage section of a state file, which follows the CSV rows in the
// binary state: the next id, the kept organisms in id order (each naming its
// parent by its place in that order), the organism of each live bug's slot,
// then the lineage rows and the gene counts so far, and the clades' shares
// at those rows when they are kept. Its header line gives what the reader
// must expect, "lineage: extant 1234 201 5678" or "lineage: extant 1234 201
// 5678 clades 57 3000": which organisms are kept, how many organisms, rows
// and counts follow, and how many clades and counts of their members.
struct LineageSizes {
    bool keepAll = false;
    std::int64_t organisms = 0;
    std::int64_t rows = 0;
    std::int64_t counts = 0;
    bool clades = false;
    std::int64_t cladeCount = 0;
    std::int64_t memberCounts = 0; // every clade's count at each row from its first
};

// Bounds on what a header may ask for, far past any run.
constexpr std::int64_t MOST_ORGANISMS = std::int64_t{1} << 28;
constexpr std::int64_t MOST_GENE_COUNTS = std::int64_t{1} << 28;
constexpr std::int64_t MOST_CLADES = std::int64_t{1} << 28;
constexpr std::int64_t MOST_MEMBER_COUNTS = std::int64_t{1} << 30;

LineageSizes lineageSizesOf(const RunLineage& lineage);

// "extant 1234 201 5678" (and " clades 57 3000"), the header line's value.
std::string lineageSizesText(const LineageSizes& sizes);

// Reads the header line's value; the problem, empty when it is sizes.
std::string readLineageSizes(std::string_view text, LineageSizes& sizes);

// The section's length for a world of `population` bugs.
std::int64_t lineageSectionBytes(const LineageSizes& sizes, std::int64_t population);

void writeLineageSection(StateWriter& out, const RunLineage& lineage, const World& world);

// Reads the section and checks it against the world it goes with, a few
// thousand records at a time so that nothing is held that was not checked;
// the problem, empty when it is a lineage of that world.
std::string readLineageSection(StateUnpacker& data, const LineageSizes& sizes, const World& world,
                               std::unique_ptr<RunLineage>& lineage);
