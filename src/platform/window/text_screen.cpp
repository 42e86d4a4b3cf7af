/*
 * Keeps a character grid and the position of the next character. Full rows and line ends share one
 * step that scrolls at the bottom, so once the screen is cleared the position stays inside the
 * grid between calls.
 */
#include "platform/window/text_screen.h"

#include <cstring>

void clearTextScreen(TextScreen& screen)
{
    std::memset(screen.cells, ' ', sizeof screen.cells);
    screen.row = 0;
    screen.column = 0;
}

static void newLine(TextScreen& screen)
{
    screen.column = 0;
    if (screen.row < TEXT_ROWS - 1) {
        ++screen.row;
        return;
    }
    // The two ranges overlap, which memmove allows and memcpy does not; the row number stays at
    // the last row.
    std::memmove(screen.cells[0], screen.cells[1], sizeof screen.cells - sizeof screen.cells[0]);
    std::memset(screen.cells[TEXT_ROWS - 1], ' ', sizeof screen.cells[0]);
}

static void putCharacter(TextScreen& screen, char c)
{
    screen.cells[screen.row][screen.column] = c;
    // the PC's teletype output moves to the next row as soon as the last
    // column is written, so a full row 25 scrolls at once
    if (++screen.column == TEXT_COLUMNS)
        newLine(screen);
}

void writeToTextScreen(TextScreen& screen, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '\n':
            newLine(screen);
            break;
        case '\r':
            screen.column = 0;
            break;
        case '\t':
            // Column 5 gets three spaces, column 8 a full eight; from 72 the wrap to column 0 ends
            // the loop.
            do
                putCharacter(screen, ' ');
            while (screen.column % 8 != 0);
            break;
        case '\a':
            break;
        default:
            putCharacter(screen, c);
        }
    }
}

void eraseLastCharacter(TextScreen& screen)
{
    if (screen.column > 0) {
        --screen.column;
    } else if (screen.row > 0) {
        // Lands on the last column even when a line end left the row above short.
        --screen.row;
        screen.column = TEXT_COLUMNS - 1;
    } else {
        return;
    }
    screen.cells[screen.row][screen.column] = ' ';
}
