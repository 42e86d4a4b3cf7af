#include "platform/terminal/terminal_picture.h"

#include <cstdio>
#include <cstring>

namespace {

void append(char* out, std::size_t& length, const char* text)
{
    std::size_t size = std::strlen(text);
    std::memcpy(out + length, text, size);
    length += size;
}

// Cells keep the byte their character had; anything a terminal might take as
// a control or a part of a multi-byte character shows as a space.
char shownCharacter(char cell)
{
    auto code = static_cast<unsigned char>(cell);
    return code >= 0x20 && code < 0x7F ? cell : ' ';
}

} // namespace

int pictureRows(int page)
{
    return page == 1 ? TEXT_ROWS : 1;
}

std::size_t updateTerminalPicture(TerminalPicture& shown, const DisplaySurface& screen, char* out)
{
    int page = screen.visiblePage & 1;
    int rows = pictureRows(page);
    if (shown.page == page && std::memcmp(shown.text, screen.text[page], sizeof shown.text[0] * rows) == 0)
        return 0;
    std::size_t length = 0;
    for (int row = 0; row < rows; ++row) {
        // each row is placed by itself, whatever the terminal does with line ends
        char place[16];
        std::snprintf(place, sizeof place, "\x1b[%d;1H", row + 1);
        append(out, length, place);
        const char* cells = screen.text[page][row];
        int used = TEXT_COLUMNS;
        while (used > 0 && shownCharacter(cells[used - 1]) == ' ')
            --used;
        for (int column = 0; column < used; ++column)
            out[length++] = shownCharacter(cells[column]);
        append(out, length, "\x1b[K");
    }
    // whatever a taller page left below goes
    append(out, length, "\x1b[J");
    shown.page = page;
    std::memcpy(shown.text, screen.text[page], sizeof shown.text[0] * rows);
    return length;
}
