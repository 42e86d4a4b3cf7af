#include "world/movement.h"

#include <cstdint>

#include "config/settings.h"
#include "driver/run_state.h"
#include "screen/display_surface.h"
#include "screen/status_line.h"
#include "world/bug_store.h"
#include "world/random.h"

void drawBugSquare(std::int16_t x, std::int16_t y, std::int16_t size)
{
    // in int, so that a corner far right cannot wrap round to the left
    fillBox(x, y, x + size, y + size);
}

int chooseTurn(const std::int16_t genes[6])
{
    int total = 0; // six 16-bit genes may sum past 16 bits
    for (int k = 0; k < GENE_COUNT; ++k)
        if (genes[k] > 0)
            total += genes[k];
    if (total == 0)
        return 3; // no wish to turn anywhere: the bug reverses
    int remainder = drawRandom() % total;
    for (int k = 0; k < GENE_COUNT; ++k) {
        if (genes[k] <= 0)
            continue;
        remainder -= genes[k];
        if (remainder <= 0)
            return k;
    }
    return 5; // not reached: the draw is below the total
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
static bool movesThisTurn(int size)
{
    if (working.changesize != 1 || size <= 1)
        return true;
    return generation % size == 0;
}

static void redrawInPlace(int slot)
{
    setDrawColour(0);
    drawBugSquare(bugs.x[slot], bugs.y[slot], bugs.size[slot]);
    setDrawColour(bugColour(slot));
    drawBugSquare(bugs.x[slot], bugs.y[slot], bugs.size[slot]);
}

// Turns, steps and redraws one bug; returns the bacteria it ate.
static int moveBug(int slot)
{
    std::int16_t oldX = bugs.x[slot];
    std::int16_t oldY = bugs.y[slot];
    std::int16_t size = bugs.size[slot];
    int heading = (bugs.heading[slot] + chooseTurn(bugs.genes[slot])) % 6;
    int x = wrap(oldX + DX[heading], WORLD_WIDTH);
    int y = wrap(oldY + DY[heading], WORLD_HEIGHT);
    bugs.heading[slot] = static_cast<std::int16_t>(heading);
    bugs.x[slot] = static_cast<std::int16_t>(x);
    bugs.y[slot] = static_cast<std::int16_t>(y);

    // the erase destroys food under the old square without eating it
    setDrawColour(0);
    drawBugSquare(oldX, oldY, size);
    // bacteria live only as pixels, so eating reads the page back; the last
    // row and column of the square are painted over but not eaten
    int eaten = countColour(x, y, size, BACTERIUM_COLOUR);
    setDrawColour(bugColour(slot));
    drawBugSquare(bugs.x[slot], bugs.y[slot], size);
    return eaten;
}

static void liveOneTurn(int slot, int eaten)
{
    bugs.age[slot] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bugs.age[slot]) + 1u);
    // a big bug on a full field can gain more than 32 bits of energy
    std::int64_t energy = std::int64_t{bugs.energy[slot]} - 1 + std::int64_t{eaten} * working.bactenergy;
    if (energy >= working.maxenergy)
        energy = working.maxenergy;
    bugs.energy[slot] = static_cast<std::int16_t>(energy);
}

void moveAndFeed()
{
    for (int slot = 1; slot <= population; ++slot) {
        int eaten = 0;
        if (movesThisTurn(bugs.size[slot]))
            eaten = moveBug(slot);
        else if (working.redraw != 1)
            redrawInPlace(slot);
        liveOneTurn(slot, eaten);
    }
}
