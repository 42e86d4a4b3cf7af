/*
 * Writes strings to a text screen of 25 rows by 80 columns, then compares the cursor and the cells
 * with what should be there. Tests first run clearTextScreen, since it sets the blank cells and
 * the cursor at 0, 0 that the expected values count from. A table of single writes covers line
 * ends, tabs and wrapping; separate tests cover scrolling and erasing, which need a longer
 * history.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/window/text_screen.h"

namespace {

std::string rowText(const TextScreen& screen, int row)
{
    std::string text(screen.cells[row], TEXT_COLUMNS);
    // A blank row gives npos, and npos + 1 wraps to 0, so the result is empty. Trailing blanks are
    // lost here, which is why the cursor column is checked separately: "Seed [33]: " reads back as
    // 10 characters with the cursor at 11.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct WriteCase {
    const char* name;
    std::string text;
    int row;
    int column;
    std::string firstRow;
    std::string secondRow;
};

struct TextScreenWrite : ::testing::TestWithParam<WriteCase> {};

TEST_P(TextScreenWrite, PlacesCharactersAsTheTeletypeDoes)
{
    const WriteCase& c = GetParam();
    TextScreen screen;
    clearTextScreen(screen);
    writeToTextScreen(screen, c.text);
    EXPECT_EQ(screen.row, c.row);
    EXPECT_EQ(screen.column, c.column);
    EXPECT_EQ(rowText(screen, 0), c.firstRow);
    EXPECT_EQ(rowText(screen, 1), c.secondRow);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextScreenWrite,
    ::testing::Values(
        WriteCase{"PromptWithoutLineEnd", "Seed [33]: ", 0, 11, "Seed [33]:", ""},
        WriteCase{"LineEnds", "ab\n\ncd", 2, 2, "ab", ""},
        WriteCase{"TabToNextEighthColumn", "\tHow", 0, 11, "        How", ""},
        WriteCase{"TabAfterText", "abc\td", 0, 9, "abc     d", ""},
        WriteCase{"CarriageReturnOverwrites", "abc\rX", 0, 1, "Xbc", ""},
        WriteCase{"WrapsAfterColumn80", std::string(80, 'x') + "y", 1, 1, std::string(80, 'x'), "y"},
        WriteCase{"FullRowMovesOnAtOnce", std::string(80, 'x'), 1, 0, std::string(80, 'x'), ""},
        WriteCase{"BellIsSilent", "a\ab", 0, 2, "ab", ""}),
    [](const ::testing::TestParamInfo<WriteCase>& testCase) { return testCase.param.name; });

TEST(TextScreen, ScrollsAtRow25)
{
    TextScreen screen;
    clearTextScreen(screen);
    for (int line = 1; line <= 26; ++line)
        writeToTextScreen(screen, "line " + std::to_string(line) + "\n");
    EXPECT_EQ(rowText(screen, 0), "line 3");
    EXPECT_EQ(rowText(screen, 23), "line 26");
    EXPECT_EQ(rowText(screen, 24), "");
    EXPECT_EQ(screen.row, 24);
    EXPECT_EQ(screen.column, 0);
}

TEST(TextScreen, FillingTheLastRowScrolls)
{
    TextScreen screen;
    clearTextScreen(screen);
    writeToTextScreen(screen, "top\n");
    for (int line = 2; line <= 24; ++line)
        writeToTextScreen(screen, "\n");
    writeToTextScreen(screen, std::string(80, 'z'));
    EXPECT_EQ(rowText(screen, 0), "");
    EXPECT_EQ(rowText(screen, 23), std::string(80, 'z'));
    EXPECT_EQ(screen.row, 24);
}

TEST(TextScreen, EraseTakesBackTheLastCharacterAcrossARowEnd)
{
    TextScreen screen;
    clearTextScreen(screen);
    // The 'a' fills column 79 and moves the cursor to row 1, where 'b' lands.
    writeToTextScreen(screen, std::string(79, '.') + "ab");
    eraseLastCharacter(screen);
    EXPECT_EQ(screen.row, 1);
    EXPECT_EQ(screen.column, 0);
    EXPECT_EQ(rowText(screen, 1), "");
    eraseLastCharacter(screen);
    EXPECT_EQ(screen.row, 0);
    EXPECT_EQ(screen.column, 79);
    EXPECT_EQ(rowText(screen, 0), std::string(79, '.'));
}

TEST(TextScreen, EraseAtTheTopLeftDoesNothing)
{
    TextScreen screen;
    clearTextScreen(screen);
    eraseLastCharacter(screen);
    EXPECT_EQ(screen.row, 0);
    EXPECT_EQ(screen.column, 0);
}

} // namespace
