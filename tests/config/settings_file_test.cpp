/*
 * Checks how settings files are read and written, with byte strings in memory and with real files
 * in a temporary directory. The read cases form one table; each becomes a test that starts from
 * the defaults, applies the case's changes to a copy and compares every slot, so a stray write
 * fails it too. Number conversion is tried on its own, and the disk tests cover the exact bytes, a
 * round trip and files that cannot be opened. A settings table is reset before use, since the
 * reader stores only the keys it meets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/settings_file.h"
#include "platform/text_file.h"

namespace fs = std::filesystem;

namespace {

// A slot that a case expects the file to set; {0, 1} means that noofbugs becomes 1.
struct Change {
    int slot;
    std::int16_t value;
};

// The last two members default to a reading that met no unknown key, so only the cases that stop
// early spell them out. The texts are std::string rather than char pointers so that they can hold
// a NUL.
struct ReadCase {
    const char* what;
    std::string bytes;
    std::vector<Change> changes; // every other slot keeps its default
    bool allKnown = true;
    std::string unknownKey = {};
};

std::string manyOf(char c, std::size_t count)
{
    // Parentheses are needed here: braces would pick the initializer-list constructor and treat
    // the count as a character.
    return std::string(count, c);
}

// Numbers keep their low 16 bits: 40000 becomes 40000 - 65536 = -25536, and 4294967301, which is
// 2^32 + 5, becomes 5. Ctrl-Z ends the data. After a comment and its line end, the next character
// is key text whatever it is: with two comments in a row, the second line's first '@' is kept, its
// last one opens a comment that closes just before seed, and the key reads "@ two seed". "\x1A"
// "9" is split because the hex escape would swallow the 9, and the NUL texts need an explicit
// length.
const std::vector<ReadCase> READ_CASES = {
    {"empty file", "", {}},
    {"only a comment", "@ nothing but a note @\r\n", {}},
    {"only a comment, no line end", "@ nothing but a note @", {}},
    {"plain entries", "noofbugs: 20\r\nrange: 6\r\n", {{SLOT_NOOFBUGS, 20}, {SLOT_RANGE, 6}}},
    {"no space after the colon", "seed:7\r\n", {{SLOT_SEED, 7}}},
    {"comment line before an entry", "@ my run @\r\nseed: 7\r\n", {{SLOT_SEED, 7}}},
    {"comment with colons and line ends", "@ a: b\r\nc: @\r\n\r\nseed: 7\r\n", {{SLOT_SEED, 7}}},
    {"key right after a comment", "@ my run @seed: 7\r\n", {{SLOT_SEED, 7}}},
    {"comment inside a key", "se@ x @ed: 7\r\n", {{SLOT_SEED, 7}}},
    {"note after a value", "noofbugs: 20 @ twenty @\r\nrange: 6\r\n", {{SLOT_NOOFBUGS, 20}, {SLOT_RANGE, 6}}},
    {"'@' and ':' are plain in a value", "seed: 5:6@7\r\n", {{SLOT_SEED, 5}}},
    {"negative", "seed: -5\r\n", {{SLOT_SEED, -5}}},
    {"plus and letters", "seed: +7x\r\n", {{SLOT_SEED, 7}}},
    {"empty value", "seed:\r\n", {{SLOT_SEED, 0}}},
    {"letters only", "seed: abc\r\n", {{SLOT_SEED, 0}}},
    {"blank between sign and digits", "seed: - 5\r\n", {{SLOT_SEED, 0}}},
    {"tabs and spaces first", "seed: \t \t12\r\n", {{SLOT_SEED, 12}}},
    {"above 16 bits", "seed: 40000\r\n", {{SLOT_SEED, -25536}}},
    {"65536 is 0", "seed: 65536\r\n", {{SLOT_SEED, 0}}},
    {"lowest 16-bit value", "seed: -32768\r\n", {{SLOT_SEED, -32768}}},
    {"wraps in 32 bits", "seed: 4294967301\r\n", {{SLOT_SEED, 5}}},
    {"negative beyond 16 bits", "seed: -40000\r\n", {{SLOT_SEED, 25536}}},
    {"later entry wins", "seed: 1\r\nseed: 2\r\n", {{SLOT_SEED, 2}}},
    {"values are not range-checked", "maxenergy: 5\r\nnoofbugs: 30000\r\n",
     {{SLOT_MAXENERGY, 5}, {SLOT_NOOFBUGS, 30000}}},
    {"LF only", "noofbugs: 20\nrange: 6\n", {{SLOT_NOOFBUGS, 20}, {SLOT_RANGE, 6}}},
    {"Ctrl-Z after the last line", "seed: 5\r\n\x1A" "range: 6\r\n", {{SLOT_SEED, 5}}},
    {"Ctrl-Z inside a value", "seed: 5\x1A" "9\r\n", {{SLOT_SEED, 5}}},
    {"lone CR line ends", "seed: 5\rrange: 6\rprobact: 9", {{SLOT_SEED, 5}, {SLOT_RANGE, 6}, {SLOT_PROBACT, 9}}},
    {"line ends mixed", "seed: 5\rrange: 6\nprobact: 9\r\n", {{SLOT_SEED, 5}, {SLOT_RANGE, 6}, {SLOT_PROBACT, 9}}},
    {"ends inside a comment", "seed: 5\r\n@ unfinished note\r\nrange: 6\r\n", {{SLOT_SEED, 5}}},
    {"ends right after a comment", "seed: 5\r\n@ note @\r\n\r\n", {{SLOT_SEED, 5}}},
    {"last line without a line end", "seed: 5\r\nrange: 6", {{SLOT_SEED, 5}, {SLOT_RANGE, 6}}},
    {"ends after the colon", "seed: 5\r\nrange:", {{SLOT_SEED, 5}, {SLOT_RANGE, 0}}},
    {"ends inside a key", "seed: 5\r\nrange", {{SLOT_SEED, 5}}},
    {"long value text", "seed:" + manyOf(' ', 500) + manyOf('0', 100) + "12" + manyOf('x', 500) + "\r\nrange: 6\r\n",
     {{SLOT_SEED, 12}, {SLOT_RANGE, 6}}},
    {"every key",
     "noofbugs: 1\r\nrange: 2\r\nininumber: 3\r\nprobact: 4\r\ngarden: 5\r\ngardenxsz: 6\r\ngardenysz: 7\r\n"
     "seed: 8\r\nmaxenergy: 9\r\ninitialenergy: 10\r\nbreedenergy: 11\r\nbreedage: 12\r\nbactenergy: 13\r\n"
     "changesize: 14\r\nmaxsize: 15\r\nstartsize: 16\r\nnewenergytype: 17\r\nnewenergy: 18\r\n"
     "percentenergy: 19\r\nredraw: 20\r\nsizerndtype: 21\r\n",
     {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11},
      {11, 12}, {12, 13}, {13, 14}, {14, 15}, {15, 16}, {16, 17}, {17, 18}, {18, 19}, {19, 20}, {20, 21}}},

    // a UTF-8 byte-order mark is skipped at the start alone
    {"byte-order mark first", "\xEF\xBB\xBFnoofbugs: 20\r\nrange: 6\r\n", {{SLOT_NOOFBUGS, 20}, {SLOT_RANGE, 6}}},
    {"byte-order mark before a comment", "\xEF\xBB\xBF@ my run @\r\nseed: 7\r\n", {{SLOT_SEED, 7}}},
    {"byte-order mark alone", "\xEF\xBB\xBF", {}},
    {"byte-order mark cut short at the end", "\xEF\xBB", {}},
    {"byte-order mark after a line end", "seed: 5\r\n\xEF\xBB\xBFrange: 6\r\n", {{SLOT_SEED, 5}}, false,
     "\xEF\xBB\xBFrange"},
    {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBFseed: 5\r\n", {}, false, "\xEF\xBB\xBFseed"},
    {"half a byte-order mark", "\xEF\xBBseed: 5\r\n", {}, false, "\xEF\xBBseed"},
    {"first byte of a mark, then a colon", "\xEF: 5\r\n", {}, false, "\xEF"},
    {"first bytes of a mark, then a comment", "\xEF\xBB@ x @seed: 5\r\n", {}, false, "\xEF\xBBseed"},

    // keys that match no name stop the reading; earlier entries stay stored
    {"leading space", "seed: 5\r\n range: 6\r\nprobact: 9\r\n", {{SLOT_SEED, 5}}, false, " range"},
    {"other letter case", "Seed: 5\r\nrange: 6\r\n", {}, false, "Seed"},
    {"empty line between entries", "seed: 5\r\n\r\nrange: 6\r\n", {{SLOT_SEED, 5}}, false, "\nrange"},
    {"space before the colon", "seed : 5\r\n", {}, false, "seed "},
    {"lone CR before a key", "\rseed: 5\r\n", {}, false, "\nseed"},
    {"two comments on consecutive lines", "@ one @\r\n@ two @\r\n@seed: 5\r\n", {}, false, "@ two seed"},
    {"colon right after a comment", "@ note @\r\n:seed: 5\r\n", {}, false, ":seed"},
    {"empty key", ": 5\r\n", {}, false, ""},
    {"a name with more after it", "seeds: 5\r\n", {}, false, "seeds"},
    {"a name cut short", "see: 5\r\n", {}, false, "see"},
    {"NUL after a name", std::string("seed\0: 5\r\n", 10), {}, false, std::string("seed\0", 5)},
    {"key longer than any name", "percentenergyxyz: 5\r\n", {}, false, "percentenergyxyz"},
    {"very long key", manyOf('k', 300) + ": 5\r\n", {}, false, manyOf('k', 300)},
};

struct SettingsFileRead : testing::TestWithParam<ReadCase> {
    std::int16_t settingValues[SETTING_SLOTS];
    // googletest makes a new fixture for each case, so no case sees values that another one
    // stored.
    void SetUp() override { resetSettingsTable(settingValues); }
};

TEST_P(SettingsFileRead, FillsTheTableAsTheFileSays)
{
    const ReadCase& c = GetParam();
    std::int16_t expected[SETTING_SLOTS];
    // The copy must be taken before the reading, while settingValues still holds the defaults.
    std::copy(std::begin(settingValues), std::end(settingValues), expected);
    for (const Change& change : c.changes)
        expected[change.slot] = change.value;

    // The bytes are opened as a file in memory, so line ends, marks and control characters reach
    // the reader without a disk.
    SettingsReadResult result = readSettingsFile(openTextBytes(c.bytes), settingValues);

    EXPECT_EQ(result.allKnown, c.allKnown);
    EXPECT_EQ(result.unknownKey, c.unknownKey);
    // The table has room for more slots than there are keys. Those spare ones must stay untouched
    // as well, but they have no name to print, hence the check before settingKeys is indexed.
    for (int slot = 0; slot < SETTING_SLOTS; ++slot)
        EXPECT_EQ(settingValues[slot], expected[slot]) << (slot < settingCount ? settingKeys[slot] : "unused");
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFileRead, testing::ValuesIn(READ_CASES),
                         [](const testing::TestParamInfo<ReadCase>& caseInfo) {
                             std::string name;
                             // googletest accepts only letters, digits and underscores in these
                             // names, so "65536 is 0" becomes "65536_is_0". Two descriptions must
                             // still differ after this, as duplicate names are refused. The cast
                             // keeps isalnum defined for characters with a negative value.
                             for (const char* p = caseInfo.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// No file counts as a reading without unknown keys, and the default seed, 33, shows that the table
// was left alone.
TEST(SettingsFileRead, ANullFileReadsNothing)
{
    std::int16_t settingValues[SETTING_SLOTS];
    resetSettingsTable(settingValues);
    SettingsReadResult result = readSettingsFile(nullptr, settingValues);
    EXPECT_TRUE(result.allKnown);
    EXPECT_EQ(settingValues[SLOT_SEED], 33);
}

TEST(DecimalValue, ConvertsAsTheFileReaderDoes)
{
    // One sign directly before the digits counts, so "+-1" and "--1" give 0. Leading spaces and
    // tabs are skipped but a line feed is not. 65537 is 0x10001, whose low 16 bits are 1, and
    // 32768 is 0x8000, which reads as -32768.
    struct Case {
        const char* text;
        std::int16_t value;
    } cases[] = {
        {"", 0},          {"12", 12},       {"  \t12", 12},     {"+12", 12},         {"-12", -12},
        {"12ab", 12},     {"ab12", 0},      {"\n12", 0},        {"+-1", 0},          {"--1", 0},
        {"32767", 32767}, {"32768", -32768}, {"65537", 1},      {"-65537", -1},      {"4294967295", -1},
        {"4294967296", 0}, {"99999999999999999999", -1}, // 10^20 - 1 is 0x630FFFFF in 32 bits
    };
    // The quotes in the message make leading blanks and the empty text visible.
    for (const Case& c : cases)
        EXPECT_EQ(decimalValue(c.text), c.value) << '"' << c.text << '"';
}

// Gives each test a fresh directory and a default table, so the tests can run in any order or side
// by side without sharing files.
struct SettingsFileOnDisk : testing::Test {
    fs::path directory;
    std::int16_t settingValues[SETTING_SLOTS];

    void SetUp() override
    {
        resetSettingsTable(settingValues);
        std::string pattern = (fs::temp_directory_path() / "genota-settings-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and
        // the directory is known only afterwards. On failure the assertion leaves SetUp and the
        // test body is not run.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
    }

    void TearDown() override { fs::remove_all(directory); }

    // The result is a temporary, so a c_str() taken from it lasts only to the end of the full
    // expression, which covers the open calls below.
    std::string path(const char* name) const { return (directory / name).string(); }

    std::string bytesOf(const char* name) const
    {
        // Binary mode keeps CR and LF as they stand in the file. A file that cannot be opened
        // gives an empty string.
        std::ifstream in(directory / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(SettingsFileOnDisk, TheDefaultTableIsWrittenKeyColonSpaceValueCrLf)
{
    // The bytes are looked at straight after this call, so the writer must have flushed or closed
    // the file before it returns. Comparing the whole text pins key order, spacing and line ends,
    // and also the defaults: changing one means changing this text.
    ASSERT_TRUE(writeSettingsFile(createTextFile(path("backup.gnt").c_str()), settingValues));
    EXPECT_EQ(bytesOf("backup.gnt"),
              "noofbugs: 16\r\nrange: 4\r\nininumber: 10000\r\nprobact: 5\r\ngarden: 0\r\ngardenxsz: 150\r\n"
              "gardenysz: 150\r\nseed: 33\r\nmaxenergy: 1500\r\ninitialenergy: 40\r\nbreedenergy: 1000\r\n"
              "breedage: 800\r\nbactenergy: 40\r\nchangesize: 0\r\nmaxsize: 8\r\nstartsize: 3\r\n"
              "newenergytype: 1\r\nnewenergy: 40\r\npercentenergy: 25\r\nredraw: 2\r\nsizerndtype: 1\r\n");
}

TEST_F(SettingsFileOnDisk, WritingAndReadingBackGivesTheSameValues)
{
    // In slot order, with values a run would clamp, such as -1 for range, and both 16-bit
    // extremes: neither writing nor reading may bring them into range.
    const std::int16_t values[settingCount] = {
        0, -1, 32767, -32768, 1, 580, 290, 12345, 16, -40, 999, 0, 7, 1, 32, 8, 3, -2, 50, 1, 2,
    };
    std::copy(std::begin(values), std::end(values), settingValues);
    ASSERT_TRUE(writeSettingsFile(createTextFile(path("round.gnt").c_str()), settingValues));
    EXPECT_NE(bytesOf("round.gnt").find("initialenergy: -40\r\n"), std::string::npos);
    EXPECT_EQ(settingsFileBytes(settingValues), bytesOf("round.gnt")) << "the bytes a file would hold, in memory";

    // Back to the defaults first, so that the values compared below can only have come from the
    // file.
    resetSettingsTable(settingValues);
    SettingsReadResult result = readSettingsFile(openTextFile(path("round.gnt").c_str()), settingValues);
    EXPECT_TRUE(result.allKnown);
    for (int slot = 0; slot < settingCount; ++slot)
        EXPECT_EQ(settingValues[slot], values[slot]) << settingKeys[slot];
}

TEST_F(SettingsFileOnDisk, WritingWithoutAFileReportsFailure)
{
    EXPECT_FALSE(writeSettingsFile(nullptr, settingValues));
    // The directory "missing" is never created, so the file cannot be made, and the writer has to
    // report that as it does a null file.
    EXPECT_FALSE(writeSettingsFile(createTextFile(path("missing/dir.gnt").c_str()), settingValues));
}

} // namespace
