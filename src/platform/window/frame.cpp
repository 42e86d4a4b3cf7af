/*
 * Turns a page of palette indices or a text screen into 32-bit pixels in a buffer the caller owns,
 * and works out where and how large that picture stands in a window. The drawing steps from row to
 * row by pitch, so the buffer's rows may be longer than the part filled. The sizes come from plain
 * arithmetic with no stored state, and the view from letterbox is what prescaleSize takes.
 */
#include "platform/window/frame.h"

#include "screen/font.h"

// The cursor lines of the PC's 14-line character cell.
constexpr int CURSOR_FIRST_LINE = 11;
constexpr int CURSOR_LAST_LINE = 12;

void paletteColours(const std::uint8_t palette[COLOUR_COUNT][3], FramePixel colours[COLOUR_COUNT])
{
    for (int index = 0; index < COLOUR_COUNT; ++index)
        colours[index] = eightBitLevel(palette[index][0]) << 16 | eightBitLevel(palette[index][1]) << 8 |
                         eightBitLevel(palette[index][2]);
}

void expandPage(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH], const FramePixel colours[COLOUR_COUNT],
                FramePixel* frame, int pitch)
{
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const std::uint8_t* source = page[y];
        FramePixel* target = frame + y * pitch;
        // The mask keeps a stray index inside the table: 0x1F reads entry 15.
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            target[x] = colours[source[x] & 15];
    }
}

static void drawCell(unsigned char code, bool cursor, FramePixel* cellTopLeft, int pitch)
{
    const std::uint8_t* glyph = FONT_GLYPHS[code];
    for (int line = 0; line < CELL_HEIGHT; ++line) {
        std::uint8_t bits = glyph[line];
        if (cursor && line >= CURSOR_FIRST_LINE && line <= CURSOR_LAST_LINE)
            bits = 0xFF;
        FramePixel* target = cellTopLeft + line * pitch;
        // Bit 7 is the leftmost pixel: 0xC0 lights x 0 and 1 alone.
        for (int x = 0; x < CELL_WIDTH; ++x)
            target[x] = (bits & (0x80 >> x)) ? TEXT_FOREGROUND : TEXT_BACKGROUND;
    }
}

void drawTextScreen(const TextScreen& screen, bool cursorOn, FramePixel* frame, int pitch)
{
    for (int row = 0; row < TEXT_ROWS; ++row)
        for (int column = 0; column < TEXT_COLUMNS; ++column) {
            bool cursor = cursorOn && row == screen.row && column == screen.column;
            drawCell(static_cast<unsigned char>(screen.cells[row][column]), cursor,
                     frame + row * CELL_HEIGHT * pitch + column * CELL_WIDTH, pitch);
        }
}

ViewRect letterbox(int windowWidth, int windowHeight)
{
    if (windowWidth <= 0 || windowHeight <= 0)
        return {0, 0, 0, 0};
    ViewRect view{0, 0, windowWidth, windowHeight};
    // 64-bit products: a window a few thousand pixels wide must not overflow
    if (static_cast<long long>(windowWidth) * 3 > static_cast<long long>(windowHeight) * 4) {
        // At 1920 x 1080, 5760 exceeds 4320: the width becomes 1440, with a bar of 240 on each
        // side.
        view.width = static_cast<int>(static_cast<long long>(windowHeight) * 4 / 3);
        view.x = (windowWidth - view.width) / 2;
    } else {
        view.height = static_cast<int>(static_cast<long long>(windowWidth) * 3 / 4);
        view.y = (windowHeight - view.height) / 2;
    }
    return view;
}

PrescaleSize prescaleSize(const ViewRect& view)
{
    // A view of 1440 x 1080 gives factors 2 and 3, so 1280 x 1050; an empty view still gives 640 x
    // 350.
    int across = view.width / SCREEN_WIDTH;
    int down = view.height / SCREEN_HEIGHT;
    return {SCREEN_WIDTH * (across > 1 ? across : 1), SCREEN_HEIGHT * (down > 1 ? down : 1)};
}
