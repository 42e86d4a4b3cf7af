/*
 * Checks the steps that turn a screen into window pixels: fitting the view into the window,
 * choosing the enlarged size, turning palette levels into colours, and filling a frame from a
 * graphics page or a text screen. The geometry and colour tests compare plain results with tables
 * of worked values. The text tests share a fixture that draws into a frame and reads single cells
 * back as font bytes, so that they can be compared with the font itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/window/frame.h"
#include "screen/font.h"

namespace {

TEST(Letterbox, KeepsTheFourToThreeShapeCentred)
{
    struct Case {
        int width, height;
        ViewRect view;
    };
    // The view is the largest 4:3 rectangle, rounded down and then centred. For 640 x 350 the
    // width is 350 * 4 / 3 = 466, and (640 - 466) / 2 leaves 87 at the left. A window without
    // width gives an entirely empty view.
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {640, 350, {87, 0, 466, 350}},     // wide window: bars left and right
        {800, 800, {0, 100, 800, 600}},     // tall window: bars above and below
        {1920, 1080, {240, 0, 1440, 1080}},
        {641, 480, {0, 0, 640, 480}},       // one spare column goes to the right
        {0, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ViewRect view = letterbox(c.width, c.height);
        EXPECT_EQ(view.x, c.view.x) << c.width << "x" << c.height;
        EXPECT_EQ(view.y, c.view.y) << c.width << "x" << c.height;
        EXPECT_EQ(view.width, c.view.width) << c.width << "x" << c.height;
        EXPECT_EQ(view.height, c.view.height) << c.width << "x" << c.height;
    }
}

TEST(PrescaleSize, IsTheLargestWholeMultipleThatFitsEachSide)
{
    struct Case {
        int viewWidth, viewHeight;
        PrescaleSize size;
    };
    // Each side is divided by 640 or 350, rounded down, and the factor is never below 1. For 1440
    // x 1080 the factors are 2 and 3, which gives 1280 x 1050.
    const Case cases[] = {
        {640, 480, {640, 350}},    // the first window: only the rows are stretched
        {1024, 768, {640, 700}},   // each side has its own factor
        {1280, 960, {1280, 700}},
        {1440, 1080, {1280, 1050}},
        {2880, 2160, {2560, 2100}},
        {1279, 699, {640, 350}},   // one pixel short of the next factor
        {320, 240, {640, 350}},    // smaller than the screen: scaled down from it
        {0, 0, {640, 350}},
    };
    for (const Case& c : cases) {
        PrescaleSize size = prescaleSize({0, 0, c.viewWidth, c.viewHeight});
        EXPECT_EQ(size.width, c.size.width) << c.viewWidth << "x" << c.viewHeight;
        EXPECT_EQ(size.height, c.size.height) << c.viewWidth << "x" << c.viewHeight;
    }
}

TEST(PaletteColours, SpreadsSixBitLevelsOverTheFullRange)
{
    std::uint8_t palette[COLOUR_COUNT][3] = {};
    palette[1][0] = 63;
    palette[1][1] = 42;
    palette[1][2] = 21;
    palette[2][2] = 1;
    FramePixel colours[COLOUR_COUNT];
    paletteColours(palette, colours);
    EXPECT_EQ(colours[0], 0x000000u);
    // Red is the high byte and blue the low one. Levels 63, 42 and 21 become 255, 170 and 85, so
    // the brightest level reaches full brightness, which a plain shift by two bits (252) would
    // not.
    EXPECT_EQ(colours[1], 0xFFAA55u);
    EXPECT_EQ(colours[2], 0x000004u);
}

TEST(ExpandPage, LooksUpEveryPixelAndKeepsThePitch)
{
    // Static because the page takes 224000 bytes, a lot for the stack. It outlives the test, so it
    // is cleared before use.
    static std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH];
    std::memset(page, 0, sizeof page);
    page[0][0] = 15;
    page[349][639] = 9;
    page[100][200] = 3;
    FramePixel colours[COLOUR_COUNT];
    // Every index gets a different colour, so a wrong lookup shows. The highest is 0x0F0F0F, which
    // cannot be confused with the filler value in the frame.
    for (int i = 0; i < COLOUR_COUNT; ++i)
        colours[i] = 0x010101u * static_cast<FramePixel>(i);
    // The pitch is counted in pixels, not bytes. It is wider than the screen, so code that steps
    // by SCREEN_WIDTH would put the later rows in the wrong place.
    const int pitch = SCREEN_WIDTH + 16;
    std::vector<FramePixel> frame(static_cast<std::size_t>(pitch) * SCREEN_HEIGHT, 0xDEADBEEFu);
    expandPage(page, colours, frame.data(), pitch);
    EXPECT_EQ(frame[0], colours[15]);
    EXPECT_EQ(frame[1], colours[0]);
    EXPECT_EQ(frame[100 * pitch + 200], colours[3]);
    EXPECT_EQ(frame[349 * pitch + 639], colours[9]);
    EXPECT_EQ(frame[SCREEN_WIDTH], 0xDEADBEEFu); // padding beyond a row is left alone
}

struct TextFrame : ::testing::Test {
    TextScreen screen;
    std::vector<FramePixel> frame = std::vector<FramePixel>(SCREEN_WIDTH * SCREEN_HEIGHT);

    void SetUp() override { clearTextScreen(screen); }

    // The glyph rows the frame shows in a cell, as font bytes.
    std::vector<std::uint8_t> cellBits(int row, int column) const
    {
        std::vector<std::uint8_t> bits;
        for (int line = 0; line < CELL_HEIGHT; ++line) {
            std::uint8_t byte = 0;
            for (int x = 0; x < CELL_WIDTH; ++x) {
                // Cells are numbered from 0 and the frame has no padding here, so the pitch is
                // SCREEN_WIDTH.
                FramePixel p = frame[(row * CELL_HEIGHT + line) * SCREEN_WIDTH + column * CELL_WIDTH + x];
                EXPECT_TRUE(p == TEXT_FOREGROUND || p == TEXT_BACKGROUND);
                // The leftmost pixel is the top bit, as in the font bytes this is compared with.
                if (p == TEXT_FOREGROUND)
                    byte |= static_cast<std::uint8_t>(0x80 >> x);
            }
            bits.push_back(byte);
        }
        return bits;
    }

    static std::vector<std::uint8_t> glyph(unsigned char code)
    {
        // The two pointers are taken as the start and end of a range, which copies the glyph's
        // CELL_HEIGHT bytes.
        return {FONT_GLYPHS[code], FONT_GLYPHS[code] + CELL_HEIGHT};
    }
};

TEST_F(TextFrame, DrawsEachCellInTheFontLightGreyOnBlack)
{
    writeToTextScreen(screen, "Seed\n");
    // With 79 spaces before it the character lands in the last column, which checks the right edge
    // of the row.
    writeToTextScreen(screen, std::string(79, ' ') + "@");
    drawTextScreen(screen, false, frame.data(), SCREEN_WIDTH);
    EXPECT_EQ(cellBits(0, 0), glyph('S'));
    EXPECT_EQ(cellBits(0, 3), glyph('d'));
    EXPECT_EQ(cellBits(1, 79), glyph('@'));
    EXPECT_EQ(cellBits(24, 79), glyph(' '));
}

TEST_F(TextFrame, CursorUnderlinesTheInputPositionOnly)
{
    writeToTextScreen(screen, "ab");
    drawTextScreen(screen, true, frame.data(), SCREEN_WIDTH);
    std::vector<std::uint8_t> cursor = glyph(' ');
    // The cursor is two full lines, 11 and 12, in the otherwise blank cell after the text.
    cursor[11] = 0xFF;
    cursor[12] = 0xFF;
    EXPECT_EQ(cellBits(0, 2), cursor);
    EXPECT_EQ(cellBits(0, 1), glyph('b'));
    // The same frame is used again, so drawing without the cursor must paint over the underline
    // left by the first call.
    drawTextScreen(screen, false, frame.data(), SCREEN_WIDTH);
    EXPECT_EQ(cellBits(0, 2), glyph(' '));
}

} // namespace
