/*
 * Checks how raw terminal bytes become PC key codes, one decoder call at a time. A table pairs
 * each input with the bytes the call must take from its front and the codes it must give, and one
 * parameterised test runs per row. A separate test feeds a sequence that never ends, where only
 * progress and the absence of codes matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

// Kept negative so it can't be mistaken for a real byte count; the decoder itself reports this
// case as zero bytes consumed.
constexpr int WAIT = -1; // the decoder asks for more bytes

struct KeyBytes {
    const char* name;
    std::string bytes;
    // Decides how an unfinished sequence is read: a lone 0x1B waits while this is true, but is the
    // Escape key, one byte consumed, once it is false.
    bool moreMayCome;
    int consumed;
    // An extended key gives two codes, 0 and then its scan code. Empty with a positive consumed
    // means the sequence is swallowed without a key.
    std::vector<int> codes;
};

// Modifiers are ignored: Shift+F5 takes all 7 bytes of its sequence yet gives 0, 0x3F, just as
// plain F5 does.
const KeyBytes KEY_BYTES[] = {
    {"Letter", "a", true, 1, {'a'}},
    {"LetterBeforeASequence", "q\x1b[A", true, 1, {'q'}},
    {"HighByte", "\xe9", true, 1, {0xE9}},
    {"EscapeMayStartASequence", "\x1b", true, WAIT, {}},
    {"LoneEscape", "\x1b", false, 1, {0x1B}},
    {"EscapeBeforeALetter", "\x1bx", true, 1, {0x1B}},
    {"EscapeBeforeEscape", "\x1b\x1b[A", true, 1, {0x1B}},
    {"UnfinishedCsiWaits", "\x1b[1;", true, WAIT, {}},
    {"UnfinishedCsiAlone", "\x1b[", false, 1, {0x1B}},
    {"UnfinishedSs3Alone", "\x1bO", false, 1, {0x1B}},
    {"Up", "\x1b[A", true, 3, {0, 0x48}},
    {"Down", "\x1b[B", true, 3, {0, 0x50}},
    {"Right", "\x1b[C", true, 3, {0, 0x4D}},
    {"Left", "\x1b[D", true, 3, {0, 0x4B}},
    {"Home", "\x1b[H", true, 3, {0, 0x47}},
    {"End", "\x1b[F", true, 3, {0, 0x4F}},
    {"ApplicationUp", "\x1bOA", true, 3, {0, 0x48}},
    {"ApplicationHome", "\x1bOH", true, 3, {0, 0x47}},
    {"VtHome", "\x1b[1~", true, 4, {0, 0x47}},
    {"Insert", "\x1b[2~", true, 4, {0, 0x52}},
    {"Delete", "\x1b[3~", true, 4, {0, 0x53}},
    {"VtEnd", "\x1b[4~", true, 4, {0, 0x4F}},
    {"PageUp", "\x1b[5~", true, 4, {0, 0x49}},
    {"PageDown", "\x1b[6~", true, 4, {0, 0x51}},
    {"F1", "\x1bOP", true, 3, {0, 0x3B}},
    {"F2", "\x1bOQ", true, 3, {0, 0x3C}},
    {"F3", "\x1bOR", true, 3, {0, 0x3D}},
    {"F4", "\x1bOS", true, 3, {0, 0x3E}},
    {"F1Numbered", "\x1b[11~", true, 5, {0, 0x3B}},
    {"F5", "\x1b[15~", true, 5, {0, 0x3F}},
    {"F6", "\x1b[17~", true, 5, {0, 0x40}},
    {"F7", "\x1b[18~", true, 5, {0, 0x41}},
    {"F10", "\x1b[21~", true, 5, {0, 0x44}},
    {"F11", "\x1b[23~", true, 5, {0, 0x85}},
    {"F12", "\x1b[24~", true, 5, {0, 0x86}},
    {"LinuxConsoleF1", "\x1b[[A", true, 4, {0, 0x3B}},
    {"LinuxConsoleF5", "\x1b[[E", true, 4, {0, 0x3F}},
    {"CtrlUpGivesUp", "\x1b[1;5A", true, 6, {0, 0x48}},
    {"ShiftF1GivesF1", "\x1b[1;2P", true, 6, {0, 0x3B}},
    {"ShiftF5GivesF5", "\x1b[15;2~", true, 7, {0, 0x3F}},
    {"SequenceThenMore", "\x1b[Ax", true, 3, {0, 0x48}},
    {"UnknownFinalIsDropped", "\x1b[Z", true, 3, {}},
    {"UnknownNumberIsDropped", "\x1b[99~", true, 5, {}},
    {"UnknownSs3IsDropped", "\x1bOx", true, 3, {}},
};

struct KeyDecoderTest : ::testing::TestWithParam<KeyBytes> {};

TEST_P(KeyDecoderTest, GivesThePcCodes)
{
    const KeyBytes& entry = GetParam();
    auto bytes = reinterpret_cast<const unsigned char*>(entry.bytes.data());
    DecodedKey key = decodeTerminalKey(bytes, entry.bytes.size(), entry.moreMayCome);
    // Handled first, because -1 cast to size_t below would become a huge count.
    if (entry.consumed == WAIT) {
        EXPECT_EQ(key.consumed, 0u);
        return;
    }
    EXPECT_EQ(key.consumed, static_cast<std::size_t>(entry.consumed));
    // Must stop the test on a mismatch, since the loop indexes the expected codes up to key.count.
    ASSERT_EQ(key.count, static_cast<int>(entry.codes.size()));
    for (int i = 0; i < key.count; ++i)
        EXPECT_EQ(key.codes[i], entry.codes[static_cast<std::size_t>(i)]);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderTest, ::testing::ValuesIn(KEY_BYTES),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(KeyDecoder, EndlessSequenceIsDroppedInPieces)
{
    // 42 bytes with no final byte. Though more may come, some must be consumed, or a caller
    // waiting for the end would never get on.
    std::string bytes = "\x1b[" + std::string(40, '1');
    DecodedKey key = decodeTerminalKey(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true);
    EXPECT_GT(key.consumed, 0u);
    EXPECT_EQ(key.count, 0);
}

} // namespace
