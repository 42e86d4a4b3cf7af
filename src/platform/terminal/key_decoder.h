#pragma once

#include <cstddef>

// What the bytes at the start of the input stand for as PC key codes.
struct DecodedKey {
    // Bytes used up; 0 when a sequence has begun and its rest may still come.
    std::size_t consumed;
    // 0 codes: the bytes named a key the PC had no code for, and are dropped.
    int count;
    int codes[2];
};

// Function and cursor keys arrive as escape sequences; they become 0 and the
// PC's scan code. A lone ESC is the key ESC. With moreMayCome false the bytes
// given are all there will be for now, so an unfinished sequence is taken as
// ESC followed by ordinary keys.
DecodedKey decodeTerminalKey(const unsigned char* bytes, std::size_t count, bool moreMayCome);

// The PC scan code of F1..F12, or -1.
int functionKeyScanCode(int number);
