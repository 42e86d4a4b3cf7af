#pragma once

#include <SDL_keyboard.h>

// The codes a key press gives the program, as the PC's keyboard gave them:
// at most two (0 and the scan code for a function or cursor key).
struct KeyCodes {
    int count;
    int codes[2];
};

// A key press seen as a key. Printable characters come from text input
// instead, with Shift and the layout applied, so they give nothing here
// unless Ctrl is held.
KeyCodes keyPressCodes(SDL_Scancode scancode, SDL_Keycode key, Uint16 modifiers);

// The codes a text input event gives: its printable ASCII characters, at most
// as many as fit in codes; returns how many.
int textInputCodes(const char* utf8, int codes[], int capacity);

// Alt+Enter switches full screen and never reaches the program.
bool isFullScreenToggle(SDL_Keycode key, Uint16 modifiers);
