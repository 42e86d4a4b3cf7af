#include <cstddef>
#include <cstdint>
#include <string_view>

#include <memory>

#include "entries.h"
#include "world/world.h"

// A run is long, so an input buys a few turns of a full store or up to 30 of
// a small one; that keeps each input well under the hang limit.
constexpr std::int32_t TURN_LIMIT = 30;
constexpr std::int64_t BUG_TURN_LIMIT = 60000;

// The first byte picks the display flags that keys switch during a run; the
// rest is the settings file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RunFlags flags;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.empty()) {
        flags.generationDisplay = static_cast<std::int16_t>(data[0] & 1);
        flags.autoAverages = static_cast<std::int16_t>((data[0] >> 1) & 1);
        flags.colourMode = static_cast<std::int16_t>((data[0] >> 2) & 1);
        flags.autoAveragesUpTo = 500;
        bytes.remove_prefix(1);
    }
    auto world = std::make_unique<World>();
    runSettingsBytes(*world, bytes, TURN_LIMIT, BUG_TURN_LIMIT, flags);
    return 0;
}
