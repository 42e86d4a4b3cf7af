#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How a terminal is told the colours of the field picture: the symbols'
// colours directly, or the nearest of its 256 or 16 colours.
enum class PictureColours { DIRECT, INDEXED_256, INDEXED_16 };

// What the picture is drawn with: block symbols (quadrants and halves, in
// nearly every font), the finer sextant symbols, or the terminal's own
// images (sixel, kitty or iTerm2) where it has them.
enum class PictureDrawing { NONE, QUADRANTS, SEXTANTS, PIXELS };

enum class PixelProtocol { NONE, SIXEL, KITTY, ITERM2 };

struct PictureStyle {
    PictureDrawing drawing = PictureDrawing::NONE;
    PictureColours colours = PictureColours::INDEXED_16;
    PixelProtocol pixels = PixelProtocol::NONE;
};

// The style for a terminal described by the environment: GENOTA_TERMINAL_PICTURE
// ("off" for the status line alone, "symbols", "sextants"; anything else lets
// the terminal's kind decide), TERM and COLORTERM, and what the picture
// library knows of the terminal. A terminal without a known kind gets none.
PictureStyle pictureStyleFor(const char* const* environment);

// A cell of symbols as the terminal shows it. Colours are 0xRRGGBB or a
// colour number, as the style has them; -1 before anything is shown.
struct PictureCell {
    std::int32_t symbol = -1;
    std::int32_t foreground = -1;
    std::int32_t background = -1;
};

// Turns one row of picture cells into the bytes a terminal shows, through
// the picture library. Sized once per picture size; a row costs no
// allocation of ours afterwards.
struct PictureEncoder {
    PictureStyle style;
    struct ChafaTermInfo* terminal = nullptr; // the sequences the terminal takes
    struct ChafaCanvas* canvas = nullptr;     // one row of cells
    int width = 0;      // cells
    int cellWidth = 0;  // pixels, for terminal images
    int cellHeight = 0;
    std::vector<PictureCell> cells; // the row being encoded
};

// The style and the terminal's sequences, once for the program's terminal.
void startEncoder(PictureEncoder& encoder, const char* const* environment);

// (Re)makes the canvas for rows of `width` cells; the cell size in pixels
// matters for terminal images only.
void sizeEncoder(PictureEncoder& encoder, int width, int cellWidth, int cellHeight);

void releaseEncoder(PictureEncoder& encoder);

// The room one row's bytes may take.
std::size_t encodedRowBytes(const PictureEncoder& encoder);

// Encodes a row from RGBA pixels, pixelWidth x pixelHeight, into out, which
// holds encodedRowBytes; the row's first cell is at the 0-based terminal
// row and column. In symbols only the cells that differ from `shown` (width
// of them) are written, and `shown` is brought up to date; an image is
// written whole. The colours are the terminal's own again at the end.
std::size_t encodeRow(PictureEncoder& encoder, const std::uint8_t* rgba, int pixelWidth, int pixelHeight,
                      PictureCell* shown, int row, int column, char* out);
