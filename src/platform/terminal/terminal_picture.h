#pragma once

#include <cstddef>

#include "screen/display_surface.h"

// A terminal shows graphics as the text the program wrote into them: the
// status line of the world page, or the whole of page 1 (help and hide).
struct TerminalPicture {
    int page = -1; // the page last shown; -1: nothing shown since the screen was cleared
    char text[TEXT_ROWS][TEXT_COLUMNS];
};

// The escape sequences and text that bring the terminal from what it last
// showed to the visible page of the surface, written into out; 0 when the
// terminal already shows it. out holds PICTURE_BYTES.
constexpr std::size_t PICTURE_BYTES = TEXT_ROWS * (TEXT_COLUMNS + 16) + 16;
std::size_t updateTerminalPicture(TerminalPicture& shown, const DisplaySurface& screen, char* out);

// The rows of a page that a terminal shows.
int pictureRows(int page);
