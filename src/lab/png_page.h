#pragma once

#include <cstdint>
#include <cstdio>

#include "screen/display_surface.h"

// Writes one page's PNG, the bytes every edition makes of it, to a file.
// Closes the file; false when it could not be written completely.
bool writePagePng(std::FILE* file, const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH]);
