#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/terminal/field_picture.h"
#include "platform/terminal/picture_encoder.h"
#include "screen/display_surface.h"

// A terminal shows graphics as the text the program wrote into them: the
// status line of the world page, or the whole of page 1 (help and hide).
// Under the status line of the world page it shows the page as a picture,
// when the terminal is large enough and the picture is not switched off.
struct TerminalPicture {
    int page = -1; // the page last shown; -1: nothing shown since the screen was cleared
    char text[TEXT_ROWS][TEXT_COLUMNS];
    PictureEncoder encoder;
    PictureLayout layout; // width 0: the status line alone
    // the world page as the picture last showed it, so that only the rows
    // that changed are sent again
    std::uint8_t shownPixels[SCREEN_HEIGHT][SCREEN_WIDTH];
    std::uint8_t shownPalette[COLOUR_COUNT][3];
    std::vector<PictureCell> shownCells;     // row by row
    std::vector<std::uint8_t> shownSamples;  // row by row, as sampleRows gives them
    std::vector<std::uint8_t> rowSamples;    // one picture row's samples
    std::vector<std::uint8_t> rowPixels;     // one picture row's RGBA
    std::vector<char> bytes;             // what one update writes
};

// Chooses the picture's style from the environment (see pictureStyleFor);
// with none, the terminal shows text alone.
void startTerminalPicture(TerminalPicture& shown, const char* const* environment);
void stopTerminalPicture(TerminalPicture& shown);

// Fits the picture to the terminal's size in cells and, where known, in
// pixels (0 when not); the next update shows everything again.
void sizeTerminalPicture(TerminalPicture& shown, int columns, int rows, int pixelWidth, int pixelHeight);

// The escape sequences and text that bring the terminal from what it last
// showed to the visible page of the surface; empty when the terminal already
// shows it. The bytes live in `shown` until the next update.
std::string_view updateTerminalPicture(TerminalPicture& shown, const DisplaySurface& screen);

// The rows of a page that a terminal shows as text.
int pictureRows(int page);
