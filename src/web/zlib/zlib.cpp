#include "zlib.h"

#include <cstdint>

#include <emscripten.h>

namespace {

struct CrcTable {
    std::uint32_t entries[256];
};

constexpr CrcTable makeCrcTable()
{
    CrcTable table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table.entries[n] = c;
    }
    return table;
}

constexpr CrcTable CRC_TABLE = makeCrcTable();

} // namespace

// Both return the output's length, or -1 when it did not fit or the input is
// not a zlib stream.
EM_JS(int, pakoDeflate, (const Bytef* source, int sourceLength, Bytef* dest, int destCapacity, int level), {
    const out = Module['pako'].deflate(HEAPU8.subarray(source, source + sourceLength), { level: level });
    if (out.length > destCapacity)
        return -1;
    HEAPU8.set(out, dest);
    return out.length;
});

// Inflated piece by piece into the room given, so that a damaged stream that
// would inflate past it stops there instead of filling the memory first.
EM_JS(int, pakoInflate, (const Bytef* source, int sourceLength, Bytef* dest, int destCapacity), {
    let length = 0;
    const inflator = new Module['pako'].Inflate({ chunkSize: 65536 });
    inflator.onData = (piece) => {
        if (length + piece.length > destCapacity)
            throw new RangeError('longer than its room');
        HEAPU8.set(piece, dest + length);
        length += piece.length;
    };
    try {
        inflator.push(HEAPU8.subarray(source, source + sourceLength), true);
    } catch (error) {
        return -1;
    }
    return inflator.err === 0 && inflator.ended ? length : -1;
});

uLong crc32(uLong crc, const Bytef* buffer, uInt length)
{
    if (buffer == nullptr)
        return 0;
    std::uint32_t c = static_cast<std::uint32_t>(crc) ^ 0xffffffffu;
    for (uInt i = 0; i < length; ++i)
        c = CRC_TABLE.entries[(c ^ buffer[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// zlib 1.2.13's bound for its default window and memory settings.
uLong compressBound(uLong sourceLength)
{
    return sourceLength + (sourceLength >> 12) + (sourceLength >> 14) + (sourceLength >> 25) + 13;
}

int compress2(Bytef* dest, uLongf* destLength, const Bytef* source, uLong sourceLength, int level)
{
    int length = pakoDeflate(source, static_cast<int>(sourceLength), dest, static_cast<int>(*destLength), level);
    if (length < 0)
        return Z_BUF_ERROR;
    *destLength = static_cast<uLongf>(length);
    return Z_OK;
}

int uncompress(Bytef* dest, uLongf* destLength, const Bytef* source, uLong sourceLength)
{
    int length = pakoInflate(source, static_cast<int>(sourceLength), dest, static_cast<int>(*destLength));
    if (length < 0)
        return Z_DATA_ERROR;
    *destLength = static_cast<uLongf>(length);
    return Z_OK;
}
