#include <cstddef>
#include <cstdint>
#include <string_view>

#include "entries.h"

// The first byte's lowest bit asks for the checksum to be made good; the rest
// is the state file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    readStateBytes(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), (data[0] & 1) != 0);
    return 0;
}
