// The move loops read and write the page a word at a time through memcpy,
// into objects whose size the compiler cannot see, so _FORTIFY_SOURCE checks
// nothing here; its wrappers only made the square's move too large to inline
// into the loop of each size, a call per bug and a slower turn.
#undef _FORTIFY_SOURCE

#include "world/movement.h"

#include <cstdint>
#include <cstring>

#include "screen/display_surface.h"
#include "world/eight_bugs.h"
#include "world/host_vectors.h"
#include "world/page_changes.h"
#include "world/status_line.h"
#include "world/random.h"
#include "world/step_division.h"
#include "world/world.h"

void drawBugSquare(DisplaySurface& surface, std::int16_t x, std::int16_t y, std::int16_t size)
{
    // in int, so that a corner far right cannot wrap round to the left
    fillBox(surface, x, y, x + size, y + size);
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

// What a pass needs of the world, looked up once: a pixel store may alias any
// field of the world, so every use of one would be read again after each
// store, and a pass draws thousands of squares.
struct Pass {
    DisplaySurface& surface;
    BugStore& store;
    int colourMode; // the bug colours' mode and step, which no move changes
    int colourStep;
    std::uint8_t (*page)[SCREEN_WIDTH]; // the drawing page
    int originX;
    int originY;
    std::uint32_t random; // the generator state, stored back after the pass
    int colour;           // the drawing colour, stored back after the pass
    std::int32_t* food;   // the change to the bacteria, when it is tallied
};

// Paints a bug's square: a square wholly on the page is filled row by row as
// it stands, one that reaches past an edge goes through the clipping fill.
// Corners are in int, so that one far right cannot wrap round to the left.
[[gnu::always_inline]] static inline void paintSquare(Pass& pass, int x, int y, int size, int colour)
{
    pass.colour = drawableColour(colour);
    int left = x + pass.originX;
    int top = y + pass.originY;
    int side = size + 1;
    if (side >= 1 && left >= 0 && top >= 0 && left + side <= SCREEN_WIDTH && top + side <= SCREEN_HEIGHT) {
        fillRows(&pass.page[top][left], side, side, static_cast<std::uint8_t>(pass.colour));
        return;
    }
    setDrawColour(pass.surface, pass.colour);
    fillBox(pass.surface, x, y, x + size, y + size);
}

static void redrawInPlace(Pass& pass, int slot)
{
    int colour = bugColourIn(pass.store, slot, pass.colourMode, pass.colourStep);
    int x = pass.store.x[slot];
    int y = pass.store.y[slot];
    int size = pass.store.size[slot];
    if (pass.food != nullptr)
        *pass.food -= foodUnderSquare(pass.surface, x, y, size);
    paintSquare(pass, x, y, size, 0);
    paintSquare(pass, x, y, size, colour);
    if (pass.food != nullptr)
        *pass.food += foodUnderSquare(pass.surface, x, y, size);
}

// The largest bug whose food is counted one word per row.
static_assert(BACTERIUM_COLOUR == COLOUR_COUNT - 1, "food is counted as the highest colour index");
constexpr int NARROW_SIZE = 8;

// Whether a bug's square at page position left, top lies wholly on the page,
// with a whole word to read at the left of each row: true for almost every
// bug, which is then drawn and eaten with no clipping at all.
static inline bool clearOfEdges(int left, int top, int side)
{
    return static_cast<unsigned>(left) <= unsigned{SCREEN_WIDTH - 8} && left + side <= SCREEN_WIDTH
        && static_cast<unsigned>(top) <= static_cast<unsigned>(SCREEN_HEIGHT - side);
}

// A bug's new square overlaps its old one after every step that did not wrap.
// For a square of one size, the bytes of each row word of the new square that
// hold food to count: the eaten columns, less those of the old square where the
// row crosses it, for each heading; after a wrap (index 6) nothing overlaps.
constexpr int WRAPPED = WRAPPED_STEP;

struct EatenBytes {
    alignas(16) std::uint64_t row[WRAPPED + 1][8]; // two rows' words to a vector
};

constexpr EatenBytes eatenBytesOf(int size)
{
    const int side = size + 1;
    const std::uint64_t eatenTops = (size >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * size)) - 1)
        & (EVERY_BYTE << 4);
    EatenBytes bytes{};
    for (int heading = 0; heading <= WRAPPED; ++heading) {
        std::uint64_t oldColumns = 0;
        for (int column = 0; column < 8; ++column)
            if (heading < WRAPPED && column + DX[heading] >= 0 && column + DX[heading] < side)
                oldColumns |= std::uint64_t{0xFF} << (8 * column);
        for (int line = 0; line < 8; ++line) {
            bool oldRow = heading < WRAPPED && line + DY[heading] >= 0 && line + DY[heading] < side;
            bytes.row[heading][line] = eatenTops & ~(oldRow ? oldColumns : 0);
        }
    }
    return bytes;
}

template <int SIZE>
constexpr EatenBytes EATEN_BYTES = eatenBytesOf(SIZE);

// Fills a row or a square of a side known to the loop with a colour in every
// byte of a word, as fillRows does, with the width looked at by the compiler.
template <int SIDE>
static inline void fillSquareRow(std::uint8_t* row, std::uint64_t colourWord)
{
    if constexpr (SIDE == 9) {
        // a word and a byte: a second word a byte on would store seven bytes
        // again, and stores that overlap retire more slowly than the byte
        std::memcpy(row, &colourWord, 8);
        row[8] = static_cast<std::uint8_t>(colourWord);
    } else if constexpr (SIDE >= 8) {
        std::memcpy(row, &colourWord, 8);
        std::memcpy(row + SIDE - 8, &colourWord, 8);
    } else if constexpr (SIDE >= 4) {
        const auto four = static_cast<std::uint32_t>(colourWord);
        std::memcpy(row, &four, 4);
        std::memcpy(row + SIDE - 4, &four, 4);
    } else {
        const auto two = static_cast<std::uint16_t>(colourWord);
        std::memcpy(row, &two, 2);
        std::memcpy(row + SIDE - 2, &two, 2);
    }
}

template <int SIDE>
static inline void fillSquare(std::uint8_t* corner, std::uint64_t colourWord)
{
    std::uint8_t* row = corner;
    for (int line = 0; line < SIDE; ++line, row += SCREEN_WIDTH)
        fillSquareRow<SIDE>(row, colourWord);
}

// For a tallied count, the bytes of each row word of the new square that the
// old one does not cover, the square's whole side and every row of it; row 0
// after a wrap is a whole row. A square of nine columns has its ninth apart.
struct CoveredBytes {
    std::uint64_t row[WRAPPED + 1][NARROW_SIZE + 1];
    bool ninth[WRAPPED + 1][NARROW_SIZE + 1]; // the ninth column of the row is not covered
};

constexpr CoveredBytes coveredBytesOf(int size)
{
    const int side = size + 1;
    const std::uint64_t tops = (side >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * side)) - 1)
        & (EVERY_BYTE << 4);
    CoveredBytes bytes{};
    for (int heading = 0; heading <= WRAPPED; ++heading) {
        std::uint64_t oldColumns = 0;
        for (int column = 0; column < 8; ++column)
            if (heading < WRAPPED && column + DX[heading] >= 0 && column + DX[heading] < side)
                oldColumns |= std::uint64_t{0xFF} << (8 * column);
        const bool ninthInOld = heading < WRAPPED && 8 + DX[heading] >= 0 && 8 + DX[heading] < side;
        for (int line = 0; line < side && line <= NARROW_SIZE; ++line) {
            bool oldRow = heading < WRAPPED && line + DY[heading] >= 0 && line + DY[heading] < side;
            bytes.row[heading][line] = tops & ~(oldRow ? oldColumns : 0);
            bytes.ninth[heading][line] = !(oldRow && ninthInOld);
        }
    }
    return bytes;
}

template <int SIZE>
constexpr CoveredBytes COVERED_BYTES = coveredBytesOf(SIZE);

// For a tallied count, what a square's move does to the page's bacteria, read
// before either square is drawn: the food under both squares goes, and a
// square drawn in the bacterium's colour counts as food, as a row counts it.
// Adds that to `food` and gives the food the new square eats as moveSquareIn
// counts it.
template <int SIZE>
[[gnu::always_inline]] static inline std::uint64_t tallySquares(const std::uint8_t* oldCorner,
                                                                const std::uint8_t* corner, int step,
                                                                std::uint8_t colour, std::int32_t& food)
{
    constexpr int SIDE = SIZE + 1;
    static_assert(SIZE <= NARROW_SIZE, "a square's row is one word and a byte at most");
    const std::uint64_t* eaten = EATEN_BYTES<SIZE>.row[step];
    const std::uint64_t* covered = COVERED_BYTES<SIZE>.row[step];
    const bool* ninth = COVERED_BYTES<SIZE>.ninth[step];
    constexpr std::uint64_t wholeRow = COVERED_BYTES<SIZE>.row[WRAPPED][0];
    // each byte of a sum counts a column of both squares, in its bit 4 and
    // up: one sum holds up to fifteen rows, a square of eight columns two
    constexpr bool ONE_SUM = 2 * SIDE <= 15;
    std::uint64_t columns = 0;
    std::uint64_t under = 0; // the new square's food that the old does not cover, and the old's
    std::uint64_t lost = 0;  // the old square's, when it needs a sum of its own
    int apart = 0;           // the ninth column's food of both
    const std::uint8_t* row = corner;
    const std::uint8_t* oldRow = oldCorner;
    for (int line = 0; line < SIDE; ++line, row += SCREEN_WIDTH, oldRow += SCREEN_WIDTH) {
        const std::uint64_t flags = loadWord(row) + EVERY_BYTE;
        if (line < SIZE)
            columns += flags & eaten[line];
        under += flags & covered[line];
        (ONE_SUM ? under : lost) += (loadWord(oldRow) + EVERY_BYTE) & wholeRow;
        if constexpr (SIDE > 8)
            apart += (row[8] == BACTERIUM_COLOUR && ninth[line] ? 1 : 0) + (oldRow[8] == BACTERIUM_COLOUR ? 1 : 0);
    }
    // the squares hold at most 128 pixels, so the bytes' total stays below 256
    food += (colour == BACTERIUM_COLOUR ? SIDE * SIDE : 0) - byteSum((under >> 4) + (lost >> 4)) - apart;
    return columns;
}

// The food under a square's rows, with the row words of food to count for the
// step it took, as a word of bytes that sum to 16 for each bacterium.
template <int SIZE>
static inline std::uint64_t foodUnder(const std::uint8_t* corner, const std::uint64_t* eaten)
{
    // each byte of the sum counts one column in its bit 4 and up; pixels hold
    // colour indexes 0..15, so adding 1 sets bit 4 of exactly the food
    std::uint64_t columns = 0;
    const std::uint8_t* row = corner;
    for (int line = 0; line < SIZE; ++line, row += SCREEN_WIDTH)
        columns += (loadWord(row) + EVERY_BYTE) & eaten[line];
    return columns;
}

// Erases the old square, counts the food under the new one and draws it in
// the colour in every byte of `colourWord`, for a bug clear of the edges, with
// the row words of food to count for the step it took; gives the food as a
// word of bytes that sum to 16 for each bacterium. Each size has its own copy,
// in which the row loops unroll and the width tests fold away.
//
// The food is counted before the erase, without the pixels of the old square,
// which the erase clears: read after it, the rows of the new square overlap
// words just written at other offsets, and the processor holds each read until
// those writes have reached the cache.
template <int SIZE>
static inline std::uint64_t moveSquareIn(std::uint8_t* oldCorner, std::uint8_t* corner, const std::uint64_t* eaten,
                                         std::uint64_t colourWord)
{
    const std::uint64_t columns = foodUnder<SIZE>(corner, eaten);
    fillSquare<SIZE + 1>(oldCorner, 0);
    fillSquare<SIZE + 1>(corner, colourWord);
    return columns;
}

// Where the parts of a square that a step leaves uncovered lie, as page
// offsets from its old corner: two whole rows, and a strip two pixels wide in
// every row but one from a third offset down. A step moves a square two pixels
// across or none and one or two rows down or up, so that those cover what the
// new square will not; whatever else they erase lies under the new square,
// which is drawn after them. The strip is only the two columns that a step
// across uncovers, which the square drawn after it does not store over again.
// Each step's three offsets begin eight words from
// the last, as its food words do, so that one index finds both.
constexpr int FULL_ROW = 0;
constexpr int OTHER_FULL_ROW = 1;
constexpr int STRIPS = 2;

struct UncoveredTable {
    std::int64_t word[WRAPPED][8];
};

constexpr UncoveredTable uncoveredTable(int side)
{
    UncoveredTable table{};
    for (int heading = 0; heading < WRAPPED; ++heading) {
        // a step down leaves the top rows, a step up the bottom ones
        const bool down = DY[heading] > 0;
        // a step right leaves the two left columns, a step left the two right ones
        const int column = DX[heading] < 0 ? side - 2 : 0;
        table.word[heading][FULL_ROW] = (down ? 0 : side - 1) * SCREEN_WIDTH;
        table.word[heading][OTHER_FULL_ROW] = (down ? 1 : side - 2) * SCREEN_WIDTH;
        table.word[heading][STRIPS] = (down ? 1 : 0) * SCREEN_WIDTH + column;
    }
    return table;
}

template <int SIDE>
constexpr UncoveredTable UNCOVERED = uncoveredTable(SIDE);

static_assert(sizeof UNCOVERED<9>.word[0] == sizeof EATEN_BYTES<8>.row[0], "a step's words lie as far apart in both");

// Erases what a square's step leaves uncovered before the new square is
// drawn: for the bigger sizes fewer stores than the whole square, which the
// processor retires one by one into cache lines that are seldom at hand.
// `stepWords` is the step by 8, or WRAPPED by 8 after a wrap.
template <int SIDE>
static inline void eraseUncovered(std::uint8_t* oldCorner, unsigned stepWords)
{
    static_assert(SIDE >= 5, "a strip lies within the square and its two uncovered columns at one end");
    if (stepWords == WRAPPED * 8) [[unlikely]] {
        fillSquare<SIDE>(oldCorner, 0);
        return;
    }
    const std::int64_t* parts = &UNCOVERED<SIDE>.word[0][0] + stepWords;
    fillSquareRow<SIDE>(oldCorner + parts[FULL_ROW], 0);
    fillSquareRow<SIDE>(oldCorner + parts[OTHER_FULL_ROW], 0);
    std::uint8_t* row = oldCorner + parts[STRIPS];
    const std::uint16_t none = 0;
    for (int line = 0; line < SIDE - 1; ++line, row += SCREEN_WIDTH)
        std::memcpy(row, &none, 2);
}

// The food a square's rows hold, as moveSquareIn counts it, with the words of
// food to count for the step it took. Two rows go to a vector, in fewer
// instructions than a word at a time; each byte then sums four rows at most,
// and its halves add with no carry.
template <int SIZE>
[[gnu::always_inline]] static inline std::uint64_t foodInRows(const std::uint8_t* corner, const std::uint64_t* eaten)
{
#if defined(__SSE2__) && !defined(__wasm_simd128__)
    const auto rowAt = [corner](int line) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(corner + line * SCREEN_WIDTH));
    };
    const __m128i one = _mm_set1_epi8(1);
    __m128i sums = _mm_setzero_si128();
    for (int pair = 0; pair < SIZE / 2; ++pair) {
        const __m128i rows = _mm_unpacklo_epi64(rowAt(2 * pair), rowAt(2 * pair + 1));
        sums = _mm_add_epi8(sums, _mm_and_si128(_mm_add_epi8(rows, one),
                                                _mm_load_si128(reinterpret_cast<const __m128i*>(eaten + 2 * pair))));
    }
    if constexpr (SIZE % 2 != 0)
        sums = _mm_add_epi8(sums, _mm_and_si128(_mm_add_epi8(rowAt(SIZE - 1), one),
                                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(eaten + SIZE - 1))));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums))
        + static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#elif defined(__wasm_simd128__)
    // two rows to a vector too, each row a load into its half, where the
    // SSE2 spelling of a half load becomes a load and a shuffle
    const v128_t one = wasm_i8x16_splat(1);
    v128_t sums = wasm_i64x2_const(0, 0);
    for (int pair = 0; pair < SIZE / 2; ++pair) {
        const std::uint8_t* row = corner + 2 * pair * SCREEN_WIDTH;
        const v128_t rows = wasm_v128_load64_lane(row + SCREEN_WIDTH, wasm_v128_load64_zero(row), 1);
        sums = wasm_i8x16_add(sums, wasm_v128_and(wasm_i8x16_add(rows, one), wasm_v128_load(eaten + 2 * pair)));
    }
    if constexpr (SIZE % 2 != 0) {
        const v128_t last = wasm_v128_load64_zero(corner + (SIZE - 1) * SCREEN_WIDTH);
        sums = wasm_i8x16_add(sums, wasm_v128_and(wasm_i8x16_add(last, one), wasm_v128_load64_zero(eaten + SIZE - 1)));
    }
    return static_cast<std::uint64_t>(wasm_i64x2_extract_lane(sums, 0))
        + static_cast<std::uint64_t>(wasm_i64x2_extract_lane(sums, 1));
#else
    return foodUnder<SIZE>(corner, eaten);
#endif
}

// As moveSquareIn, erasing only what the step leaves uncovered.
template <int SIZE>
static inline std::uint64_t moveSquareBy(std::uint8_t* oldCorner, std::uint8_t* corner, unsigned stepWords,
                                         std::uint64_t colourWord)
{
    const std::uint64_t columns = foodInRows<SIZE>(corner, &EATEN_BYTES<SIZE>.row[0][0] + stepWords);
    eraseUncovered<SIZE + 1>(oldCorner, stepWords);
    fillSquare<SIZE + 1>(corner, colourWord);
    return columns;
}

// The last column of the field from which a square of the loop's size lies
// within the page's columns, with a whole word to read at the left of each
// row. A square of a bug on the field never reaches past the page's left or
// top edge, so that one from this column or left of it can reach past the
// page only below it.
template <int SIZE>
constexpr unsigned LAST_UNCLIPPED_COLUMN = SCREEN_WIDTH - FIELD_LEFT - (SIZE + 1 > 8 ? SIZE + 1 : 8);

// The rows of a square that lie on the page, for one whose columns all do.
template <int SIZE>
static inline int rowsOnPage(std::uint32_t offset)
{
    const int rows = SCREEN_HEIGHT - FIELD_TOP - static_cast<int>(offset / SCREEN_WIDTH);
    return rows < SIZE + 1 ? rows : SIZE + 1;
}

// Erases, eats and draws the squares of a bug of the loop's size as
// moveNearEdge does, where they may reach past the bottom of the page but
// lie within its columns, as most that need clipping do: the rows past the
// page are left out of each square and the rest go as they do on the page.
// Gives the food as moveSquareIn counts it.
template <int SIZE>
[[gnu::noinline]] static std::uint64_t moveClippedBelow(std::uint8_t* field, std::uint32_t oldOffset,
                                                        std::uint32_t offset, std::uint64_t colourWord)
{
    constexpr int SIDE = SIZE + 1;
    constexpr std::uint64_t eaten = EATEN_BYTES<SIZE>.row[WRAPPED][0]; // every column but the last
    std::uint8_t* row = field + oldOffset;
    for (int line = rowsOnPage<SIZE>(oldOffset); line > 0; --line, row += SCREEN_WIDTH)
        fillSquareRow<SIDE>(row, 0);
    // counted after the erase, which clears any food the squares share
    const int rows = rowsOnPage<SIZE>(offset);
    std::uint64_t columns = 0;
    row = field + offset;
    for (int line = 0; line < rows && line < SIZE; ++line, row += SCREEN_WIDTH)
        columns += (loadWord(row) + EVERY_BYTE) & eaten;
    row = field + offset;
    for (int line = rows; line > 0; --line, row += SCREEN_WIDTH)
        fillSquareRow<SIDE>(row, colourWord);
    return columns;
}

// As moveSquareIn for a bug that took a step with the given heading or
// wrapped, in a colour index; returns the bacteria eaten.
template <int SIZE>
static int moveSquareOf(std::uint8_t* oldCorner, std::uint8_t* corner, int step, std::uint8_t colour)
{
    return byteSum(moveSquareIn<SIZE>(oldCorner, corner, EATEN_BYTES<SIZE>.row[step], EVERY_BYTE * colour) >> 4);
}

// moveSquareOf for a tallied count, which adds what the squares replace.
template <int SIZE>
[[gnu::always_inline]] static inline int moveSquareTalliedOf(std::uint8_t* oldCorner, std::uint8_t* corner, int step,
                                                             std::uint8_t colour, std::int32_t& food)
{
    const std::uint64_t columns = tallySquares<SIZE>(oldCorner, corner, step, colour, food);
    fillSquare<SIZE + 1>(oldCorner, 0);
    fillSquare<SIZE + 1>(corner, EVERY_BYTE * colour);
    return byteSum(columns >> 4);
}

static int moveSquare(int size, std::uint8_t* oldCorner, std::uint8_t* corner, int step, std::uint8_t colour)
{
    switch (size) {
    case 1:
        return moveSquareOf<1>(oldCorner, corner, step, colour);
    case 2:
        return moveSquareOf<2>(oldCorner, corner, step, colour);
    case 3:
        return moveSquareOf<3>(oldCorner, corner, step, colour);
    case 4:
        return moveSquareOf<4>(oldCorner, corner, step, colour);
    case 5:
        return moveSquareOf<5>(oldCorner, corner, step, colour);
    case 6:
        return moveSquareOf<6>(oldCorner, corner, step, colour);
    case 7:
        return moveSquareOf<7>(oldCorner, corner, step, colour);
    default:
        return moveSquareOf<8>(oldCorner, corner, step, colour);
    }
}

static int moveSquareTallied(int size, std::uint8_t* oldCorner, std::uint8_t* corner, int step, std::uint8_t colour,
                             std::int32_t& food)
{
    switch (size) {
    case 1: return moveSquareTalliedOf<1>(oldCorner, corner, step, colour, food);
    case 2: return moveSquareTalliedOf<2>(oldCorner, corner, step, colour, food);
    case 3: return moveSquareTalliedOf<3>(oldCorner, corner, step, colour, food);
    case 4: return moveSquareTalliedOf<4>(oldCorner, corner, step, colour, food);
    case 5: return moveSquareTalliedOf<5>(oldCorner, corner, step, colour, food);
    case 6: return moveSquareTalliedOf<6>(oldCorner, corner, step, colour, food);
    case 7: return moveSquareTalliedOf<7>(oldCorner, corner, step, colour, food);
    default: return moveSquareTalliedOf<8>(oldCorner, corner, step, colour, food);
    }
}

// Both steps of each heading in one table, so that a loop holds one address
// for the two rather than two.
struct HeadingSteps {
    struct {
        int dx, dy;
    } of[6];
};

constexpr HeadingSteps headingSteps()
{
    HeadingSteps steps{};
    for (int heading = 0; heading < 6; ++heading)
        steps.of[heading] = {DX[heading], DY[heading]};
    return steps;
}

constexpr HeadingSteps HEADING_STEPS = headingSteps();

// Turns a bug by `turn` and steps it one move, wrapping at the edges of the
// field, and stores its new heading and place; returns the heading it stepped
// along, or WRAPPED when the step wrapped and the new square lies far from the
// old.
[[gnu::always_inline]] static inline int turnAndStep(BugStore& store, int slot, int turn, int& x, int& y)
{
    // headings stay in 0..5, so the sum wraps with one subtraction
    int heading = store.heading[slot] + turn;
    if (heading >= 6)
        heading -= 6;
    x = store.x[slot] + HEADING_STEPS.of[heading].dx;
    y = store.y[slot] + HEADING_STEPS.of[heading].dy;
    int step = heading;
    if (static_cast<unsigned>(x) > unsigned{WORLD_WIDTH} || static_cast<unsigned>(y) > unsigned{WORLD_HEIGHT}) {
        x = wrap(x, WORLD_WIDTH);
        y = wrap(y, WORLD_HEIGHT);
        step = WRAPPED;
    }
    store.heading[slot] = static_cast<std::int16_t>(heading);
    store.x[slot] = static_cast<std::int16_t>(x);
    store.y[slot] = static_cast<std::int16_t>(y);
    return step;
}

// Erases, eats and draws a bug's squares where one of them may reach past an
// edge of the page; out of line, so that the loop of one size keeps its values
// in registers.
[[gnu::noinline]] static int moveNearEdge(Pass& pass, int oldX, int oldY, int x, int y, int size, int colour)
{
    paintSquare(pass, oldX, oldY, size, 0);
    int eaten = countColour(pass.surface, x, y, size, BACTERIUM_COLOUR);
    paintSquare(pass, x, y, size, colour);
    return eaten;
}

// The same for a tallied count, which is given what the squares replace; a
// function of its own, so that the plain one stays as small as it was.
[[gnu::noinline]] static int moveNearEdgeTallied(Pass& pass, int oldX, int oldY, int x, int y, int size, int colour,
                                                 std::int32_t& food)
{
    food -= foodUnderSquare(pass.surface, oldX, oldY, size);
    paintSquare(pass, oldX, oldY, size, 0);
    int eaten = countColour(pass.surface, x, y, size, BACTERIUM_COLOUR);
    food -= foodUnderSquare(pass.surface, x, y, size);
    paintSquare(pass, x, y, size, colour);
    food += foodUnderSquare(pass.surface, x, y, size);
    return eaten;
}

// Turns, steps and redraws one bug; returns the bacteria it ate.
static int moveBug(Pass& pass, int slot)
{
    BugStore& store = pass.store;
    // asked first: the colour reads the energy and age, which the move leaves alone
    int colour = bugColourIn(store, slot, pass.colourMode, pass.colourStep);
    int oldX = store.x[slot];
    int oldY = store.y[slot];
    int size = store.size[slot];
    int x;
    int y;
    // how the new square lies from the old
    const int step = turnAndStep(store, slot, chooseTurn(store.genes[slot], pass.random), x, y);

    // the erase destroys food under the old square without eating it; bacteria
    // live only as pixels, so eating reads the page back; the last row and
    // column of the square are painted over but not eaten
    int oldLeft = oldX + pass.originX;
    int oldTop = oldY + pass.originY;
    int left = x + pass.originX;
    int top = y + pass.originY;
    int side = size + 1;
    if (size >= 1 && size <= NARROW_SIZE && clearOfEdges(oldLeft, oldTop, side) && clearOfEdges(left, top, side)) {
        pass.colour = drawableColour(colour);
        if (pass.food != nullptr)
            return moveSquareTallied(size, &pass.page[oldTop][oldLeft], &pass.page[top][left], step,
                                     static_cast<std::uint8_t>(pass.colour), *pass.food);
        return moveSquare(size, &pass.page[oldTop][oldLeft], &pass.page[top][left], step,
                          static_cast<std::uint8_t>(pass.colour));
    }
    if (pass.food != nullptr)
        return moveNearEdgeTallied(pass, oldX, oldY, x, y, size, colour, *pass.food);
    return moveNearEdge(pass, oldX, oldY, x, y, size, colour);
}

// Ages a bug by a turn and feeds it; `energyBefore` is its energy before the
// move, which the move leaves alone.
[[gnu::always_inline]] static inline void liveOneTurnFrom(BugStore& store, int slot, std::int16_t energyBefore,
                                                         int eaten, std::int16_t bactenergy, std::int16_t maxenergy)
{
    store.age[slot] = static_cast<std::int32_t>(static_cast<std::uint32_t>(store.age[slot]) + 1u);
    // a big bug on a full field can gain more than 32 bits of energy
    std::int64_t energy = std::int64_t{energyBefore} - 1 + std::int64_t{eaten} * bactenergy;
    if (energy >= maxenergy)
        energy = maxenergy;
    store.energy[slot] = static_cast<std::int16_t>(energy);
}

static void liveOneTurn(BugStore& store, int slot, int eaten, std::int16_t bactenergy, std::int16_t maxenergy)
{
    liveOneTurnFrom(store, slot, store.energy[slot], eaten, bactenergy, maxenergy);
}

// The colour of a bug for the pass's colour mode, as bugColourIn gives it.
[[gnu::always_inline]] static inline int colourFor(const BugStore& store, int slot, std::int16_t energy, int colourMode,
                                                   StepDivisor divisor)
{
    if (colourMode == 0) [[likely]] {
        // a bug's energy is rarely below 0, where the quotient's sign needs
        // care; from 0 up, the colour only stops at the highest
        if (energy >= 0) {
            const auto quotient = static_cast<int>((static_cast<std::uint64_t>(energy) * divisor.reciprocal) >> 32);
            return quotient + 1 < COLOUR_COUNT - 1 ? quotient + 1 : COLOUR_COUNT - 1;
        }
        return drawableColour(static_cast<std::int16_t>(dividedBy(energy, divisor) + 1));
    }
    return drawableColour(ageColour(store.age[slot]));
}

// How far on the page a step moves a square's corner, for each heading.
struct StepOffsets {
    int offset[6];
};

constexpr StepOffsets stepOffsets()
{
    StepOffsets steps{};
    for (int heading = 0; heading < 6; ++heading)
        steps.offset[heading] = DY[heading] * SCREEN_WIDTH + DX[heading];
    return steps;
}

constexpr StepOffsets STEP_OFFSETS = stepOffsets();

// The size of every live bug when all have the same, else 0. Unless sizes
// mutate, which few runs ask for, every bug keeps the size it was seeded with.
static int commonSize(const BugStore& store, int count)
{
    const std::int16_t first = store.size[1];
#if defined(__SSE2__)
    // eight sizes a compare; the last few in the eight that end at the last
    // bug, or, when there are fewer than eight, those from slot 1 with the
    // slots past the last left out
    const __m128i wanted = _mm_set1_epi16(first);
    const auto sameFrom = [&store, wanted](int slot) {
        return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&store.size[slot])), wanted);
    };
    if (count < 8) {
        const int live = (1 << (2 * count)) - 1;
        return (_mm_movemask_epi8(sameFrom(1)) & live) == live ? first : 0;
    }
    __m128i same = sameFrom(count - 7);
    for (int slot = 1; slot + 7 <= count; slot += 8)
        same = _mm_and_si128(same, sameFrom(slot));
    return _mm_movemask_epi8(same) == 0xFFFF ? first : 0;
#else
    // the bits in which any size differs from the first, gathered with no
    // branch, so that the compiler compares many sizes at a time
    unsigned differ = 0;
    for (int slot = 2; slot <= count; ++slot)
        differ |= static_cast<std::uint16_t>(store.size[slot] ^ first);
    return differ == 0 ? first : 0;
#endif
}

// Everything the loop of one size reads that no move changes, copied out of
// the pass: a pixel store may alias anything in memory, so a value read
// through the pass would be read again after every store to the page.
struct SizeLoop {
    BugStore& store;
    int colourMode;
    StepDivisor divisor;
    std::uint8_t* page;
#if defined(__SSE2__)
    __m128 colourStep; // the divisor in every lane, as a float
#endif
};

// The loops of one size take the field to lie where a run puts it, so that
// the limits of a square that needs no clipping are constants. For the
// smallest sizes every square that a step can put a bug in then lies on the
// page, with a whole word to read at the left of each row: a step lands on
// the field or wraps onto its edge.
constexpr int LARGEST_ON_PAGE = 3;
static_assert(FIELD_LEFT >= 0 && FIELD_TOP >= 0 && FIELD_LEFT + WORLD_WIDTH + 8 <= SCREEN_WIDTH
                  && FIELD_LEFT + WORLD_WIDTH + LARGEST_ON_PAGE + 1 <= SCREEN_WIDTH
                  && FIELD_TOP + WORLD_HEIGHT + LARGEST_ON_PAGE + 1 <= SCREEN_HEIGHT,
              "every square of the smallest sizes on the field lies on the page");

constexpr int FIELD_OFFSET = FIELD_TOP * SCREEN_WIDTH + FIELD_LEFT;

// Whether a bug of the loop's size, which was at oldX, oldY and took the given
// step, has both squares on the page with no clipping. For the smallest sizes
// that is so when the old square lies on the page; one that starts left of or
// above the field, where no step puts it, takes the clipping path too. For the
// others the old square must lie two pixels or more inside the edges of the
// page, with a whole word to read at the left of each row, and the step must
// not have wrapped; almost every bug passes either way.
template <int SIZE>
static inline bool clearOfEdgesAt(int oldX, int oldY, int step)
{
    constexpr int SIDE = SIZE + 1;
    if constexpr (SIZE <= LARGEST_ON_PAGE)
        return static_cast<unsigned>(oldX) <= unsigned{SCREEN_WIDTH - SIDE - FIELD_LEFT}
            && static_cast<unsigned>(oldY) <= unsigned{SCREEN_HEIGHT - SIDE - FIELD_TOP};
    constexpr int WIDEST = SIDE > 8 ? SIDE : 8;
    return step != WRAPPED && static_cast<unsigned>(oldX + FIELD_LEFT - 2) <= unsigned{SCREEN_WIDTH - WIDEST - 4}
        && static_cast<unsigned>(oldY + FIELD_TOP - 2) <= unsigned{SCREEN_HEIGHT - SIDE - 4};
}

// Moves one bug of the loop's size by the turn chosen for it; returns its
// colour, which is the drawing colour once it is drawn. It and the helpers it
// calls are inlined by force: with a tallied copy of each loop the file
// outgrew the compiler's budget for inlining, which then called them out of
// line in the loops' tails, and the default world's turn took 11 % more.
template <int SIZE, bool TALLIED>
[[gnu::always_inline]] static inline int moveOneOfSize(Pass& pass, const SizeLoop& loop, int slot, int turn,
                                                       std::int16_t bactenergy, std::int16_t maxenergy,
                                                       std::int32_t& food)
{
    BugStore& store = loop.store;
    // read before the squares are drawn, which the compiler cannot tell from the store
    const std::int16_t energy = store.energy[slot];
    const int colour = colourFor(store, slot, energy, loop.colourMode, loop.divisor);
    const int oldX = store.x[slot];
    const int oldY = store.y[slot];
    int x;
    int y;
    const int step = turnAndStep(store, slot, turn, x, y);
    int eaten;
    if (clearOfEdgesAt<SIZE>(oldX, oldY, step)) {
        std::uint8_t* oldCorner = loop.page + (oldY * SCREEN_WIDTH + oldX + FIELD_OFFSET);
        // a step that wrapped has a new square far from the old
        std::uint8_t* corner = SIZE <= LARGEST_ON_PAGE ? loop.page + (y * SCREEN_WIDTH + x + FIELD_OFFSET)
                                                       : oldCorner + STEP_OFFSETS.offset[step];
        if constexpr (!TALLIED)
            eaten = moveSquareOf<SIZE>(oldCorner, corner, step, static_cast<std::uint8_t>(colour));
        else
            eaten = moveSquareTalliedOf<SIZE>(oldCorner, corner, step, static_cast<std::uint8_t>(colour), food);
    } else {
        if constexpr (TALLIED)
            eaten = moveNearEdgeTallied(pass, oldX, oldY, x, y, SIZE, colour, food);
        else
            eaten = moveNearEdge(pass, oldX, oldY, x, y, SIZE, colour);
    }
    liveOneTurnFrom(store, slot, energy, eaten, bactenergy, maxenergy);
    return colour;
}

#if defined(__SSE2__)
// Moves the eight bugs at and after `slot`, which lie on the field, by the
// turns in the bytes of `turnBytes`; returns the last one's colour, which is
// the drawing colour once it is drawn. Only the squares go bug by bug. A
// tallied count adds what the squares replace to `tally`.
template <int SIZE, bool TALLIED>
static inline int moveEightOfSize(Pass& pass, const SizeLoop& loop, int slot, std::uint64_t turnBytes,
                                  std::int16_t bactenergy, std::int16_t maxenergy, std::int32_t& tally)
{
    BugStore& store = loop.store;
    constexpr int SIDE = SIZE + 1;
    constexpr int WIDEST = SIDE > 8 ? SIDE : 8;
    // the last columns and rows of the field from which a square of the bigger
    // sizes needs no clipping, as clearOfEdgesAt has them for a bug on the field
    constexpr int LAST_X = SCREEN_WIDTH - WIDEST - 2 - FIELD_LEFT;
    constexpr int LAST_Y = SCREEN_HEIGHT - SIDE - 2 - FIELD_TOP;
    static_assert(FIELD_LEFT >= 2 && FIELD_TOP >= 2, "a step from the field keeps a square of any size on the page");
    // read before the squares are drawn, which the compiler cannot tell from the store
    const __m128i energies = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&store.energy[slot]));
    std::uint64_t colours[8];
    if (loop.colourMode == 0) {
        energyColourWords(energies, loop.colourStep, colours);
    } else {
        for (int bug = 0; bug < 8; ++bug)
            colours[bug] = EVERY_BYTE * static_cast<std::uint8_t>(drawableColour(ageColour(store.age[slot + bug])));
    }
    EightPlaces places;
    const unsigned clipped = stepEight(store, slot, turnBytes, places, LAST_X, LAST_Y);
    std::uint8_t* field = loop.page + FIELD_OFFSET;
    const std::uint64_t* foodWords = &EATEN_BYTES<SIZE>.row[0][0];
    static_assert(sizeof EATEN_BYTES<SIZE>.row[0] == 8 * sizeof(std::uint64_t), "eight words a step");
    FoodWord food[8]; // as moveSquareIn counts it
    std::int32_t tallied = 0;
    // unrolled, so that each bug's places are read at constant offsets
#pragma GCC unroll 8
    for (int bug = 0; bug < 8; ++bug) {
        if (SIZE > LARGEST_ON_PAGE && !TALLIED && (clipped >> bug & 1) != 0
            && places.oldCorner[bug] % SCREEN_WIDTH <= LAST_UNCLIPPED_COLUMN<SIZE>
            && places.corner[bug] % SCREEN_WIDTH <= LAST_UNCLIPPED_COLUMN<SIZE>) {
            food[bug] = moveClippedBelow<SIZE>(field, places.oldCorner[bug], places.corner[bug], colours[bug]);
        } else if (SIZE > LARGEST_ON_PAGE && (clipped >> bug & 1) != 0) {
            const int oldX = static_cast<int>(places.oldCorner[bug] % SCREEN_WIDTH);
            const int oldY = static_cast<int>(places.oldCorner[bug] / SCREEN_WIDTH);
            const int colour = static_cast<int>(colours[bug] & 0xFF);
            const int x = store.x[slot + bug];
            const int y = store.y[slot + bug];
            int eaten;
            if constexpr (TALLIED)
                eaten = moveNearEdgeTallied(pass, oldX, oldY, x, y, SIZE, colour, tallied);
            else
                eaten = moveNearEdge(pass, oldX, oldY, x, y, SIZE, colour);
            // at most 64, so that 2 in each byte stays below 256
            food[bug] = EVERY_BYTE * static_cast<std::uint64_t>(2 * eaten);
        } else if constexpr (TALLIED) {
            // the tally reads both squares whole before either is drawn
            std::uint8_t* oldCorner = field + places.oldCorner[bug];
            std::uint8_t* corner = field + places.corner[bug];
            food[bug] = tallySquares<SIZE>(oldCorner, corner, places.stepWords[bug] / 8,
                                           static_cast<std::uint8_t>(colours[bug] & 0xFF), tallied);
            if constexpr (SIZE > LARGEST_ON_PAGE)
                eraseUncovered<SIZE + 1>(oldCorner, places.stepWords[bug]);
            else
                fillSquare<SIZE + 1>(oldCorner, 0);
            fillSquare<SIZE + 1>(corner, colours[bug]);
        } else if constexpr (FOOD_STORED_FIRST) {
            // the food is stored before either square is drawn, so that the
            // page's words need not be kept past the stores; the colour is
            // a scalar word, which V8 stores at constant offsets from one
            // address, where a vector's lane takes an address of its own
            std::uint8_t* oldCorner = field + places.oldCorner[bug];
            std::uint8_t* corner = field + places.corner[bug];
            food[bug] = foodInRows<SIZE>(corner, foodWords + places.stepWords[bug]);
            if constexpr (SIZE > LARGEST_ON_PAGE)
                eraseUncovered<SIZE + 1>(oldCorner, places.stepWords[bug]);
            else
                fillSquare<SIZE + 1>(oldCorner, 0);
            fillSquare<SIZE + 1>(corner, EVERY_BYTE * static_cast<std::uint8_t>(colours[bug]));
        } else if constexpr (SIZE > LARGEST_ON_PAGE) {
            // squares big enough that erasing less of the old one pays
            food[bug] = moveSquareBy<SIZE>(field + places.oldCorner[bug], field + places.corner[bug],
                                           places.stepWords[bug], colours[bug]);
        } else {
            food[bug] = moveSquareIn<SIZE>(field + places.oldCorner[bug], field + places.corner[bug],
                                           foodWords + places.stepWords[bug], colours[bug]);
        }
    }
    feedEight(store, slot, energies, mealsOf(food), bactenergy, maxenergy);
    if constexpr (TALLIED)
        tally += tallied;
    return static_cast<int>(colours[7] & 0xFF);
}
#endif

// What a pass needs of the world, and what it hands back.
static Pass passOf(World& world)
{
    DisplaySurface& screen = world.surface;
    return Pass{screen,         world.bugs,     world.colourMode,  world.working.colourStep,
                screen.pixels[screen.drawPage], screen.originX, screen.originY, world.randomState,
                screen.drawColour, nullptr};
}

static void endPass(World& world, const Pass& pass)
{
    world.randomState = pass.random;
    world.surface.drawColour = pass.colour;
}

// The move pass when every bug has one size and moves, with the field where a
// run puts it: one loop for that size, in which nothing is asked per bug that
// the pass already knows. Turns are chosen eight bugs at a time. Each size's
// loop is a function of its own, entered straight from moveAndFeed with no
// frame of its caller's to set up first: a pass of the default settings moves
// a handful of bugs, and that second frame cost its turn a few percent.
template <int SIZE, bool WITH_AVX2, bool TALLIED>
[[gnu::always_inline]] static inline void moveEveryBugOfSizeIn(World& world, std::int32_t* tally)
{
    Pass pass = passOf(world);
    const std::int16_t bactenergy = world.working.bactenergy;
    const std::int16_t maxenergy = world.working.maxenergy;
    const int count = world.population;
    const SizeLoop loop{
        pass.store,
        pass.colourMode,
        divisorOf(pass.colourStep > 0 ? pass.colourStep : 1),
        &pass.page[0][0],
#if defined(__SSE2__)
        _mm_set1_ps(static_cast<float>(pass.colourStep > 0 ? pass.colourStep : 1)),
#endif
    };
    std::uint32_t random = pass.random;
    int colour = pass.colour;
    std::int32_t food = 0;
    int slot = 1;
    // the next block's turns are chosen before this block moves, so that the
    // moves need not wait for the choice's division
    EightTurns next{};
    const auto chooseEight = [](const std::int16_t(*genes)[GENE_COUNT], std::uint32_t& state) {
        if constexpr (WITH_AVX2)
            return chooseEightTurnsWithAvx2(genes, state);
        else
            return chooseEightTurns(genes, state);
    };
    if (count >= 8)
        next = chooseEight(&loop.store.genes[1], random);
    for (; slot + 7 <= count; slot += 8) {
        const EightTurns turns = next;
        if (slot + 15 <= count)
            next = chooseEight(&loop.store.genes[slot + 8], random);
#if defined(__SSE2__)
        if (eightOnTheField(loop.store, slot)) [[likely]] {
            colour = moveEightOfSize<SIZE, TALLIED>(pass, loop, slot, turns.bytes, bactenergy, maxenergy, food);
            continue;
        }
#else
        // unrolled, so that each bug's turn is a byte taken with a constant shift
#pragma GCC unroll 8
#endif
        for (int bug = 0; bug < 8; ++bug)
            colour = moveOneOfSize<SIZE, TALLIED>(pass, loop, slot + bug, turns.of(bug), bactenergy, maxenergy, food);
    }
    for (; slot <= count; ++slot)
        colour = moveOneOfSize<SIZE, TALLIED>(pass, loop, slot, chooseTurn(loop.store.genes[slot], random),
                                              bactenergy, maxenergy, food);
    // each bug's squares end in its own colour
    pass.colour = colour;
    pass.random = random;
    if constexpr (TALLIED)
        *tally += food;
    endPass(world, pass);
}

template <int SIZE, bool TALLIED>
[[gnu::noinline]] static void moveEveryBugOfSize(World& world, std::int32_t* tally)
{
    moveEveryBugOfSizeIn<SIZE, false, TALLIED>(world, tally);
}

// The same loop in AVX2's encoding, where three operands spare the turn
// choice's register copies; its results are the same bytes. Flattened, since
// the tallied loops' copies of the choice crowd the compiler's inlining out
// of this one, which then jumped to the SSE2 encoding.
#if GENOTA_HAS_AVX2_PATH
[[gnu::flatten]] GENOTA_TARGET_AVX2 EightTurns chooseEightTurnsWithAvx2(const std::int16_t (*genes)[GENE_COUNT],
                                                                        std::uint32_t& state)
{
    return chooseEightTurns(genes, state);
}

template <int SIZE, bool TALLIED>
[[gnu::noinline]] GENOTA_TARGET_AVX2 static void moveEveryBugOfSizeWithAvx2(World& world, std::int32_t* tally)
{
    moveEveryBugOfSizeIn<SIZE, true, TALLIED>(world, tally);
}
#else
EightTurns chooseEightTurnsWithAvx2(const std::int16_t (*genes)[GENE_COUNT], std::uint32_t& state)
{
    return chooseEightTurns(genes, state);
}

template <int SIZE, bool TALLIED>
static void moveEveryBugOfSizeWithAvx2(World& world, std::int32_t* tally)
{
    moveEveryBugOfSize<SIZE, TALLIED>(world, tally);
}
#endif

// A tallied count is a loop of its own, so that an untallied pass keeps its
// instructions.
template <int SIZE>
static void moveEveryBugOfSizeOn(World& world, bool withAvx2, std::int32_t* food)
{
    if (food != nullptr) {
        if (withAvx2)
            return moveEveryBugOfSizeWithAvx2<SIZE, true>(world, food);
        return moveEveryBugOfSize<SIZE, true>(world, food);
    }
    if (withAvx2)
        return moveEveryBugOfSizeWithAvx2<SIZE, false>(world, nullptr);
    moveEveryBugOfSize<SIZE, false>(world, nullptr);
}

// The move pass for any world: bugs of mixed sizes, sizes that move only on
// some turns, a field put elsewhere by a loaded state.
[[gnu::noinline]] static void moveEveryBugOneByOne(World& world, std::int32_t* food)
{
    Pass pass = passOf(world);
    pass.food = food;
    const WorkingValues& working = world.working;
    const bool sizeChanges = working.changesize == 1;
    const bool redraws = working.redraw != 1;
    const std::int16_t bactenergy = working.bactenergy;
    const std::int16_t maxenergy = working.maxenergy;
    const std::int32_t turn = world.generation;
    const int count = world.population;
    for (int slot = 1; slot <= count; ++slot) {
        int eaten = 0;
        if (movesThisTurn(sizeChanges, turn, pass.store.size[slot]))
            eaten = moveBug(pass, slot);
        else if (redraws)
            redrawInPlace(pass, slot);
        liveOneTurn(pass.store, slot, eaten, bactenergy, maxenergy);
    }
    endPass(world, pass);
}

void moveAndFeed(World& world, std::int32_t* food)
{
    moveAndFeedWith(world, hostHasAvx2(), food);
}

void moveAndFeedWith(World& world, bool withAvx2, std::int32_t* food)
{
    const int count = world.population;
    const int size = count >= 1 ? commonSize(world.bugs, count) : 0;
    const bool colourDivides = world.colourMode != 0 || world.working.colourStep > 0;
    const bool fieldInPlace = world.surface.originX == FIELD_LEFT && world.surface.originY == FIELD_TOP;
    if (size >= 1 && colourDivides && fieldInPlace
        && movesThisTurn(world.working.changesize == 1, world.generation, size)) {
        switch (size) {
        case 1: return moveEveryBugOfSizeOn<1>(world, withAvx2, food);
        case 2: return moveEveryBugOfSizeOn<2>(world, withAvx2, food);
        case 3: return moveEveryBugOfSizeOn<3>(world, withAvx2, food);
        case 4: return moveEveryBugOfSizeOn<4>(world, withAvx2, food);
        case 5: return moveEveryBugOfSizeOn<5>(world, withAvx2, food);
        case 6: return moveEveryBugOfSizeOn<6>(world, withAvx2, food);
        case 7: return moveEveryBugOfSizeOn<7>(world, withAvx2, food);
        case 8: return moveEveryBugOfSizeOn<8>(world, withAvx2, food);
        default: break; // bigger bugs are rare enough to go one by one
        }
    }
    moveEveryBugOneByOne(world, food);
}
