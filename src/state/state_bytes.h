#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The state file's binary pieces: numbers little-endian whatever the machine,
// and the binary state unpacked a piece at a time.

struct StateWriter {
    std::string out;
    void u8(unsigned value) { out.push_back(static_cast<char>(value & 0xFF)); }
    void u32(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            u8((value >> shift) & 0xFF);
    }
    void i16(std::int16_t value)
    {
        auto bits = static_cast<std::uint16_t>(value);
        u8(bits & 0xFF);
        u8(bits >> 8);
    }
    void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    void i64(std::int64_t value)
    {
        auto bits = static_cast<std::uint64_t>(value);
        u32(static_cast<std::uint32_t>(bits));
        u32(static_cast<std::uint32_t>(bits >> 32));
    }
    void bytes(const void* data, std::size_t length) { out.append(static_cast<const char*>(data), length); }
};

// Reads stay inside the bytes: past their end every value reads as 0 and the
// reader remembers it ran short.
struct StateReader {
    std::string_view in;
    std::size_t at = 0;
    bool shortOfBytes = false;

    unsigned u8()
    {
        if (at >= in.size()) {
            shortOfBytes = true;
            return 0;
        }
        return static_cast<unsigned char>(in[at++]);
    }
    std::uint32_t u32()
    {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8)
            value |= static_cast<std::uint32_t>(u8()) << shift;
        return value;
    }
    std::int16_t i16()
    {
        unsigned low = u8();
        unsigned high = u8();
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64()
    {
        std::uint64_t low = u32();
        std::uint64_t high = u32();
        return static_cast<std::int64_t>(low | high << 32);
    }
    void bytes(void* data, std::size_t length)
    {
        if (in.size() - at < length || at > in.size()) {
            shortOfBytes = true;
            std::memset(data, 0, length);
            at = in.size();
            return;
        }
        std::memcpy(data, in.data() + at, length);
        at += length;
    }
};

// The binary state's bytes in order, unpacked on the way when they are
// compressed, so that the reader holds only the rows it has checked and a
// header's lengths alone make it allocate nothing.
struct StateUnpacker {
    std::string_view stored;
    bool compressed = false;
    std::size_t at = 0;
    z_stream stream{};
    bool open = false;
    bool ended = false;

    StateUnpacker(std::string_view bytes, bool packed) : stored(bytes), compressed(packed) {}
    StateUnpacker(const StateUnpacker&) = delete;
    StateUnpacker& operator=(const StateUnpacker&) = delete;
    ~StateUnpacker()
    {
        if (open)
            inflateEnd(&stream);
    }

    // The next `length` bytes; false when the state has fewer or they do not unpack.
    bool take(unsigned char* out, std::size_t length)
    {
        if (!compressed) {
            if (stored.size() - at < length)
                return false;
            std::memcpy(out, stored.data() + at, length);
            at += length;
            return true;
        }
        if (!open) {
            if (inflateInit(&stream) != Z_OK)
                return false;
            open = true;
            // the header bounds the stored length far below 4 GiB
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.data()));
            stream.avail_in = static_cast<uInt>(stored.size());
        }
        stream.next_out = out;
        stream.avail_out = static_cast<uInt>(length);
        while (stream.avail_out > 0) {
            if (ended)
                return false;
            int status = inflate(&stream, Z_NO_FLUSH);
            if (status == Z_STREAM_END)
                ended = true;
            else if (status != Z_OK)
                return false;
        }
        return true;
    }

    // Every byte taken: the stream ends with the last of them.
    bool finished()
    {
        if (!compressed)
            return at == stored.size();
        if (!open)
            return false;
        unsigned char spare = 0;
        stream.next_out = &spare;
        stream.avail_out = 1;
        while (!ended && stream.avail_out == 1) {
            int status = inflate(&stream, Z_NO_FLUSH);
            if (status == Z_STREAM_END)
                ended = true;
            else if (status != Z_OK)
                return false;
        }
        return ended && stream.avail_out == 1;
    }
};

