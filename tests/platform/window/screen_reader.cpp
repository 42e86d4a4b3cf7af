// Reads a screenshot of the window (a binary PPM) back into the program's
// terms: the characters of its text cells, the colour of a screen pixel, and
// the checks of the status line and the field for the end-to-end test.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "world/run.h"
#include "platform/window/frame.h"
#include "screen/font.h"

namespace {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

bool readToken(std::istream& in, std::string& token)
{
    token.clear();
    int c;
    while ((c = in.get()) != EOF) {
        if (c == '#') {
            while ((c = in.get()) != EOF && c != '\n') {
            }
        } else if (std::isspace(c)) {
            if (!token.empty())
                return true;
        } else {
            token.push_back(static_cast<char>(c));
        }
    }
    return !token.empty();
}

bool loadPpm(const char* path, Image& image)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic, width, height, maximum;
    if (!readToken(in, magic) || magic != "P6" || !readToken(in, width) || !readToken(in, height) ||
        !readToken(in, maximum) || maximum != "255")
        return false;
    image.width = std::atoi(width.c_str());
    image.height = std::atoi(height.c_str());
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    return in.gcount() == static_cast<std::streamsize>(image.rgb.size());
}

// The colour of screen pixel (x, y) of the 640 x 350 screen, sampled at the
// centre of where the window shows it. The picture is filtered linearly on
// its way to the window, so there at least about two thirds of the colour
// are the pixel's own and the rest its neighbours'.
FramePixel screenPixel(const Image& image, int x, int y)
{
    ViewRect view = letterbox(image.width, image.height);
    int ix = view.x + static_cast<int>((x + 0.5) * view.width / SCREEN_WIDTH);
    int iy = view.y + static_cast<int>((y + 0.5) * view.height / SCREEN_HEIGHT);
    const unsigned char* p = &image.rgb[(static_cast<std::size_t>(iy) * image.width + ix) * 3];
    return static_cast<FramePixel>(p[0]) << 16 | static_cast<FramePixel>(p[1]) << 8 | p[2];
}

FramePixel paletteColour(int index)
{
    return eightBitLevel(static_cast<std::uint8_t>(PALETTE_LEVELS[index][0])) << 16 |
           eightBitLevel(static_cast<std::uint8_t>(PALETTE_LEVELS[index][1])) << 8 |
           eightBitLevel(static_cast<std::uint8_t>(PALETTE_LEVELS[index][2]));
}

// The palette colour a sample shows, 0 for black. Next to black a pixel's
// colour is only dimmed, so the sample is brought back to full brightness
// before it is matched.
int colourIndex(FramePixel sample)
{
    int levels[3] = {static_cast<int>((sample >> 16) & 0xFF), static_cast<int>((sample >> 8) & 0xFF),
                     static_cast<int>(sample & 0xFF)};
    int brightest = std::max({levels[0], levels[1], levels[2]});
    // below the share of a neighbour the pixel is black
    if (brightest < 100)
        return 0;
    int best = 0;
    long bestDistance = -1;
    for (int index = 1; index < COLOUR_COUNT; ++index) {
        FramePixel colour = paletteColour(index);
        long distance = 0;
        for (int channel = 0; channel < 3; ++channel) {
            int wanted = static_cast<int>((colour >> (16 - 8 * channel)) & 0xFF);
            long off = levels[channel] * 255L / brightest - wanted;
            distance += off * off;
        }
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = index;
        }
    }
    return best;
}

bool looksLike(FramePixel sample, int index)
{
    return colourIndex(sample) == index;
}

// A cell is read as the glyph nearest to its lit pixels; scaling may move a
// few pixels, so a small distance still counts as that glyph.
char readCell(const Image& image, int row, int column)
{
    std::uint8_t bits[CELL_HEIGHT];
    for (int line = 0; line < CELL_HEIGHT; ++line) {
        bits[line] = 0;
        for (int x = 0; x < CELL_WIDTH; ++x) {
            FramePixel p = screenPixel(image, column * CELL_WIDTH + x, row * CELL_HEIGHT + line);
            // halfway between the text's grey and black
            bool lit = ((p >> 16) & 0xFF) > 85 || ((p >> 8) & 0xFF) > 85 || (p & 0xFF) > 85;
            if (lit)
                bits[line] |= static_cast<std::uint8_t>(0x80 >> x);
        }
    }
    int bestCode = '?';
    int bestDistance = 7;
    for (int code = 0x20; code < 0x7F; ++code) {
        // the blinking cursor may underline the cell at the input position
        for (bool underlined : {false, true}) {
            int distance = 0;
            for (int line = 0; line < CELL_HEIGHT; ++line) {
                unsigned glyph = FONT_GLYPHS[code][line];
                if (underlined && (line == 11 || line == 12))
                    glyph = 0xFF;
                distance += __builtin_popcount(bits[line] ^ glyph);
            }
            if (distance < bestDistance) {
                bestDistance = distance;
                bestCode = code;
            }
        }
    }
    return static_cast<char>(bestCode);
}

int printText(const Image& image)
{
    for (int row = 0; row < TEXT_ROWS; ++row) {
        std::string line;
        for (int column = 0; column < TEXT_COLUMNS; ++column)
            line.push_back(readCell(image, row, column));
        std::cout << line.substr(0, line.find_last_not_of(' ') + 1) << '\n';
    }
    return 0;
}

// The legend, the breed marker around one swatch, and the bacteria of the
// field: pixels in colour 15's colour on even coordinates.
int checkGraphics(const Image& image, int markedSwatch)
{
    int failures = 0;
    auto fail = [&failures](const std::string& message) {
        std::cout << "FAIL " << message << '\n';
        ++failures;
    };
    const int originX = 4;
    const int originY = 16;
    for (int swatch = 1; swatch <= 14; ++swatch) {
        int x = originX + 8 * (swatch - 1) + 3;
        int y = originY - 8;
        if (!looksLike(screenPixel(image, x, y), swatch))
            fail("swatch " + std::to_string(swatch) + " is not in colour " + std::to_string(swatch));
    }
    for (int index = 0; index <= 13; ++index) {
        int left = originX + 8 * index - 1;
        int right = originX + 8 * index + 7;
        int top = originY - 13;
        int bottom = originY - 3;
        int middleX = originX + 8 * index + 3;
        int middleY = originY - 8;
        bool marked = index + 1 == markedSwatch;
        int wanted = marked ? 14 : 0;
        // neighbouring markers share their side columns, so only the marked
        // one is looked at on its sides
        bool sidesRight = !marked || (looksLike(screenPixel(image, left, middleY), wanted) &&
                                      looksLike(screenPixel(image, right, middleY), wanted));
        if (!sidesRight || !looksLike(screenPixel(image, middleX, top), wanted) ||
            !looksLike(screenPixel(image, middleX, bottom), wanted))
            fail("marker around swatch " + std::to_string(index + 1) +
                 (marked ? " is missing" : " is drawn but should not be"));
    }
    ViewRect view = letterbox(image.width, image.height);
    int bacteria = 0;
    int oddColumns = 0;
    for (int y = originY; y <= originY + 330; ++y)
        for (int x = originX; x <= originX + 628; ++x)
            if (looksLike(screenPixel(image, x, y), 15)) {
                ++bacteria;
                oddColumns += (x - originX) % 2;
            }
    if (bacteria < 1000)
        fail("only " + std::to_string(bacteria) + " bacteria pixels in the field");
    // columns map one to one only when the screen is shown 640 pixels wide
    if (view.width == SCREEN_WIDTH ? oddColumns != 0 : oddColumns * 20 > bacteria)
        fail(std::to_string(oddColumns) + " bacteria pixels on odd columns");
    std::cout << "bacteria " << bacteria << '\n';
    return failures == 0 ? 0 : 1;
}

// Rows of the field's picture that repeat the row above them byte for byte,
// and the rows looked at. Scaled by nearest neighbour alone, every third row
// or so of the screen is shown twice and a dense field bands; filtered, two
// rows are the same only where a screen row falls right between them.
int countRepeatedRows(const Image& image)
{
    ViewRect view = letterbox(image.width, image.height);
    const int originX = 4;
    const int originY = 16;
    int left = view.x + originX * view.width / SCREEN_WIDTH;
    int right = view.x + (originX + 628) * view.width / SCREEN_WIDTH;
    int top = view.y + originY * view.height / SCREEN_HEIGHT;
    int bottom = view.y + (originY + 330) * view.height / SCREEN_HEIGHT;
    int repeated = 0;
    for (int y = top + 1; y < bottom; ++y) {
        const unsigned char* row = &image.rgb[(static_cast<std::size_t>(y) * image.width + left) * 3];
        const unsigned char* above = row - static_cast<std::size_t>(image.width) * 3;
        if (std::memcmp(row, above, static_cast<std::size_t>(right - left) * 3) == 0)
            ++repeated;
    }
    std::cout << repeated << ' ' << bottom - top - 1 << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: screen_reader text|graphics SWATCH|pixel X Y|rows  IMAGE.ppm\n";
        return 2;
    }
    std::string command = argv[1];
    const char* path = argv[argc - 1];
    Image image;
    if (!loadPpm(path, image)) {
        std::cerr << "screen_reader: cannot read " << path << "\n";
        return 2;
    }
    if (command == "text")
        return printText(image);
    if (command == "graphics" && argc == 4)
        return checkGraphics(image, std::atoi(argv[2]));
    if (command == "rows" && argc == 3)
        return countRepeatedRows(image);
    if (command == "pixel" && argc == 5) {
        std::printf("%06X\n", screenPixel(image, std::atoi(argv[2]), std::atoi(argv[3])));
        return 0;
    }
    std::cerr << "screen_reader: unknown command\n";
    return 2;
}
