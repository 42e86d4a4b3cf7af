// The keyboard commands of a run on a seeded world, with a scripted console
// for the keys that the hide and help pages wait for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/scripted_console.h"
#include "config/settings.h"
#include "driver/keyboard.h"
#include "screen/display_surface.h"
#include "world/status_line.h"
#include "world/run.h"
#include "world/world.h"

namespace {

// The codes of one letter agree in their low five bits and lie 0x20 apart: for g these bits are 7,
// so 0x07, 0x27 and so on up to 0xE7.
struct LetterCodes {
    char letter;
    std::vector<int> codes;
};

// The codes each command letter accepts, all of them.
const LetterCodes LETTER_CODES[] = {
    {'g', {0x07, 0x27, 0x47, 0x67, 0x87, 0xA7, 0xC7, 0xE7}},
    {'c', {0x03, 0x23, 0x43, 0x63, 0x83, 0xA3, 0xC3, 0xE3}},
    {'t', {0x14, 0x34, 0x54, 0x74, 0x94, 0xB4, 0xD4, 0xF4}},
    {'b', {0x02, 0x22, 0x42, 0x62, 0x82, 0xA2, 0xC2, 0xE2}},
    {'h', {0x08, 0x28, 0x48, 0x68, 0x88, 0xA8, 0xC8, 0xE8}},
};

// Goes through all 256 codes for each letter, so a code accepted in excess fails just as a missing
// one does.
TEST(KeyMatches, EachLetterAcceptsExactlyItsEightCodes)
{
    for (const LetterCodes& entry : LETTER_CODES)
        for (int key = 0; key < 256; ++key) {
            bool listed = std::find(entry.codes.begin(), entry.codes.end(), key) != entry.codes.end();
            EXPECT_EQ(keyMatches(static_cast<std::int16_t>(key), entry.letter), listed ? 1 : 0)
                << "key " << key << " letter " << entry.letter;
        }
}

// The low five bits of 0x41 are 1 and those of 0x1B are 27, which none of the five letters has.
// The second loop also shows that lower-case a, 0x61, does not abort.
TEST(KeyMatches, AbortKeysMatchNoLetterAndAreMatchedExactly)
{
    for (const LetterCodes& entry : LETTER_CODES) {
        EXPECT_EQ(keyMatches(0x41, entry.letter), 0);
        EXPECT_EQ(keyMatches(0x1B, entry.letter), 0);
    }
    for (int key = 0; key < 256; ++key)
        EXPECT_EQ(isAbortKey(key), key == 0x41 || key == 0x1B) << key;
}

// What one key is expected to do. A flip count is 0 or 1 and says whether the flag changes,
// whatever its value was before; hides and helps mark the keys that open a page and wait there.
struct KeyEffect {
    const char* name;
    int key;
    int colourFlips;
    int averagesFlips;
    int displayFlips;
    bool averagesShown;
    bool hides;
    bool helps;
};

// Besides the letters, the table holds other characters with the same low five bits, such as the
// apostrophe (0x27) for g and the digit 4 (0x34) for t. The last three rows are keys that must
// change nothing.
const KeyEffect KEY_EFFECTS[] = {
    {"LowerG", 'g', 0, 1, 0, true, false, false},
    {"UpperG", 'G', 0, 1, 0, true, false, false},
    {"Apostrophe", '\'', 0, 1, 0, true, false, false},
    {"CtrlG", 0x07, 0, 1, 0, true, false, false},
    {"LowerC", 'c', 1, 0, 0, false, false, false},
    {"Hash", '#', 1, 0, 0, false, false, false},
    {"LowerT", 't', 0, 0, 1, false, false, false},
    {"DigitFour", '4', 0, 0, 1, false, false, false},
    {"LowerB", 'b', 0, 0, 0, false, true, false},
    {"UpperB", 'B', 0, 0, 0, false, true, false},
    {"DoubleQuote", '"', 0, 0, 0, false, true, false},
    {"LowerH", 'h', 0, 0, 0, false, false, true},
    {"Backspace", 0x08, 0, 0, 0, false, false, true},
    {"UpArrowScanCode", 0x48, 0, 0, 0, false, false, true},
    {"LowerA", 'a', 0, 0, 0, false, false, false},
    {"CtrlA", 0x01, 0, 0, 0, false, false, false},
    {"ExtendedKeyPrefix", 0x00, 0, 0, 0, false, false, false},
};

// The references are bound to fields of the world, so owned must be declared first, then world,
// then the rest: members are initialised in that order.
struct HandleKeyTest : ::testing::TestWithParam<KeyEffect> {
    ScriptedConsole script;
    std::unique_ptr<World> owned = std::make_unique<World>();
    World& world = *owned;
    DisplaySurface& surface = world.surface;
    std::int16_t& colourMode = world.colourMode;
    std::int16_t& autoAverages = world.autoAverages;
    std::int16_t& generationDisplay = world.generationDisplay;

    void SetUp() override
    {
        std::int16_t settings[SETTING_SLOTS];
        resetSettingsTable(settings);
        startWorld(world, settings);
        runTurn(world);
        // the pages' own keys, and keys that must be dropped before them
        script.keys = {'B', 0x1B, 'A', 'x', 'b', ' ', 'z'};
    }
};

// Notes the state, handles one key and compares. Flags are checked for having changed rather than
// for a value, so the test does not depend on how they start out.
TEST_P(HandleKeyTest, DoesWhatItsLetterSays)
{
    const KeyEffect& effect = GetParam();
    std::int16_t colourBefore = colourMode;
    std::int16_t averagesBefore = autoAverages;
    std::int16_t displayBefore = generationDisplay;
    // Blanks the averages' part of the status line, so that anything found there afterwards was
    // written by the key under test.
    std::memset(&surface.text[0][0][34], ' ', TEXT_COLUMNS - 34);
    // One pixel stands as a sample of the world's picture, which a hide or help page must leave
    // intact.
    std::uint8_t worldBefore = surface.pixels[0][200][300];

    // a page held the run, and its pace starts again after it
    EXPECT_EQ(handleKey(world, script, effect.key), effect.hides || effect.helps);

    EXPECT_EQ(colourMode != colourBefore, effect.colourFlips == 1);
    EXPECT_EQ(autoAverages != averagesBefore, effect.averagesFlips == 1);
    EXPECT_EQ(generationDisplay != displayBefore, effect.displayFlips == 1);
    bool averagesWritten = std::string(&surface.text[0][0][34], 4) != "    ";
    EXPECT_EQ(averagesWritten, effect.averagesShown);
    if (effect.colourFlips == 1) {
        EXPECT_EQ(std::string(&surface.text[0][0][15], 7), colourMode == 1 ? "-Age   " : "-Energy");
    }
    // the hide page waits through B, ESC, A and x for b; help through b for SPACE
    int keysTaken = effect.hides ? 5 : effect.helps ? 6 : 0;
    // The z at the end of the script is never reached, so a page that reads beyond its closing key
    // gives a higher count here.
    EXPECT_EQ(script.keysRead, keysTaken);
    EXPECT_EQ(surface.visiblePage, 0);
    EXPECT_EQ(surface.drawPage, 0);
    EXPECT_EQ(surface.pixels[0][200][300], worldBefore);
    if (effect.helps) {
        EXPECT_EQ(surface.textColour, 1);
    }
}

TEST_P(HandleKeyTest, TwicePressedLeavesTheFlagsAsTheyWere)
{
    const KeyEffect& effect = GetParam();
    // Each press needs its own closing key, and the usual script has only one of each. With these
    // keys, hide takes b, then drops the space and takes the second b; help drops each b and takes
    // each space.
    if (effect.hides || effect.helps)
        script.keys = {'b', ' ', 'b', ' '};
    std::int16_t colourBefore = colourMode;
    std::int16_t averagesBefore = autoAverages;
    std::int16_t displayBefore = generationDisplay;
    handleKey(world, script, effect.key);
    handleKey(world, script, effect.key);
    EXPECT_EQ(colourMode, colourBefore);
    EXPECT_EQ(autoAverages, averagesBefore);
    EXPECT_EQ(generationDisplay, displayBefore);
    // Checked for every key, not just those for the colour: the label must always agree with the
    // flag.
    EXPECT_EQ(std::string(&surface.text[0][0][15], 7), colourMode == 1 ? "-Age   " : "-Energy");
}

// The names become part of the test names, where googletest allows no punctuation and no
// duplicates; hence words such as Hash in the table.
INSTANTIATE_TEST_SUITE_P(Keys, HandleKeyTest, ::testing::ValuesIn(KEY_EFFECTS),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
