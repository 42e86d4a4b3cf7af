#include "zlib.h"

#include <cstdint>
#include <cstring>
#include <vector>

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

struct DeflateState {
    int level;
    int windowBits;
    int memLevel;
    int strategy;
    std::vector<Bytef> output;
    std::size_t handedOut;
    bool deflated;
};

// Both return the output's length, or -1 when it did not fit or the input is
// not a zlib stream.
EM_JS(int, pakoDeflate, (const Bytef* source, int sourceLength, Bytef* dest, int destCapacity, int level,
                         int windowBits, int memLevel, int strategy), {
    const out = Module['pako'].deflate(HEAPU8.subarray(source, source + sourceLength),
                                       { level, windowBits, memLevel, strategy });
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

// The open inflators, by handle, kept with the module. Each holds the pieces
// it inflated that were not yet taken.
EM_JS(int, pakoInflatorOpen, (), {
    if (!Module['inflators'])
        Module['inflators'] = { next: 1, open: new Map() };
    const inflators = Module['inflators'];
    const entry = { inflator: new Module['pako'].Inflate({ chunkSize: 65536 }), pieces: [], at: 0 };
    entry.inflator.onData = (piece) => entry.pieces.push(piece.slice());
    const handle = inflators.next++;
    inflators.open.set(handle, entry);
    return handle;
});

EM_JS(void, pakoInflatorClose, (int handle), {
    Module['inflators'].open.delete(handle);
});

// Moves up to `room` inflated bytes to `out`, giving the inflator input in
// small pieces only while it has no bytes waiting, so that what a small
// stream inflates to is never held whole. Returns the bytes moved, or -1 for
// a broken stream; `taken` gets the `input` bytes used, `ended` 1 once the
// stream ended and every byte of it was moved.
EM_JS(int, pakoInflatorMove, (int handle, const Bytef* input, int inputLength, int* taken, Bytef* out, int room, int* ended), {
    const entry = Module['inflators'].open.get(handle);
    if (entry.inflator.err !== 0)
        return -1;
    let moved = 0;
    let used = 0;
    while (moved < room) {
        if (entry.pieces.length > 0) {
            const piece = entry.pieces[0];
            const length = Math.min(piece.length - entry.at, room - moved);
            HEAPU8.set(piece.subarray(entry.at, entry.at + length), out + moved);
            moved += length;
            entry.at += length;
            if (entry.at === piece.length) {
                entry.pieces.shift();
                entry.at = 0;
            }
            continue;
        }
        if (entry.inflator.ended || used === inputLength)
            break;
        const length = Math.min(16384, inputLength - used);
        entry.inflator.push(HEAPU8.subarray(input + used, input + used + length), false);
        used += length;
        if (entry.inflator.err !== 0)
            return -1;
    }
    HEAP32[taken >> 2] = used;
    HEAP32[ended >> 2] = entry.inflator.ended && entry.pieces.length === 0 ? 1 : 0;
    return moved;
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
    int length = pakoDeflate(source, static_cast<int>(sourceLength), dest, static_cast<int>(*destLength), level,
                             15, 8, Z_DEFAULT_STRATEGY);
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

int inflateInit(z_stream* stream)
{
    stream->total_out = 0;
    stream->handle = pakoInflatorOpen();
    return Z_OK;
}

int inflate(z_stream* stream, int)
{
    int taken = 0;
    int ended = 0;
    int moved = pakoInflatorMove(stream->handle, stream->next_in, static_cast<int>(stream->avail_in), &taken,
                                 stream->next_out, static_cast<int>(stream->avail_out), &ended);
    if (moved < 0)
        return Z_DATA_ERROR;
    stream->next_in += taken;
    stream->avail_in -= static_cast<uInt>(taken);
    stream->next_out += moved;
    stream->avail_out -= static_cast<uInt>(moved);
    stream->total_out += static_cast<uLong>(moved);
    if (ended != 0)
        return Z_STREAM_END;
    return moved == 0 && taken == 0 ? Z_BUF_ERROR : Z_OK;
}

int inflateEnd(z_stream* stream)
{
    pakoInflatorClose(stream->handle);
    return Z_OK;
}

int deflateInit2(z_streamp stream, int level, int method, int windowBits, int memLevel, int strategy)
{
    if (stream == nullptr || method != Z_DEFLATED)
        return Z_STREAM_ERROR;
    stream->state = new DeflateState{level, windowBits, memLevel, strategy, {}, 0, false};
    stream->total_in = 0;
    stream->total_out = 0;
    return Z_OK;
}

int deflate(z_streamp stream, int flush)
{
    if (stream == nullptr || stream->state == nullptr || flush != Z_FINISH)
        return Z_STREAM_ERROR;
    DeflateState& state = *stream->state;
    if (!state.deflated) {
        // zlib's conservative bound, for any window and memory settings
        uLong room = stream->avail_in + ((stream->avail_in + 7) >> 3) + ((stream->avail_in + 63) >> 6) + 11;
        state.output.resize(room);
        int length = pakoDeflate(stream->next_in, static_cast<int>(stream->avail_in), state.output.data(),
                                 static_cast<int>(room), state.level, state.windowBits, state.memLevel,
                                 state.strategy);
        if (length < 0)
            return Z_STREAM_ERROR;
        state.output.resize(static_cast<std::size_t>(length));
        stream->next_in += stream->avail_in;
        stream->total_in += stream->avail_in;
        stream->avail_in = 0;
        state.deflated = true;
    }
    std::size_t left = state.output.size() - state.handedOut;
    std::size_t piece = left < stream->avail_out ? left : stream->avail_out;
    std::memcpy(stream->next_out, state.output.data() + state.handedOut, piece);
    state.handedOut += piece;
    stream->next_out += piece;
    stream->avail_out -= static_cast<uInt>(piece);
    stream->total_out += piece;
    return state.handedOut == state.output.size() ? Z_STREAM_END : Z_OK;
}

int deflateEnd(z_streamp stream)
{
    if (stream == nullptr || stream->state == nullptr)
        return Z_STREAM_ERROR;
    delete stream->state;
    stream->state = nullptr;
    return Z_OK;
}
