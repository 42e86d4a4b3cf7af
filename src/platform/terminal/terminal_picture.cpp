/*
 * Builds the bytes that bring a terminal up to date with the program's screen, leaving the writing
 * to the caller. An update compares the surface with the copies of text, pixels and palette kept
 * from the last one, and encodes only what differs: text rows first, then picture rows. A picture
 * row passes from page pixels through samples, or straight at page resolution for terminal images,
 * to the encoder. Start comes before sizing, because sizing reads the style that the encoder
 * chose. A kept page of -1 matches no real page and so forces a full redraw.
 */
#include "platform/terminal/terminal_picture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Without the terminal's pixel size a cell is taken as twice as high as wide,
// as nearly every terminal font is.
constexpr int ASSUMED_CELL_WIDTH = 8;
constexpr int ASSUMED_CELL_HEIGHT = 16;

// Room for placing the cursor and ending a row of text.
constexpr std::size_t PLACE_BYTES = 16;
// A text row needs one cursor placement, its characters and a three-byte erase; the last share
// holds the erase below the text.
constexpr std::size_t TEXT_BYTES = TEXT_ROWS * (TEXT_COLUMNS + 2 * PLACE_BYTES) + PLACE_BYTES;

void append(char* out, std::size_t& length, const char* text)
{
    std::size_t size = std::strlen(text);
    std::memcpy(out + length, text, size);
    length += size;
}

void place(char* out, std::size_t& length, int row, int column)
{
    // Terminal positions count from 1, so row 0, column 0 becomes ESC[1;1H. Beside the four fixed
    // characters and the closing null there is room for eleven digits in both numbers together.
    char sequence[PLACE_BYTES];
    int size = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row + 1, column + 1);
    std::memcpy(out + length, sequence, static_cast<std::size_t>(size));
    length += static_cast<std::size_t>(size);
}

// Cells keep the byte their character had; anything a terminal might take as
// a control or a part of a multi-byte character shows as a space.
char shownCharacter(char cell)
{
    auto code = static_cast<unsigned char>(cell);
    return code >= 0x20 && code < 0x7F ? cell : ' ';
}

void appendTextRow(char* out, std::size_t& length, const char* cells, int row)
{
    // each row is placed by itself, whatever the terminal does with line ends
    place(out, length, row, 0);
    // Blanks at the end are not sent; the erase that follows clears whatever a longer row left
    // there.
    int used = TEXT_COLUMNS;
    while (used > 0 && shownCharacter(cells[used - 1]) == ' ')
        --used;
    for (int column = 0; column < used; ++column)
        out[length++] = shownCharacter(cells[column]);
    append(out, length, "\x1b[K");
}

std::uint8_t eightBit(std::uint8_t level)
{
    // Six-bit levels are spread over the full eight bits by repeating their top two bits at the
    // bottom: 63 gives 252 | 3 = 255, 32 gives 128 | 2 = 130, and 0 stays 0.
    return static_cast<std::uint8_t>(((level & 63) << 2) | ((level & 63) >> 4));
}

// The page rows of a picture row at the page's own resolution, for terminals
// that show pixels.
void expandRows(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH], const std::uint8_t palette[COLOUR_COUNT][3],
                int top, int bottom, std::uint8_t* rgba)
{
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const std::uint8_t* colour = palette[page[y][x] & 15];
            *rgba++ = eightBit(colour[0]);
            *rgba++ = eightBit(colour[1]);
            *rgba++ = eightBit(colour[2]);
            *rgba++ = 255;
        }
}

// A picture row again, if what it shows has changed.
std::size_t appendPictureRow(TerminalPicture& shown, const DisplaySurface& screen, int row, char* out)
{
    const PictureLayout& layout = shown.layout;
    PictureCell* cells = shown.shownCells.data() + static_cast<std::size_t>(row) * layout.width;
    int pixelWidth = layout.width * CELL_PIXELS;
    int pixelHeight = CELL_PIXELS;
    if (shown.encoder.style.drawing == PictureDrawing::PIXELS) {
        int top = firstPageRow(row, layout.height);
        int bottom = firstPageRow(row + 1, layout.height);
        expandRows(screen.pixels[0], screen.palette, top, bottom, shown.rowPixels.data());
        pixelWidth = SCREEN_WIDTH;
        pixelHeight = bottom - top;
    } else {
        // most page changes leave every sample of a row as it was, and
        // making the row's symbols is the dear part
        std::size_t size = static_cast<std::size_t>(sampleRowBytes(layout));
        std::uint8_t* before = shown.shownSamples.data() + static_cast<std::size_t>(row) * size;
        sampleRows(screen.pixels[0], screen.palette, layout, row, shown.rowSamples.data());
        // A negative symbol means the terminal does not show this row yet. After a page change the
        // kept samples may still match although the screen was erased, so equal samples alone must
        // not skip the row.
        if (cells[0].symbol >= 0 && std::memcmp(before, shown.rowSamples.data(), size) == 0)
            return 0;
        std::memcpy(before, shown.rowSamples.data(), size);
        expandSamples(layout, shown.rowSamples.data(), shown.rowPixels.data());
    }
    return encodeRow(shown.encoder, shown.rowPixels.data(), pixelWidth, pixelHeight, cells, layout.row + row,
                     layout.column, out);
}

} // namespace

int pictureRows(int page)
{
    // Counts text rows, not picture rows: page 1 is all text, page 0 has just the status line
    // above the picture.
    return page == 1 ? TEXT_ROWS : 1;
}

void startTerminalPicture(TerminalPicture& shown, const char* const* environment)
{
    startEncoder(shown.encoder, environment);
    shown.layout = PictureLayout{};
    shown.bytes.assign(TEXT_BYTES, '\0');
    shown.page = -1;
}

void stopTerminalPicture(TerminalPicture& shown)
{
    releaseEncoder(shown.encoder);
    shown.layout = PictureLayout{};
}

void sizeTerminalPicture(TerminalPicture& shown, int columns, int rows, int pixelWidth, int pixelHeight)
{
    shown.page = -1;
    int cellWidth = ASSUMED_CELL_WIDTH;
    int cellHeight = ASSUMED_CELL_HEIGHT;
    // At least one pixel per cell is required each way, so neither division can give 0. With 80
    // columns and 24 rows, 800 x 480 pixels make cells of 10 x 20; a reported size of 0 keeps the
    // assumed 8 x 16.
    if (columns > 0 && rows > 0 && pixelWidth >= columns && pixelHeight >= rows) {
        cellWidth = pixelWidth / columns;
        cellHeight = pixelHeight / rows;
    }
    PictureDrawing drawing = shown.encoder.style.drawing;
    shown.layout = PictureLayout{};
    if (drawing != PictureDrawing::NONE)
        // an image on the last row would scroll the screen
        shown.layout = fitPicture(columns, rows, cellWidth, cellHeight, drawing == PictureDrawing::PIXELS ? 1 : 0);
    if (drawing == PictureDrawing::SEXTANTS)
        shown.layout.samplesDown = 3;
    // The canvas must have its size before encodedRowBytes is asked for the room of a row below.
    sizeEncoder(shown.encoder, shown.layout.width, cellWidth, cellHeight);
    const PictureLayout& layout = shown.layout;
    // One buffer serves both kinds of row, so the larger decides, at four bytes a pixel. The
    // page-row count allows for a row one page row taller than the first.
    std::size_t samples = static_cast<std::size_t>(layout.width) * CELL_PIXELS * CELL_PIXELS;
    std::size_t pagePixels = layout.width > 0 ? static_cast<std::size_t>(SCREEN_WIDTH) *
                                                    (firstPageRow(1, layout.height) + 1)
                                              : 0;
    shown.rowPixels.assign(4 * std::max(samples, pagePixels), 0);
    shown.shownCells.assign(static_cast<std::size_t>(layout.width) * layout.height, PictureCell{});
    shown.rowSamples.assign(static_cast<std::size_t>(sampleRowBytes(layout)), 0);
    shown.shownSamples.assign(static_cast<std::size_t>(sampleRowBytes(layout)) * layout.height, 0);
    // Room for the worst case, all text and every picture row in one update, since nothing checks
    // the bounds while appending.
    shown.bytes.assign(TEXT_BYTES + static_cast<std::size_t>(layout.height) * encodedRowBytes(shown.encoder), '\0');
}

std::string_view updateTerminalPicture(TerminalPicture& shown, const DisplaySurface& screen)
{
    int page = screen.visiblePage & 1;
    int rows = pictureRows(page);
    bool pictured = page == 0 && shown.layout.width > 0;
    bool again = shown.page != page;
    bool textChanged = again || std::memcmp(shown.text, screen.text[page], sizeof shown.text[0] * rows) != 0;
    bool paletteChanged = std::memcmp(shown.shownPalette, screen.palette, sizeof shown.shownPalette) != 0;
    char* out = shown.bytes.data();
    std::size_t length = 0;
    // One changed character sends all text rows of the page again. The erase below them is left
    // out when an unchanged page has a picture, because picture rows that did not change would not
    // be sent again.
    if (textChanged) {
        for (int row = 0; row < rows; ++row)
            appendTextRow(out, length, screen.text[page][row], row);
        // whatever a taller page or a picture left below goes
        if (again || !pictured)
            append(out, length, "\x1b[J");
    }
    if (pictured) {
        const PictureLayout& layout = shown.layout;
        for (int row = 0; row < layout.height; ++row) {
            int top = firstPageRow(row, layout.height);
            int bottom = firstPageRow(row + 1, layout.height);
            std::size_t size = sizeof shown.shownPixels[0] * static_cast<std::size_t>(bottom - top);
            if (again)
                std::fill_n(shown.shownCells.begin() + static_cast<std::ptrdiff_t>(row) * layout.width, layout.width,
                            PictureCell{});
            // Pixels hold palette indices, so a palette change can alter a row whose bytes are the
            // same.
            if (!again && !paletteChanged && std::memcmp(shown.shownPixels[top], screen.pixels[0][top], size) == 0)
                continue;
            length += appendPictureRow(shown, screen, row, out + length);
            // Noted even when the row's samples were unchanged and it gave no bytes, so the next
            // update can skip it without sampling.
            std::memcpy(shown.shownPixels[top], screen.pixels[0][top], size);
        }
        std::memcpy(shown.shownPalette, screen.palette, sizeof shown.shownPalette);
    }
    shown.page = page;
    // Both pages share this one copy; a page switch counts as changed text without consulting it.
    std::memcpy(shown.text, screen.text[page], sizeof shown.text[0] * rows);
    // The view points into the picture's own buffer and holds until the next update or sizing.
    return {out, length};
}
