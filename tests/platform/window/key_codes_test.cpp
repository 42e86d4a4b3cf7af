/*
 * Checks how key presses and typed text become the codes of a PC keyboard. A key reaches the
 * program by one of two ways: special keys and control letters give codes on the press, while
 * printable characters give none there and come through text input instead. The tables check both
 * sides of that split, so that no character arrives twice. The last test covers the key
 * combination that switches full screen.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/key_codes.h"

namespace {

// One key press and the codes expected from it. An empty list means the press gives nothing. The
// name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct KeyCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode key;
    Uint16 modifiers;
    std::vector<int> codes;
};

struct KeyPress : ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyPress, GivesThePcCodes)
{
    const KeyCase& c = GetParam();
    KeyCodes result = keyPressCodes(c.scancode, c.key, c.modifiers);
    // Building the list from the count checks the number of codes as well as their values.
    EXPECT_EQ(std::vector<int>(result.codes, result.codes + result.count), c.codes);
}

// Keys without a character give two codes, 0 and then a scan code, as with F1. Control with a
// letter gives its place in the alphabet, so Z is 26 with or without Shift, but adding Alt gives
// nothing. Num Lock decides the keypad: 8 is the Up key without it and is left to text input with
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyPress,
    ::testing::Values(
        KeyCase{"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, {0x0D}},
        KeyCase{"KeypadEnter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, {0x0D}},
        KeyCase{"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, {0x08}},
        KeyCase{"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, {0x09}},
        KeyCase{"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, {0x1B}},
        KeyCase{"CtrlA", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, {1}},
        KeyCase{"CtrlShiftZ", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL | KMOD_LSHIFT, {26}},
        KeyCase{"CtrlAltLetterIsNotControl", SDL_SCANCODE_G, SDLK_g, KMOD_LCTRL | KMOD_LALT, {}},
        KeyCase{"PlainLetterComesAsText", SDL_SCANCODE_G, SDLK_g, KMOD_NONE, {}},
        KeyCase{"ShiftedLetterComesAsText", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, {}},
        KeyCase{"SpaceComesAsText", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, {}},
        KeyCase{"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, {0, 0x3B}},
        KeyCase{"F7IsTheAbortLetterScanCode", SDL_SCANCODE_F7, SDLK_F7, KMOD_NONE, {0, 0x41}},
        KeyCase{"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, {0, 0x44}},
        KeyCase{"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, {0, 0x85}},
        KeyCase{"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, {0, 0x86}},
        KeyCase{"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, {0, 0x47}},
        KeyCase{"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, {0, 0x48}},
        KeyCase{"PageUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, {0, 0x49}},
        KeyCase{"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, {0, 0x4B}},
        KeyCase{"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, {0, 0x4D}},
        KeyCase{"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, {0, 0x4F}},
        KeyCase{"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, {0, 0x50}},
        KeyCase{"PageDown", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, {0, 0x51}},
        KeyCase{"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, {0, 0x52}},
        KeyCase{"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, {0, 0x53}},
        KeyCase{"KeypadUpWithoutNumLock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, {0, 0x48}},
        KeyCase{"KeypadDigitWithNumLockComesAsText", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, {}},
        KeyCase{"KeypadCentreWithoutNumLock", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, {}},
        KeyCase{"ShiftAlone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, {}}),
    [](const ::testing::TestParamInfo<KeyCase>& testCase) { return testCase.param.name; });

TEST(TextInput, KeepsPrintableAsciiAndDropsTheRest)
{
    struct Case {
        const char* text;
        std::vector<int> codes;
    };
    // Codes 0x20 to 0x7E pass. A character of several UTF-8 bytes is dropped as a whole, so the
    // three bytes between x and y leave no trace, and the delete code 0x7F is dropped too.
    const Case cases[] = {
        {"A", {0x41}},
        {" ", {0x20}},
        {"@", {0x40}},
        {"~", {0x7E}},
        {"ab", {'a', 'b'}},
        {"\xC3\xA4", {}},        // a-umlaut: no glyph in the font
        {"x\xE2\x82\xACy", {'x', 'y'}},
        {"\x7F", {}},
    };
    for (const Case& c : cases) {
        int codes[32];
        int count = textInputCodes(c.text, codes, 32);
        EXPECT_EQ(std::vector<int>(codes, codes + count), c.codes) << c.text;
    }
}

TEST(TextInput, StopsAtTheCapacity)
{
    int codes[2];
    // The result is the number of codes stored, not the length of the text. The array has room for
    // just two, so a third write would run past its end.
    EXPECT_EQ(textInputCodes("abcd", codes, 2), 2);
    EXPECT_EQ(codes[1], 'b');
}

TEST(FullScreenToggle, IsAltWithEitherEnter)
{
    // Either Alt key works with either Enter key. Enter without Alt must stay an ordinary key,
    // since the program receives it as 0x0D.
    EXPECT_TRUE(isFullScreenToggle(SDLK_RETURN, KMOD_LALT));
    EXPECT_TRUE(isFullScreenToggle(SDLK_KP_ENTER, KMOD_RALT));
    EXPECT_FALSE(isFullScreenToggle(SDLK_RETURN, KMOD_NONE));
    EXPECT_FALSE(isFullScreenToggle(SDLK_a, KMOD_LALT));
}

} // namespace
