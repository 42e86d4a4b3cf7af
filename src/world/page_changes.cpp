#include "world/page_changes.h"

#include <algorithm>
#include <cstring>

#include "world/world.h"
#include "world/world_constants.h"

void markEverywhere(PageChanges& changes)
{
    changes.everywhere = true;
    changes.bugsChanged = true;
}

void clearMarks(PageChanges& changes)
{
    changes.everywhere = false;
    std::memset(changes.marked, 0, sizeof changes.marked);
    changes.food = 0;
}

// A box no taller than a tile and a row lies in at most two bands, its top's
// and its bottom's, which are marked with no loop; a bug of size 8 or less
// has such a square.
constexpr int LOW_BOX = TILE_ROWS;

static inline void markBox(PageChanges& changes, int left, int top, int right, int bottom)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, SCREEN_WIDTH - 1);
    bottom = std::min(bottom, SCREEN_HEIGHT - 1);
    if (left > right || top > bottom)
        return;
    const std::uint64_t tiles = (std::uint64_t{2} << (right / TILE_COLUMNS)) - (std::uint64_t{1} << (left / TILE_COLUMNS));
    if (bottom - top <= LOW_BOX) {
        changes.marked[top / TILE_ROWS] |= tiles;
        changes.marked[bottom / TILE_ROWS] |= tiles;
        return;
    }
    for (int band = top / TILE_ROWS; band <= bottom / TILE_ROWS; ++band)
        changes.marked[band] |= tiles;
}

void markPageBox(PageChanges& changes, int left, int top, int right, int bottom)
{
    if (!changes.everywhere)
        markBox(changes, left, top, right, bottom);
}

void markBugSquares(PageChanges& changes, const World& world)
{
    if (changes.everywhere)
        return;
    if (changes.tallied) {
        if (world.population > TALLIED_POPULATION)
            changes.everywhere = true;
        return;
    }
    if (world.population > MARKED_POPULATION) {
        changes.everywhere = true;
        return;
    }
    const BugStore& bugs = world.bugs;
    const int originX = world.surface.originX;
    const int originY = world.surface.originY;
    // a square is drawn from x, y to x + size, y + size inclusive, in int
    for (int slot = 1; slot <= world.population; ++slot) {
        const int left = bugs.x[slot] + originX;
        const int top = bugs.y[slot] + originY;
        markBox(changes, left, top, left + bugs.size[slot], top + bugs.size[slot]);
    }
}

void markTextCells(PageChanges& changes, int row, int firstColumn, int lastColumn)
{
    markPageBox(changes, (firstColumn - 1) * CELL_WIDTH, (row - 1) * CELL_HEIGHT, lastColumn * CELL_WIDTH - 1,
                row * CELL_HEIGHT - 1);
}

int foodUnderSquare(const DisplaySurface& surface, int x, int y, int size)
{
    // in int, as the square is drawn, so that a corner far right cannot wrap
    return countColour(surface, x, y, size + 1, BACTERIUM_COLOUR);
}
