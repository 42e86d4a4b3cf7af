#include "entries.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "state/run_lineage.h"
#include "state/world_state.h"
#include "world/run.h"
#include "world/world.h"

// A flipped bit almost always breaks the checksum, which the reader tests
// first; with the checksum made good again the fuzzer reaches every check
// after it.
static std::string withGoodChecksum(std::string_view bytes)
{
    std::string fixed(bytes);
    if (fixed.size() < 4)
        return fixed;
    fixed.resize(fixed.size() - 4);
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(fixed.data()), static_cast<uInt>(fixed.size()));
    for (int shift = 0; shift < 32; shift += 8)
        fixed.push_back(static_cast<char>((crc >> shift) & 0xFF));
    return fixed;
}

void readStateBytes(std::string_view bytes, bool mendChecksum)
{
    auto world = std::make_unique<World>();
    WorldState state;
    std::string read = mendChecksum ? withGoodChecksum(bytes) : std::string(bytes);
    std::unique_ptr<RunLineage> lineage;
    if (!decodeState(read, *world, state, &lineage).empty())
        return;
    LineageTracker* tracker = lineage == nullptr ? nullptr : &lineage->tracker;
    // a world the reader takes must run like any other; huge squares (a size
    // may grow to 32767) cost a whole page each, so only a bounded world runs
    checkWorldBounds(*world);
    std::int64_t pixels = 0;
    for (int slot = 1; slot <= world->population; ++slot) {
        std::int64_t side = std::int64_t{world->bugs.size[slot]} + 1;
        pixels += std::min<std::int64_t>(side * side, SCREEN_WIDTH * SCREEN_HEIGHT);
    }
    for (int turn = 0; turn < 3 && world->population > 0 && pixels < 20'000'000; ++turn) {
        runTurn(*world, tracker);
        checkWorldBounds(*world);
    }
    // the clades a state carries go on being counted from its tree; the row
    // is not one of the lineage's, so the state written below leaves them out
    if (lineage != nullptr && lineage->keepsClades)
        appendCladeRow(lineage->clades, lineage->tracker, *world);
    // and write again as a state the reader takes
    // (a lineage's rows stay those of the state, all before the world's generation)
    std::string again = encodeState(*world, state, lineage.get());
    auto reread = std::make_unique<World>();
    if (!decodeState(again, *reread, state).empty())
        __builtin_trap();
}
