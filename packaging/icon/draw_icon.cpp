// Draws the program's icon: a few bugs on a field of bacteria, in the colours
// the program gives them, as a scalable SVG and as a 64 x 64 indexed PNG. Both
// come from the one drawing below, so the two sizes always show the same
// picture.
//   genota-icon SVG-FILE PNG-FILE
#include <cstdint>
#include <cstdio>
#include <string>

#include "state/indexed_png.h"
#include "state/png_palette.h"

namespace {

constexpr int ICON_SIZE = 64;
constexpr int CORNER_RADIUS = 10;
constexpr int BACTERIUM = 15;
constexpr int TRANSPARENT = COLOUR_COUNT; // one index past the program's colours

struct Bug {
    int x, y, size, colour;
};

// Colours from the energy scale: yellow bugs are poor, blue ones rich.
constexpr Bug BUGS[] = {
    {11, 13, 10, 3}, {39, 9, 8, 6}, {30, 33, 12, 11}, {9, 41, 9, 13}, {46, 47, 7, 5},
};

struct Picture {
    std::uint8_t pixels[ICON_SIZE][ICON_SIZE];
};

bool insideTile(int x, int y)
{
    // distance from the nearest corner circle's centre, for the rounded tile
    int cx = x < CORNER_RADIUS ? CORNER_RADIUS : x >= ICON_SIZE - CORNER_RADIUS ? ICON_SIZE - 1 - CORNER_RADIUS : x;
    int cy = y < CORNER_RADIUS ? CORNER_RADIUS : y >= ICON_SIZE - CORNER_RADIUS ? ICON_SIZE - 1 - CORNER_RADIUS : y;
    int dx = x - cx;
    int dy = y - cy;
    return dx * dx + dy * dy <= CORNER_RADIUS * CORNER_RADIUS;
}

// A bug has eaten the bacteria under its square and a pixel around it.
bool grazed(int x, int y)
{
    for (const Bug& bug : BUGS)
        if (x >= bug.x - 2 && x <= bug.x + bug.size + 1 && y >= bug.y - 2 && y <= bug.y + bug.size + 1)
            return true;
    return false;
}

// Bacteria on even coordinates, scattered by the program's own generator.
void drawField(Picture& picture)
{
    for (int y = 0; y < ICON_SIZE; ++y)
        for (int x = 0; x < ICON_SIZE; ++x)
            picture.pixels[y][x] = insideTile(x, y) ? 0 : TRANSPARENT;
    std::uint32_t state = 33;
    for (int placed = 0; placed < 150; ++placed) {
        state = state * 214013u + 2531011u;
        int x = 4 + 2 * static_cast<int>(((state >> 16) & 0x7FFF) % 28);
        state = state * 214013u + 2531011u;
        int y = 4 + 2 * static_cast<int>(((state >> 16) & 0x7FFF) % 28);
        if (!grazed(x, y))
            picture.pixels[y][x] = BACTERIUM;
    }
    for (const Bug& bug : BUGS)
        for (int y = bug.y; y < bug.y + bug.size; ++y)
            for (int x = bug.x; x < bug.x + bug.size; ++x)
                picture.pixels[y][x] = static_cast<std::uint8_t>(bug.colour);
}

std::string hexColour(const std::uint8_t rgb[3])
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}

// The same pixels as squares: a bacterium is one small square, as on screen.
std::string svgText(const Picture& picture, const std::uint8_t palette[COLOUR_COUNT][3])
{
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n"
                      "  <title>GENOTA</title>\n";
    svg += "  <rect width=\"64\" height=\"64\" rx=\"" + std::to_string(CORNER_RADIUS) + "\" fill=\""
        + hexColour(palette[0]) + "\"/>\n";
    for (int y = 0; y < ICON_SIZE; ++y)
        for (int x = 0; x < ICON_SIZE; ++x)
            if (picture.pixels[y][x] == BACTERIUM)
                svg += "  <rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y)
                    + "\" width=\"1\" height=\"1\" fill=\"" + hexColour(palette[BACTERIUM]) + "\"/>\n";
    for (const Bug& bug : BUGS)
        svg += "  <rect x=\"" + std::to_string(bug.x) + "\" y=\"" + std::to_string(bug.y) + "\" width=\""
            + std::to_string(bug.size) + "\" height=\"" + std::to_string(bug.size) + "\" fill=\""
            + hexColour(palette[bug.colour]) + "\"/>\n";
    svg += "</svg>\n";
    return svg;
}

bool writeSvg(const char* path, const std::string& text)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

bool writePng(const char* path, const Picture& picture, const std::uint8_t palette[COLOUR_COUNT][3])
{
    std::uint8_t colours[COLOUR_COUNT + 1][3];
    std::uint8_t opacity[COLOUR_COUNT + 1];
    for (int colour = 0; colour <= COLOUR_COUNT; ++colour) {
        const std::uint8_t* rgb = palette[colour == TRANSPARENT ? 0 : colour];
        for (int channel = 0; channel < 3; ++channel)
            colours[colour][channel] = rgb[channel];
        opacity[colour] = colour == TRANSPARENT ? 0 : 255;
    }
    // zlib's own level and search: the icon is drawn once, when building
    PngDeflate deflate{-1, false};
    std::string png = encodeIndexedPng(
        {&picture.pixels[0][0], ICON_SIZE, ICON_SIZE, colours, COLOUR_COUNT + 1, opacity, COLOUR_COUNT + 1}, deflate);
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    bool written = !png.empty() && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: genota-icon SVG-FILE PNG-FILE\n", stderr);
        return 2;
    }
    std::uint8_t palette[COLOUR_COUNT][3];
    pngPalette(palette);
    Picture picture{};
    drawField(picture);
    if (!writeSvg(argv[1], svgText(picture, palette)) || !writePng(argv[2], picture, palette)) {
        std::fprintf(stderr, "genota-icon: cannot write %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
