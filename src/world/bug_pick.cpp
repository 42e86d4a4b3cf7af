#include "world/bug_pick.h"

#include "world/world.h"

// How far a point lies outside a run of pixels from `low` to `high`.
static int outside(int point, int low, int high)
{
    return point < low ? low - point : point > high ? point - high : 0;
}

int bugAtPoint(const World& world, int pageX, int pageY)
{
    const BugStore& bugs = world.bugs;
    int best = 0;
    int bestDistance = PICK_REACH;
    for (int slot = 1; slot <= world.population; ++slot) {
        // a square from (x, y) to (x + size, y + size), both corners drawn
        const int left = world.surface.originX + bugs.x[slot];
        const int top = world.surface.originY + bugs.y[slot];
        const int dx = outside(pageX, left, left + bugs.size[slot]);
        const int dy = outside(pageY, top, top + bugs.size[slot]);
        const int distance = dx > dy ? dx : dy;
        // later slots are drawn over earlier ones, so a tie goes to the later
        if (distance <= bestDistance) {
            best = slot;
            bestDistance = distance;
        }
    }
    return best;
}
