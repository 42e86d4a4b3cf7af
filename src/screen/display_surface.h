#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 350;
constexpr int PAGE_COUNT = 2;
constexpr int COLOUR_COUNT = 16;
constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
constexpr int CELL_WIDTH = 8;
constexpr int CELL_HEIGHT = 14;

// The graphics screen: two pages of colour indexes. It is part of the world,
// not only its picture: bacteria exist only as its pixels.
struct DisplaySurface {
    std::uint8_t pixels[PAGE_COUNT][SCREEN_HEIGHT][SCREEN_WIDTH];
    // The character each text cell last received, so that a front end
    // without pixels can show the status line and the help page as text.
    char text[PAGE_COUNT][TEXT_ROWS][TEXT_COLUMNS];
    std::uint8_t palette[COLOUR_COUNT][3]; // 6-bit levels
    int originX;
    int originY;
    int drawColour;
    int textColour;
    int textRow;    // 1-based; may run past the last row, where nothing is drawn
    int textColumn; // 1-based
    int drawPage;
    int visiblePage;
    bool graphics;  // false: the text mode of program start
};

void enterGraphics(DisplaySurface& surface);
void leaveGraphics(DisplaySurface& surface);
void setOrigin(DisplaySurface& surface, int x, int y);
void setPaletteEntry(DisplaySurface& surface, int index, int red, int green, int blue);

// A colour outside 0..15 becomes 15.
void setDrawColour(DisplaySurface& surface, int colour);
void setTextColour(DisplaySurface& surface, int colour);

// Pixel and box operations take logical coordinates, shifted by the origin,
// and clip to the surface.
void plot(DisplaySurface& surface, int x, int y);
int pixelAt(const DisplaySurface& surface, int x, int y); // -1 off the surface
void fillBox(DisplaySurface& surface, int x1, int y1, int x2, int y2);
void frameBox(DisplaySurface& surface, int x1, int y1, int x2, int y2);

// Number of pixels of one colour in the square x..x+size-1, y..y+size-1,
// counting only pixels on the surface.
int countColour(const DisplaySurface& surface, int x, int y, int size, int colour);

// Text in 8 x 14 cells of an 80 x 25 grid, 1-based, not moved by the origin.
void placeText(DisplaySurface& surface, int row, int column);
void writeText(DisplaySurface& surface, std::string_view text);
void hideCursor(DisplaySurface& surface);

void setDrawPage(DisplaySurface& surface, int page);
void showPage(DisplaySurface& surface, int page);
void clearPage(DisplaySurface& surface);

// The colour that setDrawColour stores for a requested one.
inline int drawableColour(int colour)
{
    return colour < 0 || colour >= COLOUR_COUNT ? 15 : colour;
}

// Row operations for boxes already clipped to the page: a turn draws and reads
// thousands of small squares, so these are short word loops with no clipping
// and no library call per row. Rows lie SCREEN_WIDTH bytes apart.
static_assert(std::endian::native == std::endian::little, "the word loops take the first pixel as the lowest byte");

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ull;

// Fills width pixels of height rows with overlapping word stores, so that a
// row of a small square costs two stores; the width is looked at once per box.
[[gnu::always_inline]] inline void fillRows(std::uint8_t* first, int width, int height, std::uint8_t colour)
{
    const std::uint64_t eight = EVERY_BYTE * colour;
    const auto four = static_cast<std::uint32_t>(eight);
    const auto two = static_cast<std::uint16_t>(eight);
    std::uint8_t* row = first;
    if (width > 16) {
        for (int line = 0; line < height; ++line, row += SCREEN_WIDTH) {
            int x = 0;
            for (; x + 8 <= width; x += 8)
                std::memcpy(row + x, &eight, 8);
            if (x < width)
                std::memcpy(row + width - 8, &eight, 8);
        }
    } else if (width >= 8) {
        for (int line = 0; line < height; ++line, row += SCREEN_WIDTH) {
            std::memcpy(row, &eight, 8);
            std::memcpy(row + width - 8, &eight, 8);
        }
    } else if (width >= 4) {
        for (int line = 0; line < height; ++line, row += SCREEN_WIDTH) {
            std::memcpy(row, &four, 4);
            std::memcpy(row + width - 4, &four, 4);
        }
    } else if (width >= 2) {
        for (int line = 0; line < height; ++line, row += SCREEN_WIDTH) {
            std::memcpy(row, &two, 2);
            std::memcpy(row + width - 2, &two, 2);
        }
    } else if (width == 1) {
        for (int line = 0; line < height; ++line, row += SCREEN_WIDTH)
            row[0] = colour;
    }
}

// Bytes of a word that equal the colour, as 1 in the lowest bit of each such
// byte and 0 elsewhere.
inline std::uint64_t matchingBytes(std::uint64_t word, std::uint8_t colour)
{
    const std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    std::uint64_t differ = word ^ (EVERY_BYTE * colour);
    // the top bit of a byte is set exactly when the byte is not zero
    std::uint64_t nonzero = ((differ & low7) + low7) | differ;
    return (~nonzero >> 7) & EVERY_BYTE;
}

// The sum of the bytes of a word whose bytes together stay below 256: one
// multiply gathers them in the top byte.
inline int byteSum(std::uint64_t word)
{
    return static_cast<int>((word * EVERY_BYTE) >> 56);
}

inline std::uint64_t loadWord(const std::uint8_t* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

// Pixels of one colour in width pixels of height rows, for a width of at most
// 8 and a height of at most 31, where 8 pixels from the first pixel of each row
// lie on the page: one word per row.
inline int countInNarrowRows(const std::uint8_t* first, int width, int height, std::uint8_t colour)
{
    const std::uint64_t keep = width == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * width)) - 1;
    // each byte of the sum counts one column, and 31 rows keep all eight
    // columns together below 256
    std::uint64_t columns = 0;
    const std::uint8_t* row = first;
    for (int line = 0; line < height; ++line, row += SCREEN_WIDTH)
        columns += matchingBytes(loadWord(row), colour) & keep;
    return byteSum(columns);
}

// Pixels of one colour in width pixels of height rows, where `room` pixels
// from the first pixel of each row lie on the page: a part word is read whole
// only inside the row. A small square costs one word per row.
inline int countInRows(const std::uint8_t* first, int width, int height, int room, std::uint8_t colour)
{
    if (width <= 8 && height <= 31 && room >= 8)
        return countInNarrowRows(first, width, height, colour);
    // wide boxes, up to the whole page, in pieces of fewer than 256 pixels:
    // an 8-bit tally cannot overflow there, and the compiler turns its loop
    // into wide compares
    constexpr int PIECE = 224;
    if (width == SCREEN_WIDTH) {
        // full-width rows follow one another with no gap: one long row
        width *= height;
        height = 1;
    }
    const std::uint8_t* row = first;
    int count = 0;
    auto tallyOf = [colour](const std::uint8_t* piece, int length) {
        std::uint8_t tally = 0;
        for (int i = 0; i < length; ++i)
            tally = static_cast<std::uint8_t>(tally + (piece[i] == colour ? 1 : 0));
        return tally;
    };
    for (int line = 0; line < height; ++line, row += SCREEN_WIDTH) {
        int x = 0;
        for (; x + PIECE <= width; x += PIECE)
            count += tallyOf(row + x, PIECE);
        count += tallyOf(row + x, width - x);
    }
    return count;
}
