#pragma once

#include <cstddef>
#include <cstdint>

struct RunLineage;

// A run left going for hours keeps a lineage row and its gene counts (some
// hundreds of bytes on a crowded world) at every CSV row, and every state it
// saves carries them all. Bounded, it keeps at most about MOST_LINEAGE_ROWS
// of them, spread evenly: the first, and then only those at every stride-th
// CSV row, the stride the least power of two that holds the generations the
// rows span to that many. The stride follows from the rows alone, so a run
// loaded from a bounded run's state goes on thinning as that run would.
constexpr std::size_t MOST_LINEAGE_ROWS = 2048;

// The stride, in CSV rows, of a bounded history that spans `span` generations
// with a CSV row every `every`.
std::int32_t lineageRowStride(std::int64_t span, std::int32_t every, std::size_t most = MOST_LINEAGE_ROWS);

// Drops the lineage rows, with their gene counts, that fall between the
// stride's; the files then hold the rows kept, and the world is untouched. A
// lineage that keeps its clades' shares row for row is left whole.
void boundLineageRows(RunLineage& lineage, std::int32_t every, std::size_t most = MOST_LINEAGE_ROWS);
