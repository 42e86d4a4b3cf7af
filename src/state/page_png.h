#pragma once

#include <cstdint>
#include <string>

#include "screen/display_surface.h"

// One page as a 640 x 350 8-bit indexed PNG whose pixel values are the
// colour indexes themselves, in the program's 16 colours, so that the picture
// is also the exact world state. The same bytes in every edition; empty only
// when deflate failed.
std::string encodePagePng(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH]);
