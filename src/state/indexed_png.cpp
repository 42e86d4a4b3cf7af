#include "state/indexed_png.h"

#include <zlib.h>

#include <cstddef>
#include <vector>

namespace {

constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t IDAT_BYTES = 8192;
constexpr int LARGEST_WINDOW_BITS = 15;
constexpr int MEMORY_LEVEL = 8;
// zlib's deflate keeps this many bytes of look-ahead beyond its window
constexpr std::uint64_t LOOK_AHEAD = 262;
constexpr std::uint64_t SMALL_PICTURE = 16384;

// PNG's numbers are 4 bytes, the highest first.
void putNumber(unsigned char at[4], std::uint32_t value)
{
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

void appendNumber(std::string& out, std::uint32_t value)
{
    unsigned char bytes[4];
    putNumber(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void appendChunk(std::string& out, const char type[4], const unsigned char* data, std::size_t length)
{
    appendNumber(out, static_cast<std::uint32_t>(length));
    out.append(type, 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    // zlib's checksum at nullptr starts afresh, so an empty chunk asks for none
    if (length > 0) {
        out.append(reinterpret_cast<const char*>(data), length);
        crc = crc32(crc, data, static_cast<uInt>(length));
    }
    appendNumber(out, static_cast<std::uint32_t>(crc));
}

bool isPng(const IndexedPicture& picture)
{
    return picture.width > 0 && picture.height > 0 && picture.colours >= 1 && picture.colours <= 256
        && picture.opacityCount >= 0 && picture.opacityCount <= picture.colours
        && (picture.opacityCount == 0 || picture.opacity != nullptr);
}

// The bytes deflate takes: each row behind its filter byte, 0 for none.
std::uint64_t rowBytes(const IndexedPicture& picture)
{
    return (static_cast<std::uint64_t>(picture.width) + 1) * static_cast<std::uint64_t>(picture.height);
}

// A small picture is deflated in a smaller window, halved while the rows and
// deflate's look-ahead still fit in half of it.
int windowBits(std::uint64_t rows)
{
    int bits = LARGEST_WINDOW_BITS;
    if (rows <= SMALL_PICTURE)
        for (std::uint64_t half = std::uint64_t{1} << (bits - 1); rows + LOOK_AHEAD <= half; half >>= 1)
            --bits;
    return bits;
}

// The stream's header then names the smallest window that holds every row,
// which may be smaller than the window deflate worked in; the check bits of
// its second byte follow.
void tightenHeader(unsigned char header[2], std::uint64_t rows)
{
    if (rows > SMALL_PICTURE || (header[0] & 0x0f) != Z_DEFLATED || (header[0] & 0xf0) > 0x70)
        return;
    unsigned int info = header[0] >> 4;
    std::uint64_t half = std::uint64_t{1} << (info + 7);
    if (rows > half)
        return;
    do {
        half >>= 1;
        --info;
    } while (info > 0 && rows <= half);
    unsigned int method = (header[0] & 0x0fu) | (info << 4);
    unsigned int flags = header[1] & 0xe0u;
    flags += 0x1f - ((method << 8) + flags) % 0x1f;
    header[0] = static_cast<unsigned char>(method);
    header[1] = static_cast<unsigned char>(flags);
}

void appendHeader(std::string& out, const IndexedPicture& picture)
{
    unsigned char header[13];
    putNumber(header, static_cast<std::uint32_t>(picture.width));
    putNumber(header + 4, static_cast<std::uint32_t>(picture.height));
    header[8] = 8; // bits per index
    header[9] = 3; // indexed colour
    header[10] = 0; // deflate
    header[11] = 0; // the one filter method
    header[12] = 0; // not interlaced
    appendChunk(out, "IHDR", header, sizeof header);
}

void appendPalette(std::string& out, const IndexedPicture& picture)
{
    unsigned char levels[256 * 3];
    std::size_t length = 0;
    for (int colour = 0; colour < picture.colours; ++colour)
        for (int channel = 0; channel < 3; ++channel)
            levels[length++] = picture.palette[colour][channel];
    appendChunk(out, "PLTE", levels, length);
    if (picture.opacityCount > 0)
        appendChunk(out, "tRNS", picture.opacity, static_cast<std::size_t>(picture.opacityCount));
}

bool appendImageData(std::string& out, const IndexedPicture& picture, PngDeflate settings)
{
    std::uint64_t length = rowBytes(picture);
    if (length > 0xffffffffu)
        return false; // more than one deflate call takes
    std::vector<Bytef> rows(static_cast<std::size_t>(length));
    std::size_t width = static_cast<std::size_t>(picture.width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y)
        for (std::size_t x = 0; x < width; ++x)
            rows[y * (width + 1) + 1 + x] = picture.pixels[y * width + x];

    z_stream stream{};
    if (deflateInit2(&stream, settings.level, Z_DEFLATED, windowBits(length), MEMORY_LEVEL,
                     settings.runLength ? Z_RLE : Z_DEFAULT_STRATEGY)
        != Z_OK)
        return false;
    stream.next_in = rows.data();
    stream.avail_in = static_cast<uInt>(length);
    unsigned char piece[IDAT_BYTES];
    bool first = true;
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = piece;
        stream.avail_out = IDAT_BYTES;
        status = deflate(&stream, Z_FINISH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        std::size_t made = IDAT_BYTES - stream.avail_out;
        if (first && made >= 2)
            tightenHeader(piece, length);
        first = false;
        if (made > 0)
            appendChunk(out, "IDAT", piece, made);
    }
    deflateEnd(&stream);
    return status == Z_STREAM_END;
}

} // namespace

std::string encodeIndexedPng(const IndexedPicture& picture, PngDeflate deflate)
{
    if (!isPng(picture))
        return {};
    std::string out(reinterpret_cast<const char*>(SIGNATURE), sizeof SIGNATURE);
    appendHeader(out, picture);
    appendPalette(out, picture);
    if (!appendImageData(out, picture, deflate))
        return {};
    appendChunk(out, "IEND", nullptr, 0);
    return out;
}
