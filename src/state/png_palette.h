#pragma once

#include <cstdint>

#include "screen/display_surface.h"

// The program's 16 colours as 8-bit levels: colour 0 black, the others from
// the palette that graphics set-up gives, a 6-bit level L as round(L*255/63).
void pngPalette(std::uint8_t out[COLOUR_COUNT][3]);
