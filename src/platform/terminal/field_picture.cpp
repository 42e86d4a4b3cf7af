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

// The page's top rows hold the status line: the legend, the marker and text.
constexpr int STATUS_STRIP_ROWS = 16;
// The breed-threshold marker's colour: a one-pixel frame, which must win its
// samples to be seen at all.
constexpr int MARKER = 14;

// How much a colour must be seen in a sample: bugs and the status line's
// colours above all, then bacteria, then the black ground.
int rank(int colour)
{
    return colour == 0 ? 0 : colour == BACTERIUM ? 1 : 2;
}

// The colour index of one sample: the page pixels of columns left..right-1
// of rows top..bottom-1.
int sampleColour(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH], int left, int right, int top, int bottom)
{
    int counts[COLOUR_COUNT] = {};
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            ++counts[page[y][x] & 15];
    if (top < STATUS_STRIP_ROWS && counts[MARKER] > 0)
        return MARKER;
    int chosen = 0;
    int most = 0;
    for (int colour = 1; colour < BACTERIUM; ++colour)
        if (counts[colour] > most) {
            chosen = colour;
            most = counts[colour];
        }
    if (chosen == 0 && counts[BACTERIUM] > 0)
        chosen = BACTERIUM;
    return chosen;
}

int distance(const std::uint8_t palette[COLOUR_COUNT][3], int a, int b)
{
    int sum = 0;
    for (int channel = 0; channel < 3; ++channel) {
        int step = palette[a][channel] - palette[b][channel];
        sum += step * step;
    }
    return sum;
}

// A terminal cell shows two colours. Left to the picture library, a cell of
// three or four would show blends that are no colour of the page; so the two
// that matter most stay and each other sample takes the nearer of them. The
// first is the highest ranked; the second the commonest of the rest, or in
// the status strip, whose swatches lie side by side, the highest ranked.
void keepTwoColours(std::uint8_t* indexes[], int count, bool statusStrip,
                    const std::uint8_t palette[COLOUR_COUNT][3])
{
    int counts[COLOUR_COUNT] = {};
    for (int i = 0; i < count; ++i)
        ++counts[*indexes[i]];
    auto better = [&](int a, int b, bool byRank) {
        if (statusStrip && (a == MARKER) != (b == MARKER))
            return a == MARKER;
        if (byRank && rank(a) != rank(b))
            return rank(a) > rank(b);
        if (counts[a] != counts[b])
            return counts[a] > counts[b];
        return rank(a) > rank(b);
    };
    int first = *indexes[0];
    for (int i = 1; i < count; ++i)
        if (better(*indexes[i], first, true))
            first = *indexes[i];
    int second = -1;
    for (int i = 0; i < count; ++i)
        if (*indexes[i] != first && (second < 0 || better(*indexes[i], second, statusStrip)))
            second = *indexes[i];
    if (second < 0)
        return;
    for (int i = 0; i < count; ++i)
        if (*indexes[i] != first && *indexes[i] != second)
            *indexes[i] = static_cast<std::uint8_t>(
                distance(palette, *indexes[i], first) <= distance(palette, *indexes[i], second) ? first : second);
}

} // namespace

void sampleRows(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH], const std::uint8_t palette[COLOUR_COUNT][3],
                const PictureLayout& layout, int row, std::uint8_t* rgba)
{
    const int across = layout.width * SAMPLES_ACROSS;
    const int down = layout.height * layout.samplesDown;
    std::uint8_t indexes[MOST_SAMPLES_DOWN][SCREEN_WIDTH];
    bool statusStrip = false;
    for (int j = 0; j < layout.samplesDown; ++j) {
        int sampleRow = row * layout.samplesDown + j;
        int top = static_cast<int>(static_cast<long long>(sampleRow) * SCREEN_HEIGHT / down);
        int bottom = std::max(top + 1, static_cast<int>(static_cast<long long>(sampleRow + 1) * SCREEN_HEIGHT / down));
        statusStrip = statusStrip || top < STATUS_STRIP_ROWS;
        for (int sample = 0; sample < across; ++sample) {
            int left = static_cast<int>(static_cast<long long>(sample) * SCREEN_WIDTH / across);
            int right = std::max(left + 1, static_cast<int>(static_cast<long long>(sample + 1) * SCREEN_WIDTH / across));
            indexes[j][sample] = static_cast<std::uint8_t>(sampleColour(page, left, right, top, bottom));
        }
    }
    for (int cell = 0; cell < layout.width; ++cell) {
        std::uint8_t* samples[SAMPLES_ACROSS * MOST_SAMPLES_DOWN];
        int count = 0;
        for (int j = 0; j < layout.samplesDown; ++j)
            for (int i = 0; i < SAMPLES_ACROSS; ++i)
                samples[count++] = &indexes[j][cell * SAMPLES_ACROSS + i];
        keepTwoColours(samples, count, statusStrip, palette);
    }
    for (int j = 0; j < layout.samplesDown; ++j)
        for (int sample = 0; sample < across; ++sample, rgba += 4) {
            for (int channel = 0; channel < 3; ++channel)
                rgba[channel] = eightBit(palette[indexes[j][sample]][channel]);
            rgba[3] = 255;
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
