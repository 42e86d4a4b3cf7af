#include "platform/terminal/picture_encoder.h"

#include <chafa.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace {

// A sequence is written only where the longest one would fit; a cell may
// take a cursor move, a colour change and its symbol in UTF-8.
constexpr std::size_t SEQUENCE_BYTES = CHAFA_TERM_SEQ_LENGTH_MAX;
constexpr std::size_t CELL_BYTES = 2 * SEQUENCE_BYTES + 4;

// Kitty's images travel as base64 RGBA, the largest of the three protocols:
// 16 bytes for 3 pixels, and headers per chunk.
constexpr std::size_t IMAGE_BYTES_PER_PIXEL = 8;
constexpr std::size_t IMAGE_SLACK = 4096;

const char* valueOf(const char* const* environment, std::string_view name)
{
    for (const char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        if (text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == '=')
            return *entry + name.size() + 1;
    }
    return nullptr;
}

bool isOneOf(const char* value, std::initializer_list<std::string_view> words)
{
    if (value == nullptr)
        return false;
    for (std::string_view word : words)
        if (word == value)
            return true;
    return false;
}

PixelProtocol pixelProtocolOf(ChafaTermInfo* terminal)
{
    if (chafa_term_info_have_seq(terminal, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
        return PixelProtocol::KITTY;
    if (chafa_term_info_have_seq(terminal, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE))
        return PixelProtocol::ITERM2;
    if (chafa_term_info_have_seq(terminal, CHAFA_TERM_SEQ_BEGIN_SIXELS))
        return PixelProtocol::SIXEL;
    return PixelProtocol::NONE;
}

ChafaTermInfo* detectedTerminal(const char* const* environment)
{
    return chafa_term_db_detect(chafa_term_db_get_default(), const_cast<gchar**>(environment));
}

ChafaTermInfo* terminalInfo(const char* const* environment)
{
    ChafaTermDb* database = chafa_term_db_get_default();
    ChafaTermInfo* terminal = detectedTerminal(environment);
    // whatever the terminal's entry lacks is taken from the common one, so
    // every colour sequence can be written
    ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(database);
    chafa_term_info_supplement(terminal, fallback);
    chafa_term_info_unref(fallback);
    return terminal;
}

ChafaCanvasMode canvasMode(PictureColours colours)
{
    switch (colours) {
    case PictureColours::DIRECT:
        return CHAFA_CANVAS_MODE_TRUECOLOR;
    case PictureColours::INDEXED_256:
        // the 16 colours below 16 are the user's to redefine; the other 240
        // look the same on every terminal
        return CHAFA_CANVAS_MODE_INDEXED_240;
    case PictureColours::INDEXED_16:
        break;
    }
    return CHAFA_CANVAS_MODE_INDEXED_16;
}

ChafaPixelMode pixelMode(PixelProtocol protocol)
{
    switch (protocol) {
    case PixelProtocol::SIXEL:
        return CHAFA_PIXEL_MODE_SIXELS;
    case PixelProtocol::KITTY:
        return CHAFA_PIXEL_MODE_KITTY;
    case PixelProtocol::ITERM2:
        return CHAFA_PIXEL_MODE_ITERM2;
    case PixelProtocol::NONE:
        break;
    }
    return CHAFA_PIXEL_MODE_SYMBOLS;
}

char* putSymbol(char* out, gunichar symbol)
{
    return out + g_unichar_to_utf8(symbol, out);
}

char* putColours(const PictureEncoder& encoder, char* out, int foreground, int background, bool newForeground,
                 bool newBackground)
{
    ChafaTermInfo* terminal = encoder.terminal;
    auto red = [](int colour) { return static_cast<guint8>(colour >> 16); };
    auto green = [](int colour) { return static_cast<guint8>(colour >> 8); };
    auto blue = [](int colour) { return static_cast<guint8>(colour); };
    auto pen = [](int colour) { return static_cast<guint8>(colour); };
    switch (encoder.style.colours) {
    case PictureColours::DIRECT:
        if (!newBackground)
            return chafa_term_info_emit_set_color_fg_direct(terminal, out, red(foreground), green(foreground),
                                                            blue(foreground));
        if (!newForeground)
            return chafa_term_info_emit_set_color_bg_direct(terminal, out, red(background), green(background),
                                                            blue(background));
        return chafa_term_info_emit_set_color_fgbg_direct(terminal, out, red(foreground), green(foreground),
                                                          blue(foreground), red(background), green(background),
                                                          blue(background));
    case PictureColours::INDEXED_256:
        if (!newBackground)
            return chafa_term_info_emit_set_color_fg_256(terminal, out, pen(foreground));
        if (!newForeground)
            return chafa_term_info_emit_set_color_bg_256(terminal, out, pen(background));
        return chafa_term_info_emit_set_color_fgbg_256(terminal, out, pen(foreground), pen(background));
    case PictureColours::INDEXED_16:
        break;
    }
    if (!newBackground)
        return chafa_term_info_emit_set_color_fg_16(terminal, out, pen(foreground));
    if (!newForeground)
        return chafa_term_info_emit_set_color_bg_16(terminal, out, pen(background));
    return chafa_term_info_emit_set_color_fgbg_16(terminal, out, pen(foreground), pen(background));
}

constexpr std::int32_t SPACE = ' ';
constexpr std::int32_t FULL_BLOCK = 0x2588;
constexpr std::int32_t UNSEEN = -2; // a colour the symbol does not show

// The quadrant symbols by the quarters they fill: bit 0 upper left, 1 upper
// right, 2 lower left, 3 lower right.
constexpr std::int32_t QUADRANT_SYMBOLS[16] = {
    SPACE,  0x2598, 0x259D, 0x2580, 0x2596, 0x258C, 0x259E, 0x259B,
    0x2597, 0x259A, 0x2590, 0x259C, 0x2584, 0x2599, 0x259F, FULL_BLOCK,
};

int quartersOf(std::int32_t symbol)
{
    for (int quarters = 0; quarters < 16; ++quarters)
        if (QUADRANT_SYMBOLS[quarters] == symbol)
            return quarters;
    return -1;
}

bool showsForeground(const PictureCell& cell)
{
    return cell.symbol != SPACE;
}

bool showsBackground(const PictureCell& cell)
{
    return cell.symbol != FULL_BLOCK;
}

// The same look with the quadrant symbol's complement and the colours
// swapped; other symbols have no complement here.
PictureCell complementCell(const PictureCell& cell)
{
    int quarters = quartersOf(cell.symbol);
    if (quarters < 0)
        return cell;
    PictureCell complement;
    complement.symbol = QUADRANT_SYMBOLS[quarters ^ 15];
    complement.foreground = cell.background;
    complement.background = cell.foreground;
    return complement;
}

// One form for each look, so that a cell whose look has not changed is not
// sent again: the upper left quarter in the foreground, and a colour that
// does not show left out.
PictureCell canonicalCell(PictureCell cell)
{
    int quarters = quartersOf(cell.symbol);
    if (quarters >= 0 && (quarters & 1) == 0)
        cell = complementCell(cell);
    if (!showsForeground(cell))
        cell.foreground = UNSEEN;
    if (!showsBackground(cell))
        cell.background = UNSEEN;
    return cell;
}

bool sameCell(const PictureCell& a, const PictureCell& b)
{
    return a.symbol == b.symbol && a.foreground == b.foreground && a.background == b.background;
}

int colourChanges(const PictureCell& cell, int foreground, int background)
{
    return (showsForeground(cell) && cell.foreground != foreground ? 1 : 0) +
           (showsBackground(cell) && cell.background != background ? 1 : 0);
}

} // namespace

PictureStyle pictureStyleFor(const char* const* environment)
{
    PictureStyle style;
    const char* choice = valueOf(environment, "GENOTA_TERMINAL_PICTURE");
    const char* term = valueOf(environment, "TERM");
    if (isOneOf(choice, {"off", "no", "0", "none"}) || term == nullptr || isOneOf(term, {"", "dumb"}))
        return style;
    if (isOneOf(valueOf(environment, "COLORTERM"), {"truecolor", "24bit"}))
        style.colours = PictureColours::DIRECT;
    else if (std::strstr(term, "256") != nullptr)
        style.colours = PictureColours::INDEXED_256;
    style.drawing = isOneOf(choice, {"sextants"}) ? PictureDrawing::SEXTANTS : PictureDrawing::QUADRANTS;
    if (choice == nullptr || !isOneOf(choice, {"symbols", "sextants"})) {
        ChafaTermInfo* terminal = detectedTerminal(environment);
        style.pixels = pixelProtocolOf(terminal);
        chafa_term_info_unref(terminal);
        if (style.pixels != PixelProtocol::NONE)
            style.drawing = PictureDrawing::PIXELS;
    }
    return style;
}

void startEncoder(PictureEncoder& encoder, const char* const* environment)
{
    releaseEncoder(encoder);
    encoder.style = pictureStyleFor(environment);
    if (encoder.style.drawing != PictureDrawing::NONE)
        encoder.terminal = terminalInfo(environment);
    // the picture is made between turns on the program's one thread; helper
    // threads would take cores from the lab runs of a shared machine
    chafa_set_n_threads(1);
}

void releaseEncoder(PictureEncoder& encoder)
{
    if (encoder.canvas != nullptr)
        chafa_canvas_unref(encoder.canvas);
    if (encoder.terminal != nullptr)
        chafa_term_info_unref(encoder.terminal);
    encoder = PictureEncoder{};
}

void sizeEncoder(PictureEncoder& encoder, int width, int cellWidth, int cellHeight)
{
    if (encoder.canvas != nullptr)
        chafa_canvas_unref(encoder.canvas);
    encoder.canvas = nullptr;
    encoder.width = width;
    encoder.cellWidth = cellWidth;
    encoder.cellHeight = cellHeight;
    encoder.cells.assign(static_cast<std::size_t>(std::max(width, 0)), PictureCell{});
    if (encoder.terminal == nullptr || width <= 0)
        return;
    const PictureStyle& style = encoder.style;
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, width, 1);
    // an image carries its own colours, whatever the terminal's text takes
    chafa_canvas_config_set_canvas_mode(config, style.drawing == PictureDrawing::PIXELS
                                                    ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                    : canvasMode(style.colours));
    chafa_canvas_config_set_pixel_mode(config, pixelMode(style.pixels));
    chafa_canvas_config_set_cell_geometry(config, cellWidth, cellHeight);
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    if (style.drawing == PictureDrawing::SEXTANTS) {
        chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID |
                                                                           CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_QUAD |
                                                                           CHAFA_SYMBOL_TAG_SEXTANT));
    } else {
        // one quadrant symbol of each pair of complements: with both colours
        // free, the other shows nothing more, and half the symbols to try
        // halve the time a row takes
        for (int quarters = 0; quarters < 8; ++quarters) {
            auto symbol = static_cast<gunichar>(QUADRANT_SYMBOLS[quarters]);
            chafa_symbol_map_add_by_range(symbols, symbol, symbol);
        }
    }
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_symbol_map_unref(symbols);
    // the samples are flat colours already: nothing to sharpen or dither
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    // the full search allocates nothing per cell and finds the exact
    // symbol for cells of two colours
    chafa_canvas_config_set_work_factor(config, 1.0f);
    encoder.canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
}

std::size_t encodedRowBytes(const PictureEncoder& encoder)
{
    if (encoder.style.drawing == PictureDrawing::PIXELS)
        return static_cast<std::size_t>(encoder.width) * encoder.cellWidth * encoder.cellHeight * IMAGE_BYTES_PER_PIXEL +
               IMAGE_SLACK + SEQUENCE_BYTES;
    return static_cast<std::size_t>(encoder.width) * CELL_BYTES + 2 * SEQUENCE_BYTES;
}

std::size_t encodeRow(PictureEncoder& encoder, const std::uint8_t* rgba, int pixelWidth, int pixelHeight,
                      PictureCell* shown, int row, int column, char* out)
{
    if (encoder.canvas == nullptr)
        return 0;
    chafa_canvas_draw_all_pixels(encoder.canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba, pixelWidth, pixelHeight,
                                 pixelWidth * 4);
    char* end = out;
    if (encoder.style.drawing == PictureDrawing::PIXELS) {
        end = chafa_term_info_emit_cursor_to_pos(encoder.terminal, end, static_cast<guint>(column),
                                                 static_cast<guint>(row));
        GString* image = chafa_canvas_print(encoder.canvas, encoder.terminal);
        // an image larger than the room kept for it is not shown at all
        std::size_t room = encodedRowBytes(encoder) - static_cast<std::size_t>(end - out);
        if (image->len <= room) {
            std::memcpy(end, image->str, image->len);
            end += image->len;
        }
        g_string_free(image, TRUE);
        return static_cast<std::size_t>(end - out);
    }
    PictureCell* fresh = encoder.cells.data();
    for (int x = 0; x < encoder.width; ++x) {
        PictureCell cell;
        cell.symbol = static_cast<std::int32_t>(chafa_canvas_get_char_at(encoder.canvas, x, 0));
        chafa_canvas_get_raw_colors_at(encoder.canvas, x, 0, &cell.foreground, &cell.background);
        fresh[x] = canonicalCell(cell);
    }
    auto changed = [&](int x) { return x < encoder.width && !sameCell(fresh[x], shown[x]); };
    int foreground = -1;
    int background = -1;
    int cursorAt = -1; // the cell the cursor stands at, -1 when unknown
    for (int x = 0; x < encoder.width; ++x) {
        // the cell's picture in whichever of its two forms needs fewer
        // colour changes: a symbol's complement with the colours swapped
        // looks the same
        PictureCell sent = fresh[x];
        PictureCell swapped = complementCell(sent);
        if (colourChanges(swapped, foreground, background) < colourChanges(sent, foreground, background))
            sent = swapped;
        if (!changed(x)) {
            // an unchanged cell or two between changed ones are written
            // again when that is shorter than moving the cursor past them
            bool bridge = cursorAt == x && colourChanges(sent, foreground, background) == 0 &&
                          (changed(x + 1) || (changed(x + 2) && !changed(x + 1)));
            if (!bridge)
                continue;
        }
        shown[x] = fresh[x];
        if (cursorAt != x)
            end = chafa_term_info_emit_cursor_to_pos(encoder.terminal, end, static_cast<guint>(column + x),
                                                     static_cast<guint>(row));
        bool newForeground = showsForeground(sent) && sent.foreground != foreground;
        bool newBackground = showsBackground(sent) && sent.background != background;
        if (newForeground || newBackground) {
            end = putColours(encoder, end, sent.foreground, sent.background, newForeground, newBackground);
            if (newForeground)
                foreground = sent.foreground;
            if (newBackground)
                background = sent.background;
        }
        end = putSymbol(end, static_cast<gunichar>(sent.symbol));
        cursorAt = x + 1;
    }
    if (end != out)
        end = chafa_term_info_emit_reset_attributes(encoder.terminal, end);
    return static_cast<std::size_t>(end - out);
}
