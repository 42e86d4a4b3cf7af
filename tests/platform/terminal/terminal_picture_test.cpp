/*
 * Drives the terminal picture through its whole life: start it with an environment, give it a
 * size, draw on a surface, then compare the escape bytes an update returns. Two fixtures share one
 * surface, one with the picture switched off so that only text is sent, one with the world drawn
 * as coloured cells or images. An update sends the difference from what earlier updates sent, so
 * the order of updates inside a test matters, and many tests make a first one just to set the
 * starting point. The last test needs no surface and checks how environment variables choose the
 * drawing style.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/terminal_picture.h"
#include "screen/display_surface.h"
#include "support/allocation_counter.h"

namespace {

// The surface the program would draw, the one the console shows.
std::unique_ptr<DisplaySurface> shownSurface = std::make_unique<DisplaySurface>();
// Both fixtures draw on this one surface, so they call enterGraphics before drawing rather than
// rely on what an earlier test left there.
DisplaySurface& surface = *shownSurface;

// The status line alone, as with the picture switched off.
struct TerminalPictureTest : ::testing::Test {
    TerminalPicture shown;

    void SetUp() override
    {
        // The list is laid out like a process environment, NAME=value strings closed by a null
        // pointer.
        const char* const environment[] = {"TERM=xterm-256color", "GENOTA_TERMINAL_PICTURE=off", nullptr};
        startTerminalPicture(shown, environment);
        sizeTerminalPicture(shown, 80, 25, 0, 0);
        enterGraphics(surface);
        setOrigin(surface, 4, 16);
    }

    void TearDown() override { stopTerminalPicture(shown); }

    // Copied into a string of its own, so a test can hold these bytes while it draws on and
    // updates again.
    std::string update() { return std::string(updateTerminalPicture(shown, surface)); }
};

TEST_F(TerminalPictureTest, WorldPageShowsItsStatusLineOnly)
{
    // Row comes first, then column, both counted from 1: column 16 puts 15 spaces before the text
    // in the expected bytes.
    placeText(surface, 1, 16);
    writeText(surface, "-Energy");
    placeText(surface, 5, 1);
    writeText(surface, "not a status text");
    // The bytes move to the top left, write the line, clear the rest of it (K) and clear
    // everything below (J). The text on row 5 must not appear.
    EXPECT_EQ(update(), "\x1b[1;1H               -Energy\x1b[K\x1b[J");
}

TEST_F(TerminalPictureTest, UnchangedPageIsNotWrittenAgain)
{
    placeText(surface, 1, 1);
    writeText(surface, "16");
    update();
    EXPECT_EQ(update(), "");
    // the world's pixels are no text
    setDrawColour(surface, 15);
    fillBox(surface, 0, 0, 100, 100);
    EXPECT_EQ(update(), "");
    placeText(surface, 1, 1);
    writeText(surface, "15");
    // One changed digit sends the whole status line again, not just the cell that differs.
    EXPECT_EQ(update(), "\x1b[1;1H15\x1b[K\x1b[J");
}

TEST_F(TerminalPictureTest, PageOneIsShownWhole)
{
    update();
    setDrawPage(surface, 1);
    clearPage(surface);
    showPage(surface, 1);
    placeText(surface, 1, 1);
    // The two line feeds leave row 2 empty and put "last" at the start of row 3.
    writeText(surface, "  HELP\n\nlast");
    std::string picture = update();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // check. The empty row 2 is still placed and cleared.
    EXPECT_EQ(picture.rfind("\x1b[1;1H  HELP\x1b[K\x1b[2;1H\x1b[K", 0), 0u);
    EXPECT_NE(picture.find("\x1b[3;1Hlast\x1b[K\x1b[4;1H\x1b[K"), std::string::npos);
    EXPECT_NE(picture.find("\x1b[25;1H\x1b[K\x1b[J"), std::string::npos);
    // back on the world page its status line is written again
    showPage(surface, 0);
    // The help text was written to page 1, so page 0 has an empty status line. The closing J wipes
    // the help rows from the terminal.
    EXPECT_EQ(update(), "\x1b[1;1H\x1b[K\x1b[J");
}

TEST_F(TerminalPictureTest, CellsThatAreNoPrintableTextShowAsSpaces)
{
    // The cells are set directly, indexed by page, row and column from 0, so that the control
    // bytes are sure to reach the text store.
    surface.text[0][0][0] = 'a';
    surface.text[0][0][1] = '\x1b';
    surface.text[0][0][2] = static_cast<char>(0xDB);
    surface.text[0][0][3] = 'b';
    surface.text[0][0][4] = '\0';
    // The escape byte and 0xDB each become one space, which keeps 'b' in its column. The zero byte
    // after it counts as blank and is dropped with the rest of the line's end.
    EXPECT_EQ(update(), "\x1b[1;1Ha  b\x1b[K\x1b[J");
}

} // namespace

namespace {

// Every "\x1b[<row>;<column>H" in the bytes, by row.
std::vector<int> placedRows(const std::string& bytes)
{
    std::vector<int> rows;
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 2)) {
        int row = 0;
        int column = 0;
        char end = 0;
        // A colour sequence such as "\x1b[38;2;255..." also yields two numbers and a character,
        // but that character is ';', so the check for 'H' keeps 38 from being taken for a row.
        // "\x1b[K" fails at the first number.
        if (std::sscanf(bytes.c_str() + at, "\x1b[%d;%d%c", &row, &column, &end) == 3 && end == 'H')
            rows.push_back(row);
    }
    return rows;
}

int distinctRows(const std::vector<int>& rows)
{
    // A row can be placed several times in one update, once for each separate run of cells, so
    // duplicates are removed before counting.
    return static_cast<int>(std::set<int>(rows.begin(), rows.end()).size());
}

// The world page as the program draws it: the palette, a field of scattered
// bacteria and a few bugs.
void drawWorld()
{
    enterGraphics(surface);
    setOrigin(surface, 4, 16);
    const int levels[15][3] = {{63, 63, 42}, {63, 63, 21}, {63, 63, 0}, {63, 42, 0}, {63, 21, 0},
                               {63, 0, 0},   {63, 0, 21},  {63, 0, 42}, {42, 0, 63}, {21, 0, 63},
                               {0, 0, 63},   {0, 21, 63},  {0, 63, 63}, {63, 63, 63}, {63, 0, 63}};
    for (int colour = 1; colour <= 15; ++colour)
        setPaletteEntry(surface, colour, levels[colour - 1][0], levels[colour - 1][1], levels[colour - 1][2]);
    setDrawColour(surface, 15);
    unsigned spread = 1;
    for (int i = 0; i < 4000; ++i) {
        // A fixed start value and wrapping unsigned arithmetic give the same field on every run.
        // The remainders keep x below 628 and y below 330, which with the origin at (4, 16) stays
        // inside the 640 x 350 screen.
        spread = spread * 1103515245u + 12345u;
        plot(surface, static_cast<int>((spread >> 8) % 628), static_cast<int>((spread >> 20) % 330));
    }
    setDrawColour(surface, 9);
    fillBox(surface, 100, 100, 102, 102);
    placeText(surface, 1, 16);
    writeText(surface, "-Energy");
}

struct PictureCase {
    const char* sequence; // a colour sequence the terminal is sent
    std::vector<const char*> environment;
};

struct PictureOnTest : ::testing::Test {
    TerminalPicture shown;

    void start(std::vector<const char*> environment, int columns = 80, int rows = 24)
    {
        // The list was passed by value, so the closing null pointer does not reach the caller's
        // copy, which a table of cases may own.
        environment.push_back(nullptr);
        startTerminalPicture(shown, environment.data());
        sizeTerminalPicture(shown, columns, rows, 0, 0);
        drawWorld();
    }

    void TearDown() override { stopTerminalPicture(shown); }

    std::string update() { return std::string(updateTerminalPicture(shown, surface)); }
};

TEST_F(PictureOnTest, AfterTheFirstPictureOnlyWhatChangedIsSent)
{
    start({"TERM=xterm-256color", "COLORTERM=truecolor"});
    std::string first = update();
    EXPECT_EQ(first.rfind("\x1b[1;1H               -Energy\x1b[K\x1b[J", 0), 0u);
    // the status line, then every row of the 61 x 23 picture from row 2
    std::vector<int> rows = placedRows(first);
    EXPECT_EQ(distinctRows(rows), 24);
    EXPECT_EQ(rows.back(), 24);
    EXPECT_EQ(update(), "");

    // a bug of colour 5 where the first bug was not: one row, a few cells
    setDrawColour(surface, 5);
    fillBox(surface, 400, 200, 402, 202);
    std::string moved = update();
    EXPECT_EQ(distinctRows(placedRows(moved)), 1);
    // The box starts at screen row 200 + 16 = 216, and 216 * 23 / 350 is 14 in whole numbers.
    // Picture row 0 is terminal row 2, so the change lands on row 16.
    EXPECT_EQ(placedRows(moved).front(), 2 + (200 + 16) * 23 / 350);
    // Colour 5 has the levels 63, 21, 0, which become 255, 85, 0. Leaving out the leading number
    // accepts it as foreground or background.
    EXPECT_NE(moved.find(";2;255;85;0"), std::string::npos);
    EXPECT_LT(moved.size(), 120u);

    // the status line changes, and the picture's top row where it shows its
    // pixels
    placeText(surface, 1, 75);
    writeText(surface, "12 ");
    std::string status = update();
    EXPECT_EQ(status.rfind("\x1b[1;1H               -Energy                                                    12\x1b[K", 0), 0u);
    // The new digits are pixels too: a text row is 14 screen rows high and a picture row covers
    // about 15, so only the first picture row changes with them.
    EXPECT_EQ(distinctRows(placedRows(status)), 2);
    EXPECT_EQ(placedRows(status).back(), 2);
}

TEST_F(PictureOnTest, HelpPageIsTextAndTheWorldPageComesBackWhole)
{
    start({"TERM=xterm-256color", "COLORTERM=truecolor"});
    update();
    setDrawPage(surface, 1);
    clearPage(surface);
    showPage(surface, 1);
    placeText(surface, 3, 3);
    writeText(surface, "HELP SCREEN");
    std::string help = update();
    EXPECT_NE(help.find("\x1b[3;1H  HELP SCREEN\x1b[K"), std::string::npos);
    EXPECT_EQ(help.find("38;2;"), std::string::npos);
    EXPECT_EQ(help.substr(help.size() - 3), "\x1b[J");
    setDrawPage(surface, 0);
    showPage(surface, 0);
    // The world page itself has not changed, but the help text replaced it on the terminal, so all
    // 24 rows have to be sent again.
    EXPECT_EQ(distinctRows(placedRows(update())), 24);
}

const PictureCase COLOUR_CASES[] = {
    {"38;2;", {"TERM=xterm-256color", "COLORTERM=truecolor"}},
    {"38;2;", {"TERM=xterm", "COLORTERM=24bit"}},
    {"38;5;", {"TERM=xterm-256color"}},
    {"105m", {"TERM=xterm"}}, // bright magenta behind a symbol
    {"105m", {"TERM=linux"}},
};

TEST_F(PictureOnTest, ColoursAreWrittenAsTheTerminalTakesThem)
{
    for (const PictureCase& c : COLOUR_CASES) {
        SCOPED_TRACE(c.environment[0]);
        start(c.environment);
        std::string bytes = update();
        // magenta bacteria, in a colour sequence of the terminal's kind
        EXPECT_NE(bytes.find(c.sequence), std::string::npos);
        // The other kinds of colour sequence must be absent as well. For "105m" neither of the two
        // may occur.
        for (const char* other : {"38;2;", "38;5;"}) {
            if (std::strcmp(other, c.sequence) != 0) {
                EXPECT_EQ(bytes.find(other), std::string::npos) << other;
            }
        }
        // Each case starts the same object again, so it is stopped first. TearDown stops it once
        // more after the last case, so stopping twice has to work.
        stopTerminalPicture(shown);
    }
}

TEST_F(PictureOnTest, TooSmallATerminalShowsTheStatusLineAlone)
{
    // Each size falls short in one direction only, so width and height are tested separately.
    for (auto [columns, rows] : {std::pair{39, 24}, std::pair{80, 11}}) {
        start({"TERM=xterm-256color", "COLORTERM=truecolor"}, columns, rows);
        EXPECT_EQ(update(), "\x1b[1;1H               -Energy\x1b[K\x1b[J");
        stopTerminalPicture(shown);
    }
}

TEST_F(PictureOnTest, ARefreshAllocatesNothing)
{
    start({"TERM=xterm-256color", "COLORTERM=truecolor"}, 200, 60);
    // The first full picture is sent before counting starts, so only the refreshes after it are
    // measured.
    update();
    long allocationsBefore = allocationsSoFar();
    std::size_t sent = 0;
    for (int step = 0; step < 20; ++step) {
        setDrawColour(surface, step % 14 + 1);
        fillBox(surface, step * 30, step * 15, step * 30 + 2, step * 15 + 2);
        // Called directly because update() would copy the bytes into a string and could allocate
        // by itself. The sum shows that the steps did send something.
        sent += updateTerminalPicture(shown, surface).size();
    }
    EXPECT_EQ(allocationsSoFar() - allocationsBefore, 0);
    EXPECT_GT(sent, 0u);
}

TEST_F(PictureOnTest, TerminalImagesWhereTheTerminalHasThem)
{
    start({"TERM=foot"});
    std::string bytes = update();
    std::vector<int> rows = placedRows(bytes);
    // a sixel image per row, and the last row kept free: an image there
    // would scroll the screen
    EXPECT_NE(bytes.find("\x1bP"), std::string::npos);
    // With 24 terminal rows, this is the status line and image rows 2 to 23.
    EXPECT_EQ(distinctRows(rows), 23);
    EXPECT_EQ(rows.back(), 23);
}

struct StyleCase {
    std::vector<const char*> environment;
    PictureDrawing drawing;
    PixelProtocol pixels;
};

// The variable GENOTA_TERMINAL_PICTURE wins over the terminal's own abilities: "symbols" gives
// quadrants even where kitty images are available.
const StyleCase STYLE_CASES[] = {
    {{"TERM=xterm-256color"}, PictureDrawing::QUADRANTS, PixelProtocol::NONE},
    {{"TERM=xterm-256color", "GENOTA_TERMINAL_PICTURE=off"}, PictureDrawing::NONE, PixelProtocol::NONE},
    {{"TERM=dumb"}, PictureDrawing::NONE, PixelProtocol::NONE},
    {{}, PictureDrawing::NONE, PixelProtocol::NONE},
    {{"TERM=xterm-kitty"}, PictureDrawing::PIXELS, PixelProtocol::KITTY},
    {{"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"}, PictureDrawing::PIXELS, PixelProtocol::ITERM2},
    {{"TERM=mlterm"}, PictureDrawing::PIXELS, PixelProtocol::SIXEL},
    {{"TERM=xterm-kitty", "GENOTA_TERMINAL_PICTURE=symbols"}, PictureDrawing::QUADRANTS, PixelProtocol::NONE},
    {{"TERM=xterm-256color", "GENOTA_TERMINAL_PICTURE=sextants"}, PictureDrawing::SEXTANTS, PixelProtocol::NONE},
};

TEST(PictureStyle, FollowsTheSwitchAndTheTerminal)
{
    // Taken by value, since the table is constant and the list still needs its closing null
    // pointer.
    for (StyleCase c : STYLE_CASES) {
        c.environment.push_back(nullptr);
        PictureStyle style = pictureStyleFor(c.environment.data());
        // After the push the last real entry is at size - 2. An empty environment has size 1,
        // where that index would wrap around, hence the test.
        SCOPED_TRACE(c.environment.size() > 1 ? c.environment[c.environment.size() - 2] : "no TERM");
        EXPECT_EQ(style.drawing, c.drawing);
        EXPECT_EQ(style.pixels, c.pixels);
    }
}

} // namespace
