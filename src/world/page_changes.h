#pragma once

#include <cstdint>

#include "screen/display_surface.h"
#include "world/world_constants.h"

struct World;

// The page in tiles of 16 columns by 8 rows: a bug's squares before and
// after its step lie in one to four of them, and a tile is counted in eight
// 16-byte loads.
constexpr int TILE_COLUMNS = 16;
constexpr int TILE_ROWS = 8;
constexpr int TILES_ACROSS = SCREEN_WIDTH / TILE_COLUMNS;
constexpr int TILES_DOWN = (SCREEN_HEIGHT + TILE_ROWS - 1) / TILE_ROWS;
static_assert(SCREEN_WIDTH % TILE_COLUMNS == 0, "tiles cover the page's width exactly");
static_assert(TILES_ACROSS <= 64, "a band's marks are one word");

// The tiles of page 0 that turns may have changed since the marks were last
// cleared. Marking a bug costs a few stores for each of its squares, while
// counting the whole page costs many times a small world's turn; above
// MARKED_POPULATION bugs the marks give way to one whole count.
//
// Tallied instead, the writers of the field (the moves, deaths and births,
// growth) add the change they make to the page's bacteria to `food` as they
// draw, which costs a bug's move a few dozen instructions and no memory the
// move does not touch; the status line above the field, which only text and
// the legend draw, is still marked in tiles. Above TALLIED_POPULATION bugs a
// turn gives way to one whole count, as marks do above MARKED_POPULATION.
struct PageChanges {
    bool everywhere; // changes anywhere: the whole page is counted again
    std::uint64_t marked[TILES_DOWN]; // bit t of a band: its tile t across
    bool tallied;      // the field's changes are tallied in `food`, not marked
    std::int32_t food; // the tallied change to the bacteria since the marks were cleared
    // a bug was born or died since the last row, or the world may have been
    // replaced: the row's sums of genes and sizes are summed again
    bool bugsChanged;
};

constexpr int MARKED_POPULATION = 128;
constexpr int TALLIED_POPULATION = 400;

// The bands of tiles above the field's top row, where only the status line's
// text and the legend draw; a tallied count keeps their tiles.
constexpr int STATUS_BANDS = 2;
static_assert(STATUS_BANDS * TILE_ROWS <= FIELD_TOP, "the status bands end above the field");

// Every tile marked, as at the start of a run or after its world was replaced;
// the bugs are taken to have changed too.
void markEverywhere(PageChanges& changes);

// No tile marked, once the marked ones are counted.
void clearMarks(PageChanges& changes);

// The tiles under a box of the page, both corners included, clipped to it.
void markPageBox(PageChanges& changes, int left, int top, int right, int bottom);

// The tiles under every bug's square where it stands now, or everywhere when
// there are too many bugs for marks to pay. Tallied changes need no marks
// but give way to a whole count above TALLIED_POPULATION bugs.
void markBugSquares(PageChanges& changes, const World& world);

// Where the field's writers add their change to the bacteria: none unless
// the changes are tallied and not already everywhere.
inline std::int32_t* talliedFood(PageChanges* changes)
{
    return changes != nullptr && changes->tallied && !changes->everywhere ? &changes->food : nullptr;
}

// The bacteria under a bug's square, (x, y) to (x + size, y + size) clipped
// to the page, on the drawing page: what an erase or a draw there replaces.
int foodUnderSquare(const DisplaySurface& surface, int x, int y, int size);

// The tiles under text cells firstColumn..lastColumn of a text row, 1-based
// as placeText takes them.
void markTextCells(PageChanges& changes, int row, int firstColumn, int lastColumn);
