#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/terminal/field_picture.h"

namespace {

struct FitCase {
    int columns, rows, cellWidth, cellHeight, reserved;
    PictureLayout expected;
};

// Cells twice as high as wide unless said otherwise; the 4:3 look needs
// width : height = 8 : 3 in such cells.
const FitCase FIT_CASES[] = {
    {80, 24, 8, 16, 0, {9, 1, 61, 23}},      // the rows decide, centred across
    {200, 60, 8, 16, 0, {21, 1, 157, 59}},
    {100, 80, 8, 16, 0, {0, 1, 100, 37}},    // the columns decide
    {80, 24, 10, 20, 1, {11, 1, 58, 22}},    // a row kept free below
    {40, 12, 8, 16, 0, {5, 1, 29, 11}},      // the smallest with a picture
    {80, 24, 8, 8, 0, {25, 1, 30, 23}},      // square cells
    {1000, 500, 8, 16, 0, {345, 1, 309, 116}}, // no finer than the page
    {39, 24, 8, 16, 0, {0, 0, 0, 0}},
    {80, 11, 8, 16, 0, {0, 0, 0, 0}},
    {0, 0, 8, 16, 0, {0, 0, 0, 0}},
};

TEST(FitPicture, KeepsTheFourToThreeLookUnderTheStatusLine)
{
    for (const FitCase& c : FIT_CASES) {
        PictureLayout got = fitPicture(c.columns, c.rows, c.cellWidth, c.cellHeight, c.reserved);
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
        EXPECT_EQ(got.column, c.expected.column);
        EXPECT_EQ(got.row, c.expected.row);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
        EXPECT_LE(got.column + got.width, c.columns);
        EXPECT_LE(got.row + got.height + c.reserved, c.rows);
    }
}

struct SampleTest : ::testing::Test {
    std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH] = {};
    std::uint8_t palette[COLOUR_COUNT][3] = {};
    // 10 x 5 cells: each sample covers 32 x 35 page pixels
    PictureLayout layout{0, 1, 10, 5, 2};

    void SetUp() override
    {
        for (int colour = 0; colour < COLOUR_COUNT; ++colour) {
            palette[colour][0] = static_cast<std::uint8_t>(colour * 4);
            palette[colour][1] = 63;
            palette[colour][2] = static_cast<std::uint8_t>(63 - colour);
        }
    }

    // The RGB of sample (across, down) of picture row `row`.
    std::vector<int> sampleAt(int row, int across, int down)
    {
        std::vector<std::uint8_t> samples(static_cast<std::size_t>(sampleRowBytes(layout)));
        sampleRows(page, palette, layout, row, samples.data());
        const std::uint8_t* rgba = samples.data() + 4 * (down * layout.width * SAMPLES_ACROSS + across);
        EXPECT_EQ(rgba[3], 255);
        return {rgba[0], rgba[1], rgba[2]};
    }

    std::vector<int> colour(int index)
    {
        auto eight = [](int level) { return (level << 2) | (level >> 4); };
        return {eight(palette[index][0]), eight(palette[index][1]), eight(palette[index][2])};
    }
};

TEST_F(SampleTest, WhatIsSmallStaysVisible)
{
    // a lone bacterium in a sample of 1120 pixels
    page[40][100] = 15;
    // a sample of bacteria and two bug colours: the commoner bug colour
    for (int x = 0; x < 30; ++x)
        page[80][200 + x] = 15;
    page[81][200] = 3;
    page[81][201] = 9;
    page[81][202] = 9;
    EXPECT_EQ(sampleAt(0, 3, 1), colour(15));
    EXPECT_EQ(sampleAt(1, 6, 0), colour(9));
    EXPECT_EQ(sampleAt(0, 0, 0), colour(0));
    EXPECT_EQ(sampleAt(4, 19, 1), colour(0));
}

TEST_F(SampleTest, ExpandedSamplesFillWholeBlocksOfTheCell)
{
    page[0][0] = 5;     // sample (0, 0) of row 0
    page[20][630] = 15; // the last sample across, upper half
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(sampleRowBytes(layout)));
    sampleRows(page, palette, layout, 0, samples.data());
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(4 * layout.width * CELL_PIXELS * CELL_PIXELS));
    expandSamples(layout, samples.data(), pixels.data());
    auto pixel = [&](int x, int y) {
        const std::uint8_t* p = pixels.data() + 4 * (y * layout.width * CELL_PIXELS + x);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    int half = CELL_PIXELS / 2;
    int last = layout.width * CELL_PIXELS - 1;
    EXPECT_EQ(pixel(0, 0), colour(5));
    EXPECT_EQ(pixel(half - 1, half - 1), colour(5));
    EXPECT_EQ(pixel(half, 0), colour(0));
    EXPECT_EQ(pixel(0, half), colour(0));
    EXPECT_EQ(pixel(last, 0), colour(15));
    EXPECT_EQ(pixel(last - half + 1, half - 1), colour(15));
    EXPECT_EQ(pixel(last, half), colour(0));
}

} // namespace
