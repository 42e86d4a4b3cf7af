#include "platform/window/key_codes.h"

namespace {

struct ScanCodeKey {
    SDL_Keycode key;
    int scanCode;
};

// The PC's scan codes for the keys that come as two codes.
constexpr ScanCodeKey EXTENDED_KEYS[] = {
    {SDLK_F1, 0x3B},     {SDLK_F2, 0x3C},     {SDLK_F3, 0x3D},       {SDLK_F4, 0x3E},    {SDLK_F5, 0x3F},
    {SDLK_F6, 0x40},     {SDLK_F7, 0x41},     {SDLK_F8, 0x42},       {SDLK_F9, 0x43},    {SDLK_F10, 0x44},
    {SDLK_F11, 0x85},    {SDLK_F12, 0x86},    {SDLK_HOME, 0x47},     {SDLK_UP, 0x48},    {SDLK_PAGEUP, 0x49},
    {SDLK_LEFT, 0x4B},   {SDLK_RIGHT, 0x4D},  {SDLK_END, 0x4F},      {SDLK_DOWN, 0x50},  {SDLK_PAGEDOWN, 0x51},
    {SDLK_INSERT, 0x52}, {SDLK_DELETE, 0x53},
};

struct KeypadKey {
    SDL_Scancode scancode;
    int scanCode; // 0: the key gives nothing without Num Lock
};

// Without Num Lock the keypad is the PC's second set of cursor keys.
constexpr KeypadKey KEYPAD_CURSOR_KEYS[] = {
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0},    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
};

KeyCodes one(int code)
{
    return {1, {code, 0}};
}

KeyCodes extended(int scanCode)
{
    return {2, {0, scanCode}};
}

} // namespace

KeyCodes keyPressCodes(SDL_Scancode scancode, SDL_Keycode key, Uint16 modifiers)
{
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return one(0x0D);
    case SDLK_BACKSPACE:
        return one(0x08);
    case SDLK_TAB:
        return one(0x09);
    case SDLK_ESCAPE:
        return one(0x1B);
    default:
        break;
    }
    for (const ScanCodeKey& entry : EXTENDED_KEYS)
        if (entry.key == key)
            return extended(entry.scanCode);
    if (!(modifiers & KMOD_NUM))
        for (const KeypadKey& entry : KEYPAD_CURSOR_KEYS)
            if (entry.scancode == scancode)
                return entry.scanCode == 0 ? KeyCodes{0, {0, 0}} : extended(entry.scanCode);
    if ((modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT) && key >= SDLK_a && key <= SDLK_z)
        return one(static_cast<int>(key - SDLK_a) + 1);
    return {0, {0, 0}};
}

int textInputCodes(const char* utf8, int codes[], int capacity)
{
    int count = 0;
    // bytes of a multi-byte character are all 0x80 or above, so they drop
    // out here with the characters the font has no glyph for
    for (const char* c = utf8; *c != '\0' && count < capacity; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        if (byte >= 0x20 && byte < 0x7F)
            codes[count++] = byte;
    }
    return count;
}

bool isFullScreenToggle(SDL_Keycode key, Uint16 modifiers)
{
    return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT);
}
