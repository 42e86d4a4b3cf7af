#pragma once

#include <cstdint>

#include "screen/display_surface.h"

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
struct PageChanges {
    bool everywhere; // changes anywhere: the whole page is counted again
    std::uint64_t marked[TILES_DOWN]; // bit t of a band: its tile t across
};

constexpr int MARKED_POPULATION = 128;

// Every tile marked, as at the start of a run or after its world was replaced.
void markEverywhere(PageChanges& changes);

// No tile marked, once the marked ones are counted.
void clearMarks(PageChanges& changes);

// The tiles under a box of the page, both corners included, clipped to it.
void markPageBox(PageChanges& changes, int left, int top, int right, int bottom);

// The tiles under every bug's square where it stands now, or everywhere when
// there are too many bugs for marks to pay.
void markBugSquares(PageChanges& changes, const World& world);

// The tiles under text cells firstColumn..lastColumn of a text row, 1-based
// as placeText takes them.
void markTextCells(PageChanges& changes, int row, int firstColumn, int lastColumn);
