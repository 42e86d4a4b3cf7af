/*
 * Runs plainNameProblem over a table of names and compares the exact message for each, for names
 * that pass and names that are refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "state/plain_name.h"

namespace {

TEST(PlainName, OnlyAPlainFileNameOfTheFolderPasses)
{
    struct Case {
        std::string name;
        const char* problem;
    };
    // A name with two faults fixes the order of checks: "..\\victim" is refused for its backslash,
    // not its dot. C2 9B is valid UTF-8 but a control character; its literal is split so the 2
    // does not join the hex escape. The length 8 keeps the zero byte inside the string.
    const Case cases[] = {
        {"garden-s1", ""},
        {"r\xc3\xa9sum\xc3\xa9 run 2", ""},
        {"a.b..c", ""},
        {std::string(PLAIN_NAME_BYTES, 'x'), ""},
        {std::string(PLAIN_NAME_BYTES + 1, 'x'), "is longer than 200 bytes"},
        {"", "is empty"},
        {"/../victim/important", "holds a / or \\"},
        {"victim/important", "holds a / or \\"},
        {"..\\victim", "holds a / or \\"},
        {".", "starts with a dot"},
        {"..", "starts with a dot"},
        {".profile", "starts with a dot"},
        {"\x1b]0;title\x07\x1b[2J", "holds a control byte or bytes that are not UTF-8 text"},
        {"tab\there", "holds a control byte or bytes that are not UTF-8 text"},
        {"del\x7f", "holds a control byte or bytes that are not UTF-8 text"},
        {"c1\xc2\x9b" "2J", "holds a control byte or bytes that are not UTF-8 text"},
        {"half\xc3", "holds a control byte or bytes that are not UTF-8 text"},
        {std::string("nul\0byte", 8), "holds a control byte or bytes that are not UTF-8 text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plainNameProblem(c.name), c.problem) << c.name;
}

} // namespace
