// The PNG writer against libpng, the writer the pictures were made with
// before: the same settings must give the same bytes, so that no recorded
// picture changes, and libpng must read the pixels back.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "state/indexed_png.h"

namespace {

struct PictureCase {
    const char* name;
    int width;
    int height;
    // At least 1, since the pixel generator takes a remainder by it, and at most 256, since a
    // pixel is one byte.
    int colours;
    int opacityCount; // the last colour transparent when not 0
    PngDeflate deflate;
};

// A field of black with scattered runs of other colours, as a page or the
// icon looks, so that deflate finds both runs and matches.
struct Picture {
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> palette; // colours x 3
    std::vector<std::uint8_t> opacity;

    // The seed is fixed, so a case gives the same picture on every run and a failure can be
    // repeated.
    explicit Picture(const PictureCase& shape)
    {
        std::uint32_t state = 7;
        pixels.resize(static_cast<std::size_t>(shape.width) * static_cast<std::size_t>(shape.height));
        for (std::size_t at = 0; at < pixels.size();) {
            // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The first step
            // gives 7 * 214013 + 2531011 = 4029102; shifted by 16 that is 61, and 61 % 23 + 1
            // makes a run of 16 pixels.
            state = state * 214013u + 2531011u;
            std::size_t run = 1 + (state >> 16) % 23;
            // About one run in four draws a colour, which may again be 0. In the first step
            // 4029102 >> 8 is 15738, whose remainder by 4 is 2, so the picture opens with black.
            auto colour = static_cast<std::uint8_t>((state >> 8) % 4 == 0 ? (state >> 20) % shape.colours : 0);
            // Runs go on across row ends, as the pixels are one flat array; the bound cuts the
            // last run at the picture's end.
            for (; run > 0 && at < pixels.size(); --run)
                pixels[at++] = colour;
        }
        // The cast keeps the low byte: colour 2 gives 74, 175 and 276 - 256 = 20. As 37 is odd,
        // even 256 colours all differ in their first channel, so a swapped entry shows.
        for (int colour = 0; colour < shape.colours; ++colour)
            for (int channel = 0; channel < 3; ++channel)
                palette.push_back(static_cast<std::uint8_t>(colour * 37 + channel * 101));
        // Entries may be fewer than the colours. With 3 colours and a count of 2 they are 255 and
        // 0: colour 1 is transparent, and colour 2 has no entry, which PNG reads as opaque.
        for (int colour = 0; colour < shape.opacityCount; ++colour)
            opacity.push_back(colour == shape.opacityCount - 1 ? 0 : 255);
    }

    // The view only points into the vectors, so the Picture must outlive it and stay unchanged
    // meanwhile.
    IndexedPicture view(const PictureCase& shape) const
    {
        return {pixels.data(), shape.width, shape.height,
                reinterpret_cast<const std::uint8_t(*)[3]>(palette.data()), shape.colours,
                opacity.empty() ? nullptr : opacity.data(), shape.opacityCount};
    }
};

void appendWritten(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// With a null flush function libpng would fall back on its own, which takes the io pointer for a
// FILE, while here it is a string.
void flushNothing(png_structp) {}

// libpng reports errors by longjmp, so everything it touches lives in one
// frame without destructors.
bool writeWithLibpng(const PictureCase& shape, const Picture& picture, std::string& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 when first called; a libpng error in any later call comes back here with
    // another value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendWritten, flushNothing);
    // Level -1 stands for no choice, so libpng's own default stays in force.
    if (shape.deflate.level != -1)
        png_set_compression_level(png, shape.deflate.level);
    if (shape.deflate.runLength)
        png_set_compression_strategy(png, Z_RLE);
    // Each row then reaches deflate as a filter byte of 0 and its plain indices. Another filter
    // would change deflate's input and so the bytes compared.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // The depth is 8 bits even for one or two colours, so a pixel is a whole byte in both the
    // picture and the file.
    png_set_IHDR(png, info, static_cast<png_uint_32>(shape.width), static_cast<png_uint_32>(shape.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    for (int colour = 0; colour < shape.colours; ++colour)
        colours.push_back({picture.palette[3 * colour], picture.palette[3 * colour + 1], picture.palette[3 * colour + 2]});
    png_set_PLTE(png, info, colours.data(), shape.colours);
    if (shape.opacityCount > 0)
        png_set_tRNS(png, info, picture.opacity.data(), shape.opacityCount, nullptr);
    // The setters above only store their values; this writes the chunks before the image data, so
    // palette and opacity must be set by now.
    png_write_info(png, info);
    for (int y = 0; y < shape.height; ++y)
        png_write_row(png, picture.pixels.data() + static_cast<std::size_t>(y) * shape.width);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct Reading {
    const std::string* bytes;
    std::size_t at;
};

void readBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
    // libpng takes a return as all bytes delivered, so a short read has to end in png_error, which
    // jumps back to the setjmp and doesn't return.
    if (reading->at + length > reading->bytes->size())
        png_error(png, "past the end");
    std::memcpy(data, reading->bytes->data() + reading->at, length);
    reading->at += length;
}

struct Decoded {
    // Turned true only after the end chunk is read; after a failure the other fields may be partly
    // filled.
    bool ok = false;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> palette;
    std::vector<std::uint8_t> opacity;
};

bool decodeWithLibpng(const std::string& bytes, Decoded& decoded)
{
    Reading reading{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reading, readBytes);
    png_read_info(png, info);
    int bitDepth = 0;
    png_get_IHDR(png, info, &decoded.width, &decoded.height, &bitDepth, &decoded.colourType, nullptr, nullptr,
                 nullptr);
    png_colorp palette = nullptr;
    int entries = 0;
    // The palette pointer leads into memory libpng owns, so the entries are copied out before the
    // read struct is destroyed.
    png_get_PLTE(png, info, &palette, &entries);
    for (int colour = 0; colour < entries; ++colour)
        decoded.palette.insert(decoded.palette.end(), {palette[colour].red, palette[colour].green, palette[colour].blue});
    png_bytep opacity = nullptr;
    int opaque = 0;
    // Without a tRNS chunk the result is 0 and the vector stays empty, which equals the empty
    // opacity of a picture that has none.
    if (png_get_tRNS(png, info, &opacity, &opaque, nullptr) != 0)
        decoded.opacity.assign(opacity, opacity + opaque);
    decoded.pixels.resize(static_cast<std::size_t>(decoded.width) * decoded.height);
    for (png_uint_32 y = 0; y < decoded.height; ++y)
        png_read_row(png, decoded.pixels.data() + static_cast<std::size_t>(y) * decoded.width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    decoded.ok = true;
    return true;
}

// The IDAT pieces' lengths, in order.
std::vector<std::uint32_t> dataChunkLengths(const std::string& png)
{
    std::vector<std::uint32_t> lengths;
    // The walk starts after the 8 bytes of the PNG signature and needs 8 more for a chunk's length
    // and type.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        // Going through unsigned char keeps a byte of 128 or more from being sign extended and
        // spoiling the bits above it.
        auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i])); };
        // The length is stored high byte first: 00 00 20 00 is 8192.
        std::uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        if (png.compare(at + 4, 4, "IDAT") == 0)
            lengths.push_back(length);
        // Besides its data a chunk has 4 bytes each of length, type and checksum. The header chunk
        // with its 13 bytes leads from 8 to 33.
        at += 12 + length;
    }
    return lengths;
}

constexpr PngDeflate PAGE_DEFLATE{1, true};
constexpr PngDeflate ZLIB_DEFAULT{-1, false};

// What deflate gets is height * (width + 1) bytes, one filter byte a row: 224350 for the page,
// 4160 for the icon, 2 for the single pixel. The tall strip makes 8193 * 2 = 16386, two bytes over
// 16384.
const PictureCase PICTURES[] = {
    // the lab's page: a window of its own size, many IDAT pieces
    {"page", 640, 350, 16, 0, PAGE_DEFLATE},
    // the icon: a smaller window, a transparent colour, zlib's default search
    {"icon", 64, 64, 17, 17, ZLIB_DEFAULT},
    // the stream header names a window smaller than deflate's smallest
    {"single_pixel", 1, 1, 1, 0, PAGE_DEFLATE},
    {"odd_width", 7, 5, 3, 2, PAGE_DEFLATE},
    {"odd_width_default", 333, 41, 256, 0, ZLIB_DEFAULT},
    // just past the size where the window shrinks
    {"tall_strip", 1, 8193, 2, 0, PAGE_DEFLATE},
};

struct IndexedPngTest : ::testing::TestWithParam<PictureCase> {};

TEST_P(IndexedPngTest, IsLibpngsBytesAndReadsBack)
{
    const PictureCase& shape = GetParam();
    Picture picture(shape);
    std::string mine = encodeIndexedPng(picture.view(shape), shape.deflate);
    std::string libpngs;
    ASSERT_TRUE(writeWithLibpng(shape, picture, libpngs));
    EXPECT_EQ(mine.size(), libpngs.size());
    // Compared as a bool, so that a failure does not print two binary strings. The checks go on
    // after a difference, to tell whether the picture can still be read.
    EXPECT_TRUE(mine == libpngs) << "the bytes differ";

    Decoded decoded;
    ASSERT_TRUE(decodeWithLibpng(mine, decoded));
    EXPECT_EQ(decoded.width, static_cast<png_uint_32>(shape.width));
    EXPECT_EQ(decoded.height, static_cast<png_uint_32>(shape.height));
    EXPECT_EQ(decoded.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(decoded.pixels, picture.pixels);
    EXPECT_EQ(decoded.palette, picture.palette);
    EXPECT_EQ(decoded.opacity, picture.opacity);

    std::vector<std::uint32_t> lengths = dataChunkLengths(mine);
    ASSERT_FALSE(lengths.empty());
    // Each piece but the last must be full, at 8192 bytes, libpng's usual buffer size. Adding 1 on
    // the left avoids taking 1 from an unsigned size.
    for (std::size_t piece = 0; piece + 1 < lengths.size(); ++piece)
        EXPECT_EQ(lengths[piece], 8192u);
    EXPECT_GT(lengths.back(), 0u);
    EXPECT_LE(lengths.back(), 8192u);
}

// GoogleTest allows only letters, digits and underscores in these names, and each must be unique,
// which binds the names in PICTURES.
INSTANTIATE_TEST_SUITE_P(Pictures, IndexedPngTest, ::testing::ValuesIn(PICTURES),
                         [](const auto& shown) { return std::string(shown.param.name); });

TEST(IndexedPng, RefusesWhatIsNoPng)
{
    const std::uint8_t pixel = 0;
    const std::uint8_t palette[2][3] = {};
    const std::uint8_t opacity[2] = {0, 0};
    // Each entry breaks one rule: no width, no height, no colours, more than 256 colours, more
    // opacity entries than colours, and an opacity count without a table. The arrays are far
    // shorter than 257 colours, so the refusal has to come before the palette is read.
    const IndexedPicture refused[] = {
        {&pixel, 0, 1, palette, 1, nullptr, 0},
        {&pixel, 1, 0, palette, 1, nullptr, 0},
        {&pixel, 1, 1, palette, 0, nullptr, 0},
        {&pixel, 1, 1, palette, 257, nullptr, 0},
        {&pixel, 1, 1, palette, 1, opacity, 2},
        {&pixel, 1, 1, palette, 1, nullptr, 1},
    };
    for (const IndexedPicture& picture : refused)
        EXPECT_EQ(encodeIndexedPng(picture, PAGE_DEFLATE), "") << picture.width << " x " << picture.height << ", "
                                                               << picture.colours << " colours";
}

} // namespace
