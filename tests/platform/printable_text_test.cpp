#include <gtest/gtest.h>

#include <string>

#include "platform/printable_text.h"

namespace {

TEST(PrintableText, EscapesWhatATerminalWouldObeyAndKeepsTheRest)
{
    struct Case {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"default.gnt", "default.gnt"},
        {"a b~\\", "a b~\\"},
        {"\x1b[31mred\x1b]0;TITLE\x07", "\\x1b[31mred\\x1b]0;TITLE\\x07"},
        {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x7f", "\\x7f"},
        {"gr\xc3\xbcn \xe2\x82\xac \xf0\x9f\x90\x9b", "gr\xc3\xbcn \xe2\x82\xac \xf0\x9f\x90\x9b"},
        {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},          // CSI as a UTF-8 C1 control
        {"\x9b" "2J", "\\x9b2J"},                   // and as a lone byte
        {"\xc3", "\\xc3"},                          // a character cut short at the end
        {"\xc3x", "\\xc3x"},                        // or by a plain byte
        {"\xc0\xaf", "\\xc0\\xaf"},                 // an overlong '/'
        {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},        // another
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},        // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"}, // beyond U+10FFFF
        {"\xff\xfe", "\\xff\\xfe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printableText(c.bytes).text, c.shown) << c.shown;
}

TEST(PrintableText, CutsALongTextAtWholeCharactersAndMarksTheCut)
{
    const std::string fits(PRINTABLE_TEXT_COLUMNS, 'k');
    EXPECT_EQ(printableText(fits).text, fits);

    const std::string cut = std::string(PRINTABLE_TEXT_COLUMNS - 3, 'k') + "...";
    EXPECT_EQ(printableText(fits + "k").text, cut);
    EXPECT_EQ(printableText(std::string(100000, 'k')).text, cut);

    // An escape is never split: three columns short of the mark, it goes whole.
    const std::string beforeEscape(PRINTABLE_TEXT_COLUMNS - 5, 'k');
    EXPECT_EQ(printableText(beforeEscape + "\x1b" + std::string(10, 'k')).text, beforeEscape + "...");

    // Nor is a UTF-8 character, and the widest input stays inside the record.
    std::string euros;
    for (int i = 0; i < PRINTABLE_TEXT_COLUMNS + 1; ++i)
        euros += "\xe2\x82\xac";
    std::string cutEuros;
    for (int i = 0; i < PRINTABLE_TEXT_COLUMNS - 3; ++i)
        cutEuros += "\xe2\x82\xac";
    EXPECT_EQ(printableText(euros).text, cutEuros + "...");
    std::string emoji;
    for (int i = 0; i < PRINTABLE_TEXT_COLUMNS; ++i)
        emoji += "\xf0\x9f\x90\x9b";
    EXPECT_EQ(printableText(emoji).text, emoji);
    std::string escapes;
    for (int i = 0; i < PRINTABLE_TEXT_COLUMNS / 4; ++i)
        escapes += "\\x01";
    EXPECT_EQ(printableText(std::string(PRINTABLE_TEXT_COLUMNS / 4, '\x01')).text, escapes);
}

} // namespace
