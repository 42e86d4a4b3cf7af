#pragma once

#include <cstdint>

#include "platform/window/text_screen.h"
#include "screen/display_surface.h"

// One frame of the window: 640 x 350 pixels, 0x00RRGGBB, as the streaming
// texture takes them.
using FramePixel = std::uint32_t;

// The text mode's light grey on black.
constexpr FramePixel TEXT_FOREGROUND = 0x00AAAAAA;
constexpr FramePixel TEXT_BACKGROUND = 0x00000000;

// A 6-bit palette level as an 8-bit one: 63 is full brightness.
constexpr std::uint32_t eightBitLevel(std::uint8_t level)
{
    return static_cast<std::uint32_t>(((level & 63) << 2) | ((level & 63) >> 4));
}

void paletteColours(const std::uint8_t palette[COLOUR_COUNT][3], FramePixel colours[COLOUR_COUNT]);

// The page through the 16-entry table; pitch is in pixels.
void expandPage(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH], const FramePixel colours[COLOUR_COUNT],
                FramePixel* frame, int pitch);

// The text screen in the font, with the underline cursor at the position
// when cursorOn.
void drawTextScreen(const TextScreen& screen, bool cursorOn, FramePixel* frame, int pitch);

// Where the 640 x 350 screen lies in a window of the given size: shown with
// the PC monitor's 4:3 shape, as large as fits, centred, bars elsewhere.
struct ViewRect {
    int x, y, width, height;
};
ViewRect letterbox(int windowWidth, int windowHeight);

// The screen scaled up by whole factors, the largest that fit the view on
// each side (at least 1): nearest neighbour to this size keeps every pixel
// a block of one size, and the linear filter that takes it the rest of the
// way to the view blurs only the blocks' edges. Stretched to the view by
// nearest neighbour alone, 350 rows shown on 480 would double every third
// row or so, and a dense field would show bands.
struct PrescaleSize {
    int width, height;
};
PrescaleSize prescaleSize(const ViewRect& view);
