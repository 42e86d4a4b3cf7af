#pragma once

#include <cstdint>
#include <cstdio>

#include "screen/display_surface.h"
#include "state/png_palette.h"


// Writes one page as a 640 x 350 8-bit indexed PNG whose pixel values are the
// colour indexes themselves, so the picture is also the exact world state.
// Closes the file; false when it could not be written completely.
bool writePagePng(std::FILE* file, const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH]);
