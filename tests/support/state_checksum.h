#pragma once

#include <string>

#include <zlib.h>

// A state's bytes with the CRC of everything before its last four bytes put
// there, as the writer puts it: a test that edits a state makes it whole again.
inline std::string withChecksum(std::string bytes)
{
    bytes.resize(bytes.size() - 4);
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((crc >> shift) & 0xFF));
    return bytes;
}
