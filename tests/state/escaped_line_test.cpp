#include <gtest/gtest.h>

#include <string>

#include "state/escaped_line.h"

namespace {

// State headers and output folders' records keep their texts this way; a
// text must come back byte for byte, whatever it holds.
TEST(EscapedLine, KeepsATextOnOneLineAndReadsItBack)
{
    const struct {
        std::string text;
        std::string line;
    } cases[] = {
        {"", ""},
        {"garden.gnt", "garden.gnt"},
        {"odd\\name\nwith\rends.gnt", "odd\\\\name\\nwith\\rends.gnt"},
        {"\\n", "\\\\n"},
        {"\r\n", "\\r\\n"},
        {"tab\tand \x1b[2J stay", "tab\tand \x1b[2J stay"},
        {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
        {"caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapedLine(c.text), c.line) << c.line;
        std::string back = "left over";
        EXPECT_TRUE(unescapedLine(c.line, back)) << c.line;
        EXPECT_EQ(back, c.text) << c.line;
    }
}

TEST(EscapedLine, RefusesABackslashThatStartsNoEscape)
{
    const char* broken[] = {"\\", "name\\", "a\\x", "\\t", "\\N", "a\\\\\\"};
    for (const char* line : broken) {
        std::string text;
        EXPECT_FALSE(unescapedLine(line, text)) << line;
    }
}

} // namespace
