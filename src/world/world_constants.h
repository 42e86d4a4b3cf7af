#pragma once

// The field the bugs live on, in logical pixels; coordinates run 0..limit.
constexpr int WORLD_WIDTH = 628;
constexpr int WORLD_HEIGHT = 330;

// Seeding puts a bug this far right of and below a draw over the field, so
// that until its first step a bug may stand up to SEED_OFFSET - 1 pixels past
// the field's far edges.
constexpr int SEED_OFFSET = 4;

// Where a run puts the field's corner on the screen, below the status line.
constexpr int FIELD_LEFT = 4;
constexpr int FIELD_TOP = 16;

// Slot 0 is filled by seeding but is not a bug; the last slot is never used.
constexpr int BUG_CAPACITY = 16000;
constexpr int MAX_BUGS = 15998;
constexpr int GENE_COUNT = 6;

// Bacteria live only as pixels of this colour.
constexpr int BACTERIUM_COLOUR = 15;
