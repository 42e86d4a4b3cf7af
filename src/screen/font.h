#pragma once

#include <cstdint>

// 8 x 14 glyphs for the character codes 0..255; bit 7 of a row byte is the
// leftmost pixel. Codes without a glyph are blank.
extern const std::uint8_t FONT_GLYPHS[256][14];
