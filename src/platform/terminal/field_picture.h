#pragma once

#include <cstdint>

#include "screen/display_surface.h"

// Where the picture of the page lies on a terminal: under the status line, as
// large as fits with the PC monitor's 4:3 shape, centred across. Rows and
// columns are 0-based terminal cells.
struct PictureLayout {
    int column = 0;
    int row = 0;
    int width = 0;  // 0: the terminal is too small, only the status line shows
    int height = 0;
    int samplesDown = 2;
};

// A terminal smaller than this shows the status line alone: a picture a few
// cells high would show nothing one could recognise.
constexpr int PICTURE_MIN_COLUMNS = 40;
constexpr int PICTURE_MIN_ROWS = 12;

// cellWidth and cellHeight are in any unit (pixels, or 1 and 2 when the
// terminal does not tell); reservedRows are kept free below the picture.
PictureLayout fitPicture(int columns, int rows, int cellWidth, int cellHeight, int reservedRows);

// Each cell of the picture stands for 2 x samplesDown samples: 2 x 2 for the
// quadrant and half-block symbols, 2 x 3 for the sextants.
constexpr int SAMPLES_ACROSS = 2;
constexpr int MOST_SAMPLES_DOWN = 3;

// The picture library matches symbols against cells of this many pixels;
// given exactly that many, it has nothing to scale and blur.
constexpr int CELL_PIXELS = 8;

// The page rows that picture row `row` of `height` rows shows: first..end-1.
int firstPageRow(int row, int height);

// The samples of picture row `row`, RGBA: samplesDown rows of
// width * SAMPLES_ACROSS samples. A sample is one colour chosen
// for the page pixels it covers so that what is small stays visible: the
// commonest bug or legend colour there; else the bacteria's colour when
// there is one; else black. Averaging would turn the scattered single-pixel
// bacteria and a lone bug into a dark smudge, and shades of their colour
// would change, and be sent again, with every bacterium eaten.
void sampleRows(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH], const std::uint8_t palette[COLOUR_COUNT][3],
                const PictureLayout& layout, int row, std::uint8_t* rgba);

// The RGBA bytes sampleRows gives for a row.
int sampleRowBytes(const PictureLayout& layout);

// A row of samples as CELL_PIXELS rows of width * CELL_PIXELS pixels, each
// sample a block of pixels.
void expandSamples(const PictureLayout& layout, const std::uint8_t* samples, std::uint8_t* rgba);
