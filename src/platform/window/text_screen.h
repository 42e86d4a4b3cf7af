#pragma once

#include <string_view>

#include "screen/display_surface.h"

// The PC's text mode as the window shows it: 80 x 25 characters, written as
// a teletype writes them, wrapping after column 80 and scrolling at row 25.
struct TextScreen {
    char cells[TEXT_ROWS][TEXT_COLUMNS];
    int row;    // 0-based position of the next character
    int column; // 0-based
};

// Blank screen, position top left.
void clearTextScreen(TextScreen& screen);

// Line ends go to column 1 of the next row, a tab to the next multiple of
// eight columns, a carriage return to column 1; other codes are drawn.
void writeToTextScreen(TextScreen& screen, std::string_view text);

// Takes back the character before the position, as line input's Backspace
// does; it may lie at the end of the row above.
void eraseLastCharacter(TextScreen& screen);
