#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/terminal/terminal_picture.h"

namespace {

// The status line alone, as with the picture switched off.
struct TerminalPictureTest : ::testing::Test {
    TerminalPicture shown;

    void SetUp() override
    {
        const char* const environment[] = {"TERM=xterm-256color", "GENOTA_TERMINAL_PICTURE=off", nullptr};
        startTerminalPicture(shown, environment);
        sizeTerminalPicture(shown, 80, 25, 0, 0);
        enterGraphics();
        setOrigin(4, 16);
    }

    void TearDown() override { stopTerminalPicture(shown); }

    std::string update() { return std::string(updateTerminalPicture(shown, surface)); }
};

TEST_F(TerminalPictureTest, WorldPageShowsItsStatusLineOnly)
{
    placeText(1, 16);
    writeText("-Energy");
    placeText(5, 1);
    writeText("not a status text");
    EXPECT_EQ(update(), "\x1b[1;1H               -Energy\x1b[K\x1b[J");
}

TEST_F(TerminalPictureTest, UnchangedPageIsNotWrittenAgain)
{
    placeText(1, 1);
    writeText("16");
    update();
    EXPECT_EQ(update(), "");
    // the world's pixels are no text
    setDrawColour(15);
    fillBox(0, 0, 100, 100);
    EXPECT_EQ(update(), "");
    placeText(1, 1);
    writeText("15");
    EXPECT_EQ(update(), "\x1b[1;1H15\x1b[K\x1b[J");
}

TEST_F(TerminalPictureTest, PageOneIsShownWhole)
{
    update();
    setDrawPage(1);
    clearPage();
    showPage(1);
    placeText(1, 1);
    writeText("  HELP\n\nlast");
    std::string picture = update();
    EXPECT_EQ(picture.rfind("\x1b[1;1H  HELP\x1b[K\x1b[2;1H\x1b[K", 0), 0u);
    EXPECT_NE(picture.find("\x1b[3;1Hlast\x1b[K\x1b[4;1H\x1b[K"), std::string::npos);
    EXPECT_NE(picture.find("\x1b[25;1H\x1b[K\x1b[J"), std::string::npos);
    // back on the world page its status line is written again
    showPage(0);
    EXPECT_EQ(update(), "\x1b[1;1H\x1b[K\x1b[J");
}

TEST_F(TerminalPictureTest, CellsThatAreNoPrintableTextShowAsSpaces)
{
    surface.text[0][0][0] = 'a';
    surface.text[0][0][1] = '\x1b';
    surface.text[0][0][2] = static_cast<char>(0xDB);
    surface.text[0][0][3] = 'b';
    surface.text[0][0][4] = '\0';
    EXPECT_EQ(update(), "\x1b[1;1Ha  b\x1b[K\x1b[J");
}

} // namespace
