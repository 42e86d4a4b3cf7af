#pragma once

#include <cstdint>
#include <cstdio>

#include "screen/display_surface.h"

// The program's 16 colours as 8-bit levels: colour 0 black, the others from
// the palette that graphics set-up gives, a 6-bit level L as round(L*255/63).
void pngPalette(std::uint8_t out[COLOUR_COUNT][3]);

// Writes one page as a 640 x 350 8-bit indexed PNG whose pixel values are the
// colour indexes themselves, so the picture is also the exact world state.
// Closes the file; false when it could not be written completely.
bool writePagePng(std::FILE* file, const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH]);
