/*
 * Checks the drawing surface through its drawing calls and, where the stored layout matters, its
 * pixel and text arrays. The fixture enters graphics and moves the origin to (4, 16), so logical
 * (0, 0) is physical column 4, row 16. Box and pixel calls take logical coordinates, while text
 * goes by rows and columns counted from 1 and ignores the origin. Expected values therefore often
 * differ from the arguments by that shift.
 */
#include <gtest/gtest.h>

#include <memory>

#include "screen/display_surface.h"
#include "screen/font.h"

namespace {

struct DisplaySurfaceTest : ::testing::Test {
    std::unique_ptr<DisplaySurface> owned = std::make_unique<DisplaySurface>();
    DisplaySurface& surface = *owned;

    void SetUp() override
    {
        // Must come before setOrigin, because entering graphics puts the origin back to 0.
        enterGraphics(surface);
        setOrigin(surface, 4, 16);
    }
};

TEST_F(DisplaySurfaceTest, EnteringGraphicsGivesABlankFirstPage)
{
    setDrawColour(surface, 7);
    fillBox(surface, 0, 0, 20, 20);
    enterGraphics(surface);
    EXPECT_EQ(surface.originX, 0);
    EXPECT_EQ(surface.drawPage, 0);
    EXPECT_EQ(surface.visiblePage, 0);
    EXPECT_EQ(surface.textRow, 1);
    EXPECT_EQ(surface.textColumn, 1);
    // With the origin back at 0 this is physical (10, 20), inside the old box, which covered
    // columns 4 to 24 and rows 16 to 36.
    EXPECT_EQ(pixelAt(surface, 10, 20), 0);
    EXPECT_TRUE(surface.graphics);
    leaveGraphics(surface);
    EXPECT_FALSE(surface.graphics);
}

TEST_F(DisplaySurfaceTest, PixelsTakeLogicalCoordinatesShiftedByTheOrigin)
{
    setDrawColour(surface, 9);
    plot(surface, 0, 0);
    // The indexes are page, row, column, so y comes before x.
    EXPECT_EQ(surface.pixels[0][16][4], 9);
    EXPECT_EQ(pixelAt(surface, 0, 0), 9);
}

TEST_F(DisplaySurfaceTest, PixelsOffTheSurfaceReadAsMinusOneAndIgnoreWrites)
{
    // Each of the first four is one pixel past an edge: x -5 becomes column -1, y -17 row -1, x
    // 636 column 640 and y 334 row 350.
    struct Case {
        int x, y;
    } cases[] = {{-5, 0}, {-4, -17}, {636, 0}, {0, 334}, {-100, 500}};
    setDrawColour(surface, 3);
    for (const Case& c : cases) {
        plot(surface, c.x, c.y);
        EXPECT_EQ(pixelAt(surface, c.x, c.y), -1) << c.x << "," << c.y;
    }
    // the physical corners are still on the surface
    EXPECT_EQ(pixelAt(surface, -4, -16), 0);
    EXPECT_EQ(pixelAt(surface, 635, 333), 0);
}

TEST_F(DisplaySurfaceTest, ColoursOutsideTheRangeBecomeFifteen)
{
    for (int colour : {-1, 16, 255, 32767}) {
        setDrawColour(surface, colour);
        EXPECT_EQ(surface.drawColour, 15);
        setTextColour(surface, colour);
        EXPECT_EQ(surface.textColour, 15);
    }
}

TEST_F(DisplaySurfaceTest, BoxesIncludeBothCornersInEitherOrderAndClip)
{
    setDrawColour(surface, 5);
    // The corners are given in reverse: columns 10 to 12 and rows 10 to 11 make 6 pixels. The scan
    // reaches past them to catch a box drawn too large.
    fillBox(surface, 12, 11, 10, 10);
    int filled = 0;
    for (int y = 8; y < 14; ++y)
        for (int x = 8; x < 15; ++x)
            filled += pixelAt(surface, x, y) == 5;
    EXPECT_EQ(filled, 3 * 2);
    EXPECT_EQ(pixelAt(surface, 10, 10), 5);
    EXPECT_EQ(pixelAt(surface, 12, 11), 5);

    fillBox(surface, -100, -100, 10000, 10000);
    EXPECT_EQ(surface.pixels[0][0][0], 5);
    EXPECT_EQ(surface.pixels[0][SCREEN_HEIGHT - 1][SCREEN_WIDTH - 1], 5);
}

TEST_F(DisplaySurfaceTest, FrameBoxDrawsOnlyTheOutline)
{
    setDrawColour(surface, 14);
    frameBox(surface, 20, 20, 24, 23);
    EXPECT_EQ(pixelAt(surface, 20, 20), 14);
    EXPECT_EQ(pixelAt(surface, 24, 23), 14);
    EXPECT_EQ(pixelAt(surface, 22, 20), 14);
    EXPECT_EQ(pixelAt(surface, 24, 21), 14);
    EXPECT_EQ(pixelAt(surface, 22, 21), 0);
    EXPECT_EQ(pixelAt(surface, 23, 22), 0);
}

TEST_F(DisplaySurfaceTest, CountColourCountsOnlyTheSquareOnTheSurface)
{
    setDrawColour(surface, 15);
    fillBox(surface, 0, 0, 3, 3);
    // The third number is a side length, not a far corner. The box fills 0 to 3 both ways, so a
    // side of 3 from (2, 2) covers 2 to 4 and meets only 2 by 2 filled pixels.
    EXPECT_EQ(countColour(surface, 0, 0, 3, 15), 9);
    EXPECT_EQ(countColour(surface, 1, 1, 3, 15), 9);
    EXPECT_EQ(countColour(surface, 2, 2, 3, 15), 4);
    EXPECT_EQ(countColour(surface, 0, 0, 0, 15), 0);
    // a bug far larger than the surface costs only the surface
    fillBox(surface, -4, -16, 635, 333);
    // This square ends before -768, so it misses the surface although its side is huge.
    EXPECT_EQ(countColour(surface, -32768, -32768, 32000, 15), 0);
    EXPECT_EQ(countColour(surface, 0, 0, 32767, 15), (SCREEN_WIDTH - 4) * (SCREEN_HEIGHT - 16));
}

TEST_F(DisplaySurfaceTest, PagesKeepTheirPixelsApart)
{
    setDrawColour(surface, 15);
    plot(surface, 1, 1);
    setDrawPage(surface, 1);
    EXPECT_EQ(pixelAt(surface, 1, 1), 0);
    plot(surface, 2, 2);
    // Clears the page being drawn on, so the pixel on page 0 must survive.
    clearPage(surface);
    setDrawPage(surface, 0);
    EXPECT_EQ(pixelAt(surface, 1, 1), 15);
    showPage(surface, 1);
    EXPECT_EQ(surface.visiblePage, 1);
    EXPECT_EQ(surface.drawPage, 0);
}

TEST_F(DisplaySurfaceTest, TextPaintsWholeCellsAndRemembersTheCharacters)
{
    setDrawColour(surface, 6);
    fillBox(surface, -4, -16, 20, 20); // paint under the first cells
    setTextColour(surface, 1);
    // Row 1, column 2 is text[0][0][1] and physical columns 8 to 15.
    placeText(surface, 1, 2);
    writeText(surface, "A");
    EXPECT_EQ(surface.text[0][0][1], 'A');
    int ink = 0, other = 0;
    for (int y = 0; y < CELL_HEIGHT; ++y)
        for (int x = 8; x < 16; ++x) {
            int pixel = surface.pixels[0][y][x];
            // The highest bit of a glyph row is its leftmost pixel.
            bool set = FONT_GLYPHS[static_cast<unsigned char>('A')][y] & (0x80 >> (x - 8));
            // Unset bits must read 0 rather than the 6 painted beneath, as a cell replaces its
            // background too.
            EXPECT_EQ(pixel, set ? 1 : 0);
            (set ? ink : other)++;
        }
    // A blank glyph would pass the loop above, so some ink is required.
    EXPECT_GT(ink, 10);
    EXPECT_EQ(surface.pixels[0][0][0], 6) << "the cell before is untouched";
}

TEST_F(DisplaySurfaceTest, TextWrapsAfterColumnEightyAndAtLineEnds)
{
    // x and y take columns 79 and 80, z wraps to row 4, and the line end moves q to row 5, leaving
    // the cursor at column 2.
    placeText(surface, 3, 79);
    writeText(surface, "xyz\nq");
    EXPECT_EQ(surface.text[0][2][78], 'x');
    EXPECT_EQ(surface.text[0][2][79], 'y');
    EXPECT_EQ(surface.text[0][3][0], 'z');
    EXPECT_EQ(surface.text[0][4][0], 'q');
    EXPECT_EQ(surface.textRow, 5);
    EXPECT_EQ(surface.textColumn, 2);
}

TEST_F(DisplaySurfaceTest, PlaceTextClampsIntoTheGrid)
{
    struct Case {
        // Row and column are clamped separately, to 1 to 25 and 1 to 80, so (-3, 90) becomes (1,
        // 80).
        int row, column, wantRow, wantColumn;
    } cases[] = {{0, 0, 1, 1}, {-3, 90, 1, 80}, {26, 5, 25, 5}, {12, 40, 12, 40}};
    for (const Case& c : cases) {
        placeText(surface, c.row, c.column);
        EXPECT_EQ(surface.textRow, c.wantRow);
        EXPECT_EQ(surface.textColumn, c.wantColumn);
    }
}

TEST_F(DisplaySurfaceTest, TextBelowTheLastRowIsDropped)
{
    placeText(surface, 25, 80);
    writeText(surface, "ab\ncd");
    EXPECT_EQ(surface.text[0][24][79], 'a');
    // The cursor still counts rows it cannot show: b falls on row 26 and the line end moves to 27.
    EXPECT_EQ(surface.textRow, 27);
}

} // namespace
