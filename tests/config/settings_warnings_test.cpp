/*
 * Checks the warning lines that follow from reading settings. Bytes are opened as a text file and
 * read into a freshly reset table, and the read result is turned into lines that must match
 * exactly, order included. One suite runs a list of contents under a fixed file name; the last
 * test varies the name, which can also be empty.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/settings_file.h"
#include "config/settings_warnings.h"
#include "platform/text_file.h"

namespace {

// what also becomes the test's name, so two cases must still differ once blanks and punctuation
// have turned into underscores.
struct WarningCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines; // for a file named odd.gnt
};

// Has to stay longer than VALUE_TEXT_KEPT, or the case that expects dots after the kept text would
// have nothing to cut.
const std::string LONG_TEXT(100, 'x');
const std::string KEPT_TEXT(VALUE_TEXT_KEPT, 'x');

// Only the last entry of a key is judged: "seed: many" followed by "seed: 5" stays quiet, and the
// reverse order warns. 40000 is past 16 bits but still counts as a number. In the half-character
// case the bytes C3 A9 straddle the limit, so both are dropped and the text shown is one byte
// shorter than the limit. The literal with NUL bytes needs its length of 16, or the string would
// end at the first NUL.
const std::vector<WarningCase> WARNING_CASES = {
    {"plain entries", "noofbugs: 20\r\nrange: 6\r\n", {}},
    {"sign and blanks around a number", "seed:  +7 \t\r\nrange:\t-3", {}},
    {"a note after a number", "noofbugs: 20 @ twenty @\r\nrange: 6@six\r\n", {}},
    {"a number past 16 bits is a number", "seed: 40000\r\n", {}},
    {"an odd value that a later entry mends", "seed: many\r\nseed: 5\r\n", {}},
    {"a refused file says it alone", "noofbugs: many\r\ncolour: 3\r\n", {}},
    {"byte-order mark then entries", "\xEF\xBB\xBFnoofbugs: 20\r\n", {}},

    {"empty file", "", {"odd.gnt holds no settings; the defaults run"}},
    {"comments only", "@ a note @\r\n", {"odd.gnt holds no settings; the defaults run"}},
    {"byte-order mark only", "\xEF\xBB\xBF", {"odd.gnt holds no settings; the defaults run"}},
    {"binary bytes with no colon", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
     {"odd.gnt holds no settings; the defaults run"}},
    {"a key with no colon", "noofbugs 20\r\n", {"odd.gnt holds no settings; the defaults run"}},

    {"letters", "noofbugs: many\r\n", {"odd.gnt: noofbugs: \"many\" is not a number, read as 0"}},
    {"a number and words", "noofbugs: 12 bugs\r\n", {"odd.gnt: noofbugs: \"12 bugs\" is not a number, read as 12"}},
    {"a number and letters", "seed: -7x\r\n", {"odd.gnt: seed: \"-7x\" is not a number, read as -7"}},
    {"nothing after the colon", "seed:\r\n", {"odd.gnt: seed: \"\" is not a number, read as 0"}},
    {"blanks only", "seed: \t \r\n", {"odd.gnt: seed: \"\" is not a number, read as 0"}},
    {"a sign alone", "seed: -\r\n", {"odd.gnt: seed: \"-\" is not a number, read as 0"}},
    {"a blank after the sign", "seed: - 5\r\n", {"odd.gnt: seed: \"- 5\" is not a number, read as 0"}},
    {"a decimal point", "probact: 2.5\r\n", {"odd.gnt: probact: \"2.5\" is not a number, read as 2"}},
    {"the last entry of a key counts", "seed: 5\r\nseed: many", {"odd.gnt: seed: \"many\" is not a number, read as 0"}},
    {"control bytes shown escaped", "seed: \x1b[2J\r\n", {"odd.gnt: seed: \"\\x1b[2J\" is not a number, read as 0"}},
    {"a long text is cut", "seed: " + LONG_TEXT + "\r\n",
     {"odd.gnt: seed: \"" + KEPT_TEXT + "...\" is not a number, read as 0"}},
    {"blanks past the kept text are no cut", "seed: " + KEPT_TEXT + "   \r\n",
     {"odd.gnt: seed: \"" + KEPT_TEXT + "\" is not a number, read as 0"}},
    {"a cut leaves no half character", "seed: " + std::string(VALUE_TEXT_KEPT - 1, 'x') + "\xC3\xA9y\r\n",
     {"odd.gnt: seed: \"" + std::string(VALUE_TEXT_KEPT - 1, 'x') + "...\" is not a number, read as 0"}},
    {"every odd key, in table order", "seed: b\r\nnoofbugs: a\r\nrange: 6\r\n",
     {"odd.gnt: noofbugs: \"a\" is not a number, read as 0", "odd.gnt: seed: \"b\" is not a number, read as 0"}},
};

struct SettingsWarnings : testing::TestWithParam<WarningCase> {};

TEST_P(SettingsWarnings, SayWhatTheValuesDoNotShow)
{
    const WarningCase& c = GetParam();
    std::int16_t table[SETTING_SLOTS];
    // The array starts uninitialised, so the reset has to come before the read.
    resetSettingsTable(table);
    SettingsReadResult read = readSettingsFile(openTextBytes(c.bytes), table);
    EXPECT_EQ(settingsWarnings(read, "odd.gnt"), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsWarnings, testing::ValuesIn(WARNING_CASES),
                         [](const testing::TestParamInfo<WarningCase>& caseInfo) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name. The cast is needed because isalnum is undefined for
                             // a negative char.
                             for (const char* p = caseInfo.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(SettingsWarnings, BytesWithoutANameAndANameToEscape)
{
    // With an empty name, empty input is called "the bytes given" and a value warning starts
    // directly at the key. A name is escaped like a value: its ESC byte comes out as the four
    // characters \x1b.
    struct Case {
        std::string bytes;
        const char* name;
        std::vector<std::string> lines;
    } cases[] = {
        {"", "", {"the bytes given hold no settings; the defaults run"}},
        {"noofbugs: many\r\n", "", {"noofbugs: \"many\" is not a number, read as 0"}},
        {"", "garbage.bin", {"garbage.bin holds no settings; the defaults run"}},
        {"", "bad\x1b[2J.gnt", {"bad\\x1b[2J.gnt holds no settings; the defaults run"}},
    };
    for (const Case& c : cases) {
        std::int16_t table[SETTING_SLOTS];
        resetSettingsTable(table);
        EXPECT_EQ(settingsWarnings(readSettingsFile(openTextBytes(c.bytes), table), c.name), c.lines) << c.name;
    }
}

} // namespace
