/*
 * Draws points, boxes and text into a two-page surface of one byte per pixel, and reads pixels
 * back. Calls work through state kept in the surface: origin, colours, text position and draw page
 * must be set before the drawing that relies on them. Pixel and box calls add the origin and clip,
 * while text goes by its cell grid alone. Drawing, reading and clearing use the draw page; the
 * visible page is only recorded here.
 */
#include "screen/display_surface.h"

#include <algorithm>
#include <cstring>

#include "screen/font.h"

// The palette a mode switch gives, as on the PC's 16-colour graphics card.
static const std::uint8_t DEFAULT_PALETTE[COLOUR_COUNT][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

static void resetSurface(DisplaySurface& surface, bool graphics)
{
    // Pixels and text are cleared on both pages, since sizeof covers the whole arrays.
    std::memset(surface.pixels, 0, sizeof surface.pixels);
    std::memset(surface.text, ' ', sizeof surface.text);
    std::memcpy(surface.palette, DEFAULT_PALETTE, sizeof surface.palette);
    surface.originX = 0;
    surface.originY = 0;
    surface.drawColour = 15;
    surface.textColour = 15;
    surface.textRow = 1;
    surface.textColumn = 1;
    surface.drawPage = 0;
    surface.visiblePage = 0;
    surface.graphics = graphics;
}

void enterGraphics(DisplaySurface& surface)
{
    resetSurface(surface, true);
}

void leaveGraphics(DisplaySurface& surface)
{
    resetSurface(surface, false);
}

void setOrigin(DisplaySurface& surface, int x, int y)
{
    surface.originX = x;
    surface.originY = y;
}

void setPaletteEntry(DisplaySurface& surface, int index, int red, int green, int blue)
{
    // A bad index leaves the palette as it was, while a level keeps only its low six bits: 63
    // stays 63 and 64 becomes 0.
    if (index < 0 || index >= COLOUR_COUNT)
        return;
    surface.palette[index][0] = static_cast<std::uint8_t>(red & 63);
    surface.palette[index][1] = static_cast<std::uint8_t>(green & 63);
    surface.palette[index][2] = static_cast<std::uint8_t>(blue & 63);
}

void setDrawColour(DisplaySurface& surface, int colour)
{
    surface.drawColour = drawableColour(colour);
}

void setTextColour(DisplaySurface& surface, int colour)
{
    surface.textColour = drawableColour(colour);
}

void plot(DisplaySurface& surface, int x, int y)
{
    x += surface.originX;
    y += surface.originY;
    if (x < 0 || x >= SCREEN_WIDTH || y < 0 || y >= SCREEN_HEIGHT)
        return;
    surface.pixels[surface.drawPage][y][x] = static_cast<std::uint8_t>(surface.drawColour);
}

int pixelAt(const DisplaySurface& surface, int x, int y)
{
    x += surface.originX;
    y += surface.originY;
    if (x < 0 || x >= SCREEN_WIDTH || y < 0 || y >= SCREEN_HEIGHT)
        return -1;
    return surface.pixels[surface.drawPage][y][x];
}

// Physical corners, ordered and clipped; false when nothing is left.
static bool clipBox(const DisplaySurface& surface, int& x1, int& y1, int& x2, int& y2)
{
    // Corners are ordered before clipping, since each end is held against only one edge of the
    // page.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // With an origin of 10, x from -20 to 5 becomes -10 to 15 and is cut to 0 to 15. A box wholly
    // to the right, say 650 to 660, ends as 650 to 639, which the return reports as empty.
    x1 = std::max(x1 + surface.originX, 0);
    x2 = std::min(x2 + surface.originX, SCREEN_WIDTH - 1);
    y1 = std::max(y1 + surface.originY, 0);
    y2 = std::min(y2 + surface.originY, SCREEN_HEIGHT - 1);
    return x1 <= x2 && y1 <= y2;
}

void fillBox(DisplaySurface& surface, int x1, int y1, int x2, int y2)
{
    if (!clipBox(surface, x1, y1, x2, y2))
        return;
    // Both corners belong to the box, hence the + 1 in width and height.
    fillRows(&surface.pixels[surface.drawPage][y1][x1], x2 - x1 + 1, y2 - y1 + 1,
             static_cast<std::uint8_t>(surface.drawColour));
}

void frameBox(DisplaySurface& surface, int x1, int y1, int x2, int y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // Each side is a box one pixel thick and clipped by itself, so a side beyond the page vanishes
    // instead of being drawn along the page's edge.
    fillBox(surface, x1, y1, x2, y1);
    fillBox(surface, x1, y2, x2, y2);
    fillBox(surface, x1, y1, x1, y2);
    fillBox(surface, x2, y1, x2, y2);
}

int countColour(const DisplaySurface& surface, int x, int y, int size, int colour)
{
    int x1 = x, y1 = y, x2 = x + size - 1, y2 = y + size - 1;
    // The size must be tested before clipBox, which would reorder the corners: at x = 5, size 0
    // gives x2 = 4 and would be counted as columns 4 and 5.
    if (size < 1 || !clipBox(surface, x1, y1, x2, y2))
        return 0;
    // a colour outside a byte's range is on no pixel
    if (colour < 0 || colour > 255)
        return 0;
    // The room left in the row tells countInRows whether a whole word may be read: at x1 = 636
    // only 4 pixels remain, so it counts byte by byte.
    return countInRows(&surface.pixels[surface.drawPage][y1][x1], x2 - x1 + 1, y2 - y1 + 1, SCREEN_WIDTH - x1,
                       static_cast<std::uint8_t>(colour));
}

void placeText(DisplaySurface& surface, int row, int column)
{
    surface.textRow = std::clamp(row, 1, TEXT_ROWS);
    surface.textColumn = std::clamp(column, 1, TEXT_COLUMNS);
}

// The eight pixels of a glyph row as bytes, 0xFF where the row's bit is set:
// bit 7 is the leftmost pixel, which a little-endian word holds lowest.
struct GlyphRowMasks {
    std::uint64_t of[256];
};

constexpr GlyphRowMasks glyphRowMasks()
{
    GlyphRowMasks masks{};
    for (int bits = 0; bits < 256; ++bits)
        for (int dot = 0; dot < CELL_WIDTH; ++dot)
            if (bits & (0x80 >> dot))
                masks.of[bits] |= std::uint64_t{0xFF} << (8 * dot);
    return masks;
}

constexpr GlyphRowMasks GLYPH_ROW_MASKS = glyphRowMasks();

// A cell is drawn a row at a time, one word each: the status line redraws the
// population at every death and birth.
static void paintCell(DisplaySurface& surface, unsigned char character)
{
    int page = surface.drawPage;
    int row = surface.textRow - 1;
    int column = surface.textColumn - 1;
    surface.text[page][row][column] = static_cast<char>(character);
    // The colour is repeated in all eight bytes, so that masking leaves it where the glyph has a
    // dot and 0 elsewhere. A cell is thus painted whole, and what was there before is erased.
    const std::uint64_t ink = EVERY_BYTE * static_cast<std::uint8_t>(surface.textColour);
    std::uint8_t* pixel = &surface.pixels[page][row * CELL_HEIGHT][column * CELL_WIDTH];
    for (int line = 0; line < CELL_HEIGHT; ++line, pixel += SCREEN_WIDTH) {
        std::uint64_t word = GLYPH_ROW_MASKS.of[FONT_GLYPHS[character][line]] & ink;
        std::memcpy(pixel, &word, sizeof word);
    }
}

void writeText(DisplaySurface& surface, std::string_view text)
{
    for (char c : text) {
        if (c == '\n') {
            surface.textColumn = 1;
            ++surface.textRow;
            continue;
        }
        // The wrap waits for the next character: after column 80 the column stands at 81, so a
        // line break there moves down one row, not two.
        if (surface.textColumn > TEXT_COLUMNS) {
            surface.textColumn = 1;
            ++surface.textRow;
        }
        // text below the last row runs off the screen
        if (surface.textRow <= TEXT_ROWS)
            paintCell(surface, static_cast<unsigned char>(c));
        // The column advances even where nothing is drawn, so the position stays consistent below
        // the last row.
        ++surface.textColumn;
    }
}

void hideCursor(DisplaySurface&)
{
    // the surface never draws a cursor mark
}

void setDrawPage(DisplaySurface& surface, int page)
{
    // Any number but 1 selects page 0, which keeps the page index in range.
    surface.drawPage = page == 1 ? 1 : 0;
}

void showPage(DisplaySurface& surface, int page)
{
    surface.visiblePage = page == 1 ? 1 : 0;
}

void clearPage(DisplaySurface& surface)
{
    // Only the draw page is cleared, and the text position returns to the top left; colours,
    // origin and palette stay.
    std::memset(surface.pixels[surface.drawPage], 0, sizeof surface.pixels[0]);
    std::memset(surface.text[surface.drawPage], ' ', sizeof surface.text[0]);
    surface.textRow = 1;
    surface.textColumn = 1;
}
