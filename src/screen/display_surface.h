#pragma once

#include <cstdint>
#include <string_view>

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 350;
constexpr int PAGE_COUNT = 2;
constexpr int COLOUR_COUNT = 16;
constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
constexpr int CELL_WIDTH = 8;
constexpr int CELL_HEIGHT = 14;

// The graphics screen: two pages of colour indexes. It is part of the world,
// not only its picture: bacteria exist only as its pixels.
struct DisplaySurface {
    std::uint8_t pixels[PAGE_COUNT][SCREEN_HEIGHT][SCREEN_WIDTH];
    // The character each text cell last received, so that a front end
    // without pixels can show the status line and the help page as text.
    char text[PAGE_COUNT][TEXT_ROWS][TEXT_COLUMNS];
    std::uint8_t palette[COLOUR_COUNT][3]; // 6-bit levels
    int originX;
    int originY;
    int drawColour;
    int textColour;
    int textRow;    // 1-based; may run past the last row, where nothing is drawn
    int textColumn; // 1-based
    int drawPage;
    int visiblePage;
    bool graphics;  // false: the text mode of program start
};

extern thread_local DisplaySurface surface;

void enterGraphics();
void leaveGraphics();
void setOrigin(int x, int y);
void setPaletteEntry(int index, int red, int green, int blue);

// A colour outside 0..15 becomes 15.
void setDrawColour(int colour);
void setTextColour(int colour);

// Pixel and box operations take logical coordinates, shifted by the origin,
// and clip to the surface.
void plot(int x, int y);
int pixelAt(int x, int y); // -1 off the surface
void fillBox(int x1, int y1, int x2, int y2);
void frameBox(int x1, int y1, int x2, int y2);

// Number of pixels of one colour in the square x..x+size-1, y..y+size-1,
// counting only pixels on the surface.
int countColour(int x, int y, int size, int colour);

// Text in 8 x 14 cells of an 80 x 25 grid, 1-based, not moved by the origin.
void placeText(int row, int column);
void writeText(std::string_view text);
void hideCursor();

void setDrawPage(int page);
void showPage(int page);
void clearPage();
