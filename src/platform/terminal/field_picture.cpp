#include "platform/terminal/field_picture.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int BACTERIUM = 15;


std::uint8_t eightBit(std::uint8_t level)
{
    return static_cast<std::uint8_t>(((level & 63) << 2) | ((level & 63) >> 4));
}

} // namespace

PictureLayout fitPicture(int columns, int rows, int cellWidth, int cellHeight, int reservedRows)
{
    PictureLayout layout;
    if (columns < PICTURE_MIN_COLUMNS || rows < PICTURE_MIN_ROWS || cellWidth <= 0 || cellHeight <= 0)
        return layout;
    int roomRows = rows - 1 - reservedRows; // the status line keeps the first row
    if (roomRows < 1)
        return layout;
    // a sample smaller than a page pixel would show nothing more
    int roomColumns = std::min(columns, SCREEN_WIDTH / SAMPLES_ACROSS);
    roomRows = std::min(roomRows, SCREEN_HEIGHT / MOST_SAMPLES_DOWN);
    // width * cellWidth : height * cellHeight = 4 : 3, in 64 bits for any size
    long long across = static_cast<long long>(roomRows) * cellHeight * 4 / (3LL * cellWidth);
    if (across <= roomColumns) {
        layout.width = static_cast<int>(std::max(1LL, across));
        layout.height = roomRows;
    } else {
        layout.width = roomColumns;
        long long down = static_cast<long long>(roomColumns) * cellWidth * 3 / (4LL * cellHeight);
        layout.height = static_cast<int>(std::clamp(down, 1LL, static_cast<long long>(roomRows)));
    }
    layout.column = (columns - layout.width) / 2;
    layout.row = 1;
    return layout;
}

int firstPageRow(int row, int height)
{
    return static_cast<int>(static_cast<long long>(row) * SCREEN_HEIGHT / height);
}

namespace {

// The colour of one sample: the page pixels of columns left..right-1 of
// rows top..bottom-1.
void sampleColour(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH], const std::uint8_t palette[COLOUR_COUNT][3],
                  int left, int right, int top, int bottom, std::uint8_t rgba[4])
{
    int counts[COLOUR_COUNT] = {};
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            ++counts[page[y][x] & 15];
    int chosen = 0;
    int most = 0;
    for (int colour = 1; colour < BACTERIUM; ++colour)
        if (counts[colour] > most) {
            chosen = colour;
            most = counts[colour];
        }
    if (chosen == 0 && counts[BACTERIUM] > 0)
        chosen = BACTERIUM;
    for (int channel = 0; channel < 3; ++channel)
        rgba[channel] = eightBit(palette[chosen][channel]);
    rgba[3] = 255;
}

} // namespace

void sampleRows(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH], const std::uint8_t palette[COLOUR_COUNT][3],
                const PictureLayout& layout, int row, std::uint8_t* rgba)
{
    const int across = layout.width * SAMPLES_ACROSS;
    const int down = layout.height * layout.samplesDown;
    for (int sampleRow = row * layout.samplesDown; sampleRow < (row + 1) * layout.samplesDown; ++sampleRow) {
        int top = static_cast<int>(static_cast<long long>(sampleRow) * SCREEN_HEIGHT / down);
        int bottom = std::max(top + 1, static_cast<int>(static_cast<long long>(sampleRow + 1) * SCREEN_HEIGHT / down));
        for (int sample = 0; sample < across; ++sample, rgba += 4) {
            int left = static_cast<int>(static_cast<long long>(sample) * SCREEN_WIDTH / across);
            int right = std::max(left + 1, static_cast<int>(static_cast<long long>(sample + 1) * SCREEN_WIDTH / across));
            sampleColour(page, palette, left, right, top, bottom, rgba);
        }
    }
}

int sampleRowBytes(const PictureLayout& layout)
{
    return 4 * layout.width * SAMPLES_ACROSS * layout.samplesDown;
}

void expandSamples(const PictureLayout& layout, const std::uint8_t* samples, std::uint8_t* rgba)
{
    const int across = layout.width * SAMPLES_ACROSS;
    const int pixelWidth = layout.width * CELL_PIXELS;
    for (int y = 0; y < CELL_PIXELS; ++y) {
        const std::uint8_t* sampleRow = samples + 4 * static_cast<std::size_t>(y * layout.samplesDown / CELL_PIXELS) * across;
        std::uint8_t* pixel = rgba + 4 * static_cast<std::size_t>(y) * pixelWidth;
        for (int x = 0; x < pixelWidth; ++x, pixel += 4)
            std::memcpy(pixel, sampleRow + 4 * (x * SAMPLES_ACROSS / CELL_PIXELS), 4);
    }
}
