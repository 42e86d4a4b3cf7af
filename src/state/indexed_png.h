#pragma once

#include <cstdint>
#include <string>

// How hard deflate works on a picture's rows: zlib's level (-1 for zlib's
// default), and whether it looks for runs of one byte only.
struct PngDeflate {
    int level;
    bool runLength;
};

// A picture of colour indexes with its palette; the first opacityCount
// colours may carry an opacity (0 transparent, 255 opaque), the rest are
// opaque.
struct IndexedPicture {
    const std::uint8_t* pixels; // width x height indexes, row after row
    int width;
    int height;
    const std::uint8_t (*palette)[3]; // red, green and blue of each colour
    int colours; // 1 to 256
    const std::uint8_t* opacity; // nullptr when opacityCount is 0
    int opacityCount;
};

// The picture as an 8-bit indexed PNG: the chunks IHDR, PLTE, tRNS (when
// some colour has an opacity), IDAT pieces of at most 8192 bytes and IEND;
// rows unfiltered, deflated with a window no larger than a small picture
// needs. Empty when the picture is no PNG (a side of 0, a palette of no
// colours or of more than 256) or deflate failed.
std::string encodeIndexedPng(const IndexedPicture& picture, PngDeflate deflate);
