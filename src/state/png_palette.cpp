// The palette apart from the PNG writer, so that the page's own drawing and
// the Python module's arrays take the colours the pictures carry.
#include "state/png_palette.h"
#include "world/run.h"

void pngPalette(std::uint8_t out[COLOUR_COUNT][3])
{
    for (int colour = 0; colour < COLOUR_COUNT; ++colour)
        for (int channel = 0; channel < 3; ++channel) {
            int level = colour == 0 ? 0 : PALETTE_LEVELS[colour][channel];
            out[colour][channel] = static_cast<std::uint8_t>((level * 255 + 31) / 63);
        }
}
