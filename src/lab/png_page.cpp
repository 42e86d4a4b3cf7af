#include "lab/png_page.h"

#include <csetjmp>
#include <cstdio>

#include <png.h>
#include <zlib.h>

// The lab says what failed in its own one line, so libpng says nothing.
[[noreturn]] static void onPngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

static void onPngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp, so everything it touches lives in one
// frame without destructors.
static bool writeRows(std::FILE* file, const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH])
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // A page is long runs of black with small squares of a few colours: a
    // run-length search compresses it to within a fifth of the default
    // search's size in a quarter of the time, which was most of the time
    // of a short run.
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, SCREEN_WIDTH, SCREEN_HEIGHT, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::uint8_t levels[COLOUR_COUNT][3];
    pngPalette(levels);
    png_color palette[COLOUR_COUNT];
    for (int colour = 0; colour < COLOUR_COUNT; ++colour)
        palette[colour] = png_color{levels[colour][0], levels[colour][1], levels[colour][2]};
    png_set_PLTE(png, info, palette, COLOUR_COUNT);
    png_write_info(png, info);
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        png_write_row(png, const_cast<png_bytep>(page[y]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writePagePng(std::FILE* file, const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH])
{
    bool written = writeRows(file, page);
    if (std::fflush(file) != 0 || std::ferror(file))
        written = false;
    if (std::fclose(file) != 0)
        written = false;
    return written;
}
