#include "state/page_png.h"

#include "state/indexed_png.h"
#include "state/png_palette.h"

std::string encodePagePng(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH])
{
    std::uint8_t palette[COLOUR_COUNT][3];
    pngPalette(palette);
    // A page is long runs of black with small squares of a few colours: a
    // run-length search compresses it to within a fifth of the default
    // search's size in a quarter of the time, which was most of the time
    // of a short run.
    PngDeflate deflate{1, true};
    return encodeIndexedPng({&page[0][0], SCREEN_WIDTH, SCREEN_HEIGHT, palette, COLOUR_COUNT, nullptr, 0}, deflate);
}
