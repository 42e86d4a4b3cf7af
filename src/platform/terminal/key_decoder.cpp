#include "platform/terminal/key_decoder.h"

#include <algorithm>

namespace {

constexpr unsigned char ESC = 0x1B;

// Escape sequences longer than this are not keys; they are dropped whole.
constexpr std::size_t LONGEST_SEQUENCE = 16;

constexpr int SCAN_HOME = 0x47;
constexpr int SCAN_UP = 0x48;
constexpr int SCAN_PAGE_UP = 0x49;
constexpr int SCAN_LEFT = 0x4B;
constexpr int SCAN_RIGHT = 0x4D;
constexpr int SCAN_END = 0x4F;
constexpr int SCAN_DOWN = 0x50;
constexpr int SCAN_PAGE_DOWN = 0x51;
constexpr int SCAN_INSERT = 0x52;
constexpr int SCAN_DELETE = 0x53;

DecodedKey plainKey(std::size_t consumed, int code)
{
    return DecodedKey{consumed, 1, {code, 0}};
}

DecodedKey extendedKey(std::size_t consumed, int scanCode)
{
    if (scanCode < 0)
        return DecodedKey{consumed, 0, {0, 0}};
    return DecodedKey{consumed, 2, {0, scanCode}};
}

DecodedKey waitForMore()
{
    return DecodedKey{0, 0, {0, 0}};
}

// The final letter of "ESC [ ... X" or "ESC O X" for cursor keys and F1..F4.
int letterScanCode(unsigned char letter)
{
    switch (letter) {
    case 'A': return SCAN_UP;
    case 'B': return SCAN_DOWN;
    case 'C': return SCAN_RIGHT;
    case 'D': return SCAN_LEFT;
    case 'H': return SCAN_HOME;
    case 'F': return SCAN_END;
    case 'P': return functionKeyScanCode(1);
    case 'Q': return functionKeyScanCode(2);
    case 'R': return functionKeyScanCode(3);
    case 'S': return functionKeyScanCode(4);
    default: return -1;
    }
}

// The number of "ESC [ n ~", as the VT220 numbered its editing and function keys.
int tildeScanCode(int number)
{
    switch (number) {
    case 1:
    case 7: return SCAN_HOME;
    case 2: return SCAN_INSERT;
    case 3: return SCAN_DELETE;
    case 4:
    case 8: return SCAN_END;
    case 5: return SCAN_PAGE_UP;
    case 6: return SCAN_PAGE_DOWN;
    case 11: return functionKeyScanCode(1);
    case 12: return functionKeyScanCode(2);
    case 13: return functionKeyScanCode(3);
    case 14: return functionKeyScanCode(4);
    case 15: return functionKeyScanCode(5);
    case 17: return functionKeyScanCode(6);
    case 18: return functionKeyScanCode(7);
    case 19: return functionKeyScanCode(8);
    case 20: return functionKeyScanCode(9);
    case 21: return functionKeyScanCode(10);
    case 23: return functionKeyScanCode(11);
    case 24: return functionKeyScanCode(12);
    default: return -1;
    }
}

DecodedKey decodeSs3(const unsigned char* bytes, std::size_t count, bool moreMayCome)
{
    if (count < 3)
        return moreMayCome ? waitForMore() : plainKey(1, ESC);
    return extendedKey(3, letterScanCode(bytes[2]));
}

DecodedKey decodeCsi(const unsigned char* bytes, std::size_t count, bool moreMayCome)
{
    // the Linux console sends F1..F5 as "ESC [ [ A" to "ESC [ [ E"
    if (count >= 3 && bytes[2] == '[') {
        if (count < 4)
            return moreMayCome ? waitForMore() : plainKey(1, ESC);
        unsigned char letter = bytes[3];
        int scanCode = letter >= 'A' && letter <= 'E' ? functionKeyScanCode(letter - 'A' + 1) : -1;
        return extendedKey(4, scanCode);
    }
    // parameters, then intermediates, then one final byte; only the first
    // parameter counts, so keys held with Shift or Ctrl give their plain code
    int firstNumber = 0;
    bool inFirst = true;
    for (std::size_t at = 2; at < count; ++at) {
        unsigned char c = bytes[at];
        if (at + 1 > LONGEST_SEQUENCE)
            return extendedKey(at + 1, -1);
        if (c >= 0x30 && c <= 0x3F) {
            // no key has a number past four digits, so a longer one is only held there
            if (c >= '0' && c <= '9' && inFirst)
                firstNumber = std::min(firstNumber * 10 + (c - '0'), 10000);
            else
                inFirst = false;
            continue;
        }
        if (c >= 0x20 && c <= 0x2F) {
            inFirst = false;
            continue;
        }
        if (c >= 0x40 && c <= 0x7E) {
            int scanCode = c == '~' ? tildeScanCode(firstNumber) : letterScanCode(c);
            return extendedKey(at + 1, scanCode);
        }
        // a byte that cannot be part of a sequence: the ESC was typed alone
        return plainKey(1, ESC);
    }
    return moreMayCome ? waitForMore() : plainKey(1, ESC);
}

} // namespace

int functionKeyScanCode(int number)
{
    if (number >= 1 && number <= 10)
        return 0x3B + number - 1;
    if (number == 11)
        return 0x85;
    if (number == 12)
        return 0x86;
    return -1;
}

DecodedKey decodeTerminalKey(const unsigned char* bytes, std::size_t count, bool moreMayCome)
{
    if (count == 0)
        return waitForMore();
    if (bytes[0] != ESC)
        return plainKey(1, bytes[0]);
    if (count == 1)
        return moreMayCome ? waitForMore() : plainKey(1, ESC);
    if (bytes[1] == '[')
        return decodeCsi(bytes, count, moreMayCome);
    if (bytes[1] == 'O')
        return decodeSs3(bytes, count, moreMayCome);
    return plainKey(1, ESC);
}
