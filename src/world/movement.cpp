#include "world/movement.h"

#include <cstdint>

#include "config/settings.h"
#include "driver/run_state.h"
#include "screen/display_surface.h"
#include "screen/status_line.h"
#include "world/bug_store.h"
#include "world/random.h"

// Paints a bug's square in a colour. A square wholly on the page is filled
// row by row as it stands; one that reaches past an edge goes through the
// clipping fill. Corners are in int, so that one far right cannot wrap round.
static inline void paintSquare(DisplaySurface& screen, int x, int y, int size, int colour)
{
    screen.drawColour = drawableColour(colour);
    int left = x + screen.originX;
    int top = y + screen.originY;
    int side = size + 1;
    if (side >= 1 && left >= 0 && top >= 0 && left + side <= SCREEN_WIDTH && top + side <= SCREEN_HEIGHT) {
        fillRows(&screen.pixels[screen.drawPage][top][left], side, side, static_cast<std::uint8_t>(screen.drawColour));
        return;
    }
    fillBox(x, y, x + size, y + size);
}

// The food under the square x..x+size-1, y..y+size-1 of a bug that just moved.
static inline int bacteriaUnder(const DisplaySurface& screen, int x, int y, int size)
{
    int left = x + screen.originX;
    int top = y + screen.originY;
    if (size >= 1 && left >= 0 && top >= 0 && left + size <= SCREEN_WIDTH && top + size <= SCREEN_HEIGHT)
        return countInRows(&screen.pixels[screen.drawPage][top][left], size, size, SCREEN_WIDTH - left,
                           BACTERIUM_COLOUR);
    return countColour(x, y, size, BACTERIUM_COLOUR);
}

void drawBugSquare(std::int16_t x, std::int16_t y, std::int16_t size)
{
    DisplaySurface& screen = surface;
    paintSquare(screen, x, y, size, screen.drawColour);
}

// The edges do not wrap modularly: whatever the overshoot, a bug lands on the
// opposite limit.
static int wrap(int value, int limit)
{
    if (value > limit)
        return 0;
    if (value < 0)
        return limit;
    return value;
}

// With size mutation on, bigger bugs are slower: they move only every
// size-th turn.
static bool movesThisTurn(bool sizeChanges, std::int32_t turn, int size)
{
    if (!sizeChanges || size <= 1)
        return true;
    return turn % size == 0;
}

// The references are taken once per pass: each use of a thread-local costs an
// address look-up that the compiler cannot keep across a call.
struct Pass {
    BugStore& store;
    DisplaySurface& screen;
    const WorkingValues& values;
};

static void redrawInPlace(const Pass& pass, int slot)
{
    int x = pass.store.x[slot];
    int y = pass.store.y[slot];
    int size = pass.store.size[slot];
    paintSquare(pass.screen, x, y, size, 0);
    paintSquare(pass.screen, x, y, size, bugColour(slot));
}

// Turns, steps and redraws one bug; returns the bacteria it ate.
static int moveBug(const Pass& pass, int slot)
{
    BugStore& store = pass.store;
    int oldX = store.x[slot];
    int oldY = store.y[slot];
    int size = store.size[slot];
    int heading = (store.heading[slot] + chooseTurn(store.genes[slot])) % 6;
    int x = wrap(oldX + DX[heading], WORLD_WIDTH);
    int y = wrap(oldY + DY[heading], WORLD_HEIGHT);
    store.heading[slot] = static_cast<std::int16_t>(heading);
    store.x[slot] = static_cast<std::int16_t>(x);
    store.y[slot] = static_cast<std::int16_t>(y);

    // the erase destroys food under the old square without eating it
    paintSquare(pass.screen, oldX, oldY, size, 0);
    // bacteria live only as pixels, so eating reads the page back; the last
    // row and column of the square are painted over but not eaten
    int eaten = bacteriaUnder(pass.screen, x, y, size);
    paintSquare(pass.screen, x, y, size, bugColour(slot));
    return eaten;
}

static void liveOneTurn(const Pass& pass, int slot, int eaten)
{
    BugStore& store = pass.store;
    store.age[slot] = static_cast<std::int32_t>(static_cast<std::uint32_t>(store.age[slot]) + 1u);
    // a big bug on a full field can gain more than 32 bits of energy
    std::int64_t energy = std::int64_t{store.energy[slot]} - 1 + std::int64_t{eaten} * pass.values.bactenergy;
    if (energy >= pass.values.maxenergy)
        energy = pass.values.maxenergy;
    store.energy[slot] = static_cast<std::int16_t>(energy);
}

void moveAndFeed()
{
    const Pass pass{bugs, surface, working};
    const bool sizeChanges = pass.values.changesize == 1;
    const bool redraws = pass.values.redraw != 1;
    const std::int32_t turn = generation;
    const int count = population;
    for (int slot = 1; slot <= count; ++slot) {
        int eaten = 0;
        if (movesThisTurn(sizeChanges, turn, pass.store.size[slot]))
            eaten = moveBug(pass, slot);
        else if (redraws)
            redrawInPlace(pass, slot);
        liveOneTurn(pass, slot, eaten);
    }
}
