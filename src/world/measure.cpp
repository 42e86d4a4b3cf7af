#include "world/measure.h"

#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "world/host_vectors.h"
#include "world/world.h"

#if GENOTA_HAS_AVX2_PATH
#include <immintrin.h>
#endif

// A row asks for the whole page, 224,000 pixels, and a lab run writes a row
// every turn by default: the count costs far more than a small world's turn,
// so it goes as wide as the host allows. Each path tallies matches in 8-bit
// lanes for at most 255 steps and then adds the lanes up.
constexpr int LANE_STEPS = 255;

constexpr std::size_t PAGE_BYTES = std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT;

static std::int32_t countTail(const std::uint8_t* bytes, std::size_t from, std::size_t to)
{
    std::int32_t count = 0;
    for (std::size_t i = from; i < to; ++i)
        count += bytes[i] == BACTERIUM_COLOUR ? 1 : 0;
    return count;
}

static std::int32_t countInWords(const std::uint8_t* bytes)
{
    std::int32_t count = 0;
    std::size_t i = 0;
    while (i + 8 <= PAGE_BYTES) {
        std::uint64_t lanes = 0;
        for (int step = 0; step < LANE_STEPS && i + 8 <= PAGE_BYTES; ++step, i += 8)
            lanes += matchingBytes(loadWord(bytes + i), BACTERIUM_COLOUR);
        // no lane passes 255, so the sum of the eight is taken in 16-bit pairs
        lanes = (lanes & 0x00FF00FF00FF00FFull) + (lanes >> 8 & 0x00FF00FF00FF00FFull);
        count += static_cast<std::int32_t>((lanes * 0x0001000100010001ull) >> 48);
    }
    return count + countTail(bytes, i, PAGE_BYTES);
}

#if defined(__SSE2__)
// Four vectors a step, each with lanes of its own, so that the four compares
// need not wait for each other.
static std::int32_t countInSse2(const std::uint8_t* bytes)
{
    const __m128i food = _mm_set1_epi8(static_cast<char>(BACTERIUM_COLOUR));
    const __m128i zero = _mm_setzero_si128();
    constexpr std::size_t STEP = 4 * sizeof(__m128i);
    const auto matches = [bytes, food](std::size_t at) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), food);
    };
    __m128i total = zero;
    std::size_t i = 0;
    const std::size_t steps = PAGE_BYTES / STEP * STEP;
    while (i < steps) {
        const std::size_t end = steps - i > LANE_STEPS * STEP ? i + LANE_STEPS * STEP : steps;
        __m128i a = zero, b = zero, c = zero, d = zero;
        for (; i < end; i += STEP) {
            a = _mm_sub_epi8(a, matches(i));
            b = _mm_sub_epi8(b, matches(i + 16));
            c = _mm_sub_epi8(c, matches(i + 32));
            d = _mm_sub_epi8(d, matches(i + 48));
        }
        total = _mm_add_epi64(total, _mm_add_epi64(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero)));
        total = _mm_add_epi64(total, _mm_add_epi64(_mm_sad_epu8(c, zero), _mm_sad_epu8(d, zero)));
    }
    const auto sum = _mm_cvtsi128_si32(total) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(total, total));
    return static_cast<std::int32_t>(sum) + countTail(bytes, i, PAGE_BYTES);
}
#endif

#if GENOTA_HAS_AVX2_PATH
#define GENOTA_AVX2_MATCHES(at) \
    _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + (at))), food)

GENOTA_TARGET_AVX2 static std::int32_t countInAvx2(const std::uint8_t* bytes)
{
    const __m256i food = _mm256_set1_epi8(static_cast<char>(BACTERIUM_COLOUR));
    const __m256i zero = _mm256_setzero_si256();
    constexpr std::size_t STEP = 4 * sizeof(__m256i);
    __m256i total = zero;
    std::size_t i = 0;
    const std::size_t steps = PAGE_BYTES / STEP * STEP;
    while (i < steps) {
        const std::size_t end = steps - i > LANE_STEPS * STEP ? i + LANE_STEPS * STEP : steps;
        __m256i a = zero, b = zero, c = zero, d = zero;
        for (; i < end; i += STEP) {
            a = _mm256_sub_epi8(a, GENOTA_AVX2_MATCHES(i));
            b = _mm256_sub_epi8(b, GENOTA_AVX2_MATCHES(i + 32));
            c = _mm256_sub_epi8(c, GENOTA_AVX2_MATCHES(i + 64));
            d = _mm256_sub_epi8(d, GENOTA_AVX2_MATCHES(i + 96));
        }
        total = _mm256_add_epi64(total, _mm256_add_epi64(_mm256_sad_epu8(a, zero), _mm256_sad_epu8(b, zero)));
        total = _mm256_add_epi64(total, _mm256_add_epi64(_mm256_sad_epu8(c, zero), _mm256_sad_epu8(d, zero)));
    }
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
    const auto sum = _mm_cvtsi128_si32(half) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(half, half));
    return static_cast<std::int32_t>(sum) + countTail(bytes, i, PAGE_BYTES);
}
#undef GENOTA_AVX2_MATCHES

#define GENOTA_AVX512_MATCHES(at) _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(bytes + (at)), food)

// A compare sets a mask bit for each food pixel and a masked add counts it,
// two instructions for sixty-four pixels where AVX2 takes four for as many.
GENOTA_TARGET_AVX512BW static std::int32_t countInAvx512(const std::uint8_t* bytes)
{
    const __m512i food = _mm512_set1_epi8(static_cast<char>(BACTERIUM_COLOUR));
    const __m512i one = _mm512_set1_epi8(1);
    const __m512i zero = _mm512_setzero_si512();
    constexpr std::size_t STEP = 4 * sizeof(__m512i);
    __m512i total = zero;
    std::size_t i = 0;
    const std::size_t steps = PAGE_BYTES / STEP * STEP;
    while (i < steps) {
        const std::size_t end = steps - i > LANE_STEPS * STEP ? i + LANE_STEPS * STEP : steps;
        __m512i a = zero, b = zero, c = zero, d = zero;
        for (; i < end; i += STEP) {
            a = _mm512_mask_add_epi8(a, GENOTA_AVX512_MATCHES(i), a, one);
            b = _mm512_mask_add_epi8(b, GENOTA_AVX512_MATCHES(i + 64), b, one);
            c = _mm512_mask_add_epi8(c, GENOTA_AVX512_MATCHES(i + 128), c, one);
            d = _mm512_mask_add_epi8(d, GENOTA_AVX512_MATCHES(i + 192), d, one);
        }
        total = _mm512_add_epi64(total, _mm512_add_epi64(_mm512_sad_epu8(a, zero), _mm512_sad_epu8(b, zero)));
        total = _mm512_add_epi64(total, _mm512_add_epi64(_mm512_sad_epu8(c, zero), _mm512_sad_epu8(d, zero)));
    }
    // summed from memory: the library's reduction leaves a lane undefined, which -Werror rejects
    std::int64_t lanes[8];
    _mm512_storeu_si512(lanes, total);
    std::int64_t sum = 0;
    for (const std::int64_t lane : lanes)
        sum += lane;
    return static_cast<std::int32_t>(sum) + countTail(bytes, i, PAGE_BYTES);
}
#undef GENOTA_AVX512_MATCHES
#endif

bool countsIn(CountWidth width)
{
    switch (width) {
    case CountWidth::words: return true;
#if defined(__SSE2__)
    case CountWidth::sse2: return true;
#endif
    case CountWidth::avx2: return hostHasAvx2();
    case CountWidth::avx512: return hostHasAvx512bw();
    default: return false;
    }
}

std::int32_t countBacteriaIn(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH], CountWidth width)
{
    const std::uint8_t* bytes = &page[0][0];
    switch (width) {
#if GENOTA_HAS_AVX2_PATH
    case CountWidth::avx512: return countInAvx512(bytes);
    case CountWidth::avx2: return countInAvx2(bytes);
#endif
#if defined(__SSE2__)
    case CountWidth::sse2: return countInSse2(bytes);
#endif
    default: return countInWords(bytes);
    }
}

std::int32_t countBacteria(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH])
{
#if defined(__SSE2__)
    if (hostHasAvx512bw())
        return countBacteriaIn(page, CountWidth::avx512);
    return countBacteriaIn(page, hostHasAvx2() ? CountWidth::avx2 : CountWidth::sse2);
#else
    return countBacteriaIn(page, CountWidth::words);
#endif
}

// The genes of a run of bugs lie one after another, six to a bug, so that
// four bugs fill three vectors of eight, each lane always holding the same
// gene: a row of a crowded world summed gene by gene cost a third of its
// turn. No 32-bit sum of a full store of 16-bit values overflows.
static_assert(std::int64_t{BUG_CAPACITY} * 32768 < std::int64_t{1} << 31, "a store's sum of genes fits 32 bits");

static void sumGenesOneByOne(const BugStore& bugs, int first, int last, RunRow& row)
{
    for (int slot = first; slot <= last; ++slot) {
        for (int gene = 0; gene < GENE_COUNT; ++gene)
            row.geneSums[gene] += bugs.genes[slot][gene];
        row.sizeSum += bugs.size[slot];
    }
}

#if defined(__SSE2__)
constexpr int SPAN_BUGS = 4;
constexpr int SPAN_VECTORS = SPAN_BUGS * GENE_COUNT / 8;

// Bugs 1..count less the last count % 4, their sizes too, returning the
// first bug left.
static int sumGenesInVectors(const BugStore& bugs, int count, RunRow& row)
{
    // multiplying by 1 and 0 in turn widens the even lanes, by 0 and 1 the odd
    const __m128i evens = _mm_set1_epi32(1);
    const __m128i odds = _mm_set1_epi32(1 << 16);
    __m128i even[SPAN_VECTORS];
    __m128i odd[SPAN_VECTORS];
    for (int k = 0; k < SPAN_VECTORS; ++k)
        even[k] = odd[k] = _mm_setzero_si128();
    const auto* genes = reinterpret_cast<const __m128i*>(&bugs.genes[1][0]);
    const int spans = count / SPAN_BUGS;
    for (int span = 0; span < spans; ++span, genes += SPAN_VECTORS)
        for (int k = 0; k < SPAN_VECTORS; ++k) {
            const __m128i values = _mm_loadu_si128(genes + k);
            even[k] = _mm_add_epi32(even[k], _mm_madd_epi16(values, evens));
            odd[k] = _mm_add_epi32(odd[k], _mm_madd_epi16(values, odds));
        }
    for (int k = 0; k < SPAN_VECTORS; ++k) {
        std::int32_t lanes[2][4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[0]), even[k]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[1]), odd[k]);
        // lane j of vector k holds 16-bit value 8k + 2j, or the one after it
        for (int j = 0; j < 4; ++j)
            for (int half = 0; half < 2; ++half)
                row.geneSums[(8 * k + 2 * j + half) % GENE_COUNT] += lanes[half][j];
    }
    const auto* sizes = reinterpret_cast<const __m128i*>(&bugs.size[1]);
    __m128i sizeSums = _mm_setzero_si128();
    const int eights = count / 8;
    for (int block = 0; block < eights; ++block)
        sizeSums = _mm_add_epi32(sizeSums, _mm_madd_epi16(_mm_loadu_si128(sizes + block), _mm_set1_epi16(1)));
    std::int32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), sizeSums);
    row.sizeSum += std::int64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
    for (int slot = 8 * eights + 1; slot <= spans * SPAN_BUGS; ++slot)
        row.sizeSum += bugs.size[slot];
    return spans * SPAN_BUGS + 1;
}
#endif

#if GENOTA_HAS_AVX2_PATH
constexpr int WIDE_SPAN_BUGS = 8;

// The same in AVX2's vectors of sixteen, eight bugs to three of them; bugs
// 1..count less the last count % 8, returning the first bug left.
GENOTA_TARGET_AVX2 static int sumGenesInWideVectors(const BugStore& bugs, int count, RunRow& row)
{
    const __m256i evens = _mm256_set1_epi32(1);
    const __m256i odds = _mm256_set1_epi32(1 << 16);
    __m256i even[SPAN_VECTORS];
    __m256i odd[SPAN_VECTORS];
    for (int k = 0; k < SPAN_VECTORS; ++k)
        even[k] = odd[k] = _mm256_setzero_si256();
    const auto* genes = reinterpret_cast<const __m256i*>(&bugs.genes[1][0]);
    const int spans = count / WIDE_SPAN_BUGS;
    __m256i sizeSums = _mm256_setzero_si256();
    const auto* sizes = reinterpret_cast<const __m128i*>(&bugs.size[1]);
    for (int span = 0; span < spans; ++span, genes += SPAN_VECTORS) {
        for (int k = 0; k < SPAN_VECTORS; ++k) {
            const __m256i values = _mm256_loadu_si256(genes + k);
            even[k] = _mm256_add_epi32(even[k], _mm256_madd_epi16(values, evens));
            odd[k] = _mm256_add_epi32(odd[k], _mm256_madd_epi16(values, odds));
        }
        const __m256i eight = _mm256_cvtepi16_epi32(_mm_loadu_si128(sizes + span));
        sizeSums = _mm256_add_epi32(sizeSums, eight);
    }
    for (int k = 0; k < SPAN_VECTORS; ++k) {
        std::int32_t lanes[2][8];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes[0]), even[k]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes[1]), odd[k]);
        // lane j of vector k holds 16-bit value 16k + 2j, or the one after it
        for (int j = 0; j < 8; ++j)
            for (int half = 0; half < 2; ++half)
                row.geneSums[(16 * k + 2 * j + half) % GENE_COUNT] += lanes[half][j];
    }
    std::int32_t lanes[8];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), sizeSums);
    for (const std::int32_t lane : lanes)
        row.sizeSum += lane;
    return spans * WIDE_SPAN_BUGS + 1;
}
#endif

RunRow measureGenesIn(const World& world, CountWidth width)
{
    RunRow row{};
    row.generation = world.generation;
    row.population = world.population;
    const int count = world.population > 0 ? world.population : 0;
    int first = 1;
#if GENOTA_HAS_AVX2_PATH
    if (width == CountWidth::avx2 || width == CountWidth::avx512)
        first = sumGenesInWideVectors(world.bugs, count, row);
#endif
#if defined(__SSE2__)
    if (width == CountWidth::sse2)
        first = sumGenesInVectors(world.bugs, count, row);
#endif
    sumGenesOneByOne(world.bugs, first, count, row);
    return row;
}

static RunRow measureGenesAndSizes(const World& world)
{
#if defined(__SSE2__)
    return measureGenesIn(world, hostHasAvx2() ? CountWidth::avx2 : CountWidth::sse2);
#else
    return measureGenesIn(world, CountWidth::words);
#endif
}

RunRow measureWorld(const World& world)
{
    RunRow row = measureGenesAndSizes(world);
    row.bacteria = countBacteria(world.surface.pixels[0]);
    return row;
}

// A tile's rows are few, so no 8-bit lane passes 255 within one.
static_assert(TILE_ROWS * (TILE_COLUMNS / 8) < 256, "a tile's matches fit in a byte a lane");
static_assert(TILE_COLUMNS == 16, "a tile's row is one 16-byte vector");

static int countTileInWords(const std::uint8_t* corner, int rows)
{
    std::uint64_t lanes = 0;
    for (int line = 0; line < rows; ++line, corner += SCREEN_WIDTH)
        for (int word = 0; word < TILE_COLUMNS; word += 8)
            lanes += matchingBytes(loadWord(corner + word), BACTERIUM_COLOUR);
    lanes = (lanes & 0x00FF00FF00FF00FFull) + (lanes >> 8 & 0x00FF00FF00FF00FFull);
    return static_cast<int>((lanes * 0x0001000100010001ull) >> 48);
}

#if defined(__SSE2__)
static int countTileInSse2(const std::uint8_t* corner, int rows)
{
    const __m128i food = _mm_set1_epi8(static_cast<char>(BACTERIUM_COLOUR));
    __m128i lanes = _mm_setzero_si128();
    for (int line = 0; line < rows; ++line, corner += SCREEN_WIDTH)
        lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(corner)), food));
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
}
#endif

int countTileIn(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH], int band, int tile, CountWidth width)
{
    const int top = band * TILE_ROWS;
    const int rows = top + TILE_ROWS <= SCREEN_HEIGHT ? TILE_ROWS : SCREEN_HEIGHT - top;
#if defined(__SSE2__)
    if (width != CountWidth::words)
        return countTileInSse2(&page[top][tile * TILE_COLUMNS], rows);
#endif
    return countTileInWords(&page[top][tile * TILE_COLUMNS], rows);
}

// Whether a tallied turn marked a tile below the status bands, as a writer
// that marks rather than tallies does (the averages' second row of text):
// its change is not in the tally, and the whole page is counted.
static bool markedBelowStatus(const PageChanges& changes)
{
    std::uint64_t any = 0;
    for (int band = STATUS_BANDS; band < TILES_DOWN; ++band)
        any |= changes.marked[band];
    return any != 0;
}

// The tiles of the marked bands from `first` up to `end`, counted again.
static void recountMarkedTiles(KeptBacteria& kept, const PageChanges& changes,
                               const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH], int first, int end)
{
    const CountWidth width = countsIn(CountWidth::sse2) ? CountWidth::sse2 : CountWidth::words;
    // a small world marks a few dozen of the page's 1760 tiles, and a band
    // of none is passed over with one test
    for (int band = first; band < end; ++band) {
        for (std::uint64_t marks = changes.marked[band]; marks != 0; marks &= marks - 1) {
            const int tile = std::countr_zero(marks);
            const auto count = static_cast<std::int16_t>(countTileIn(page, band, tile, width));
            kept.total += count - kept.tiles[band][tile];
            kept.tiles[band][tile] = count;
        }
    }
}

static std::int32_t countTalliedBacteria(KeptBacteria& kept, PageChanges& changes,
                                         const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH])
{
    // a turn that did not tally leaves the tiles to the next tallied row,
    // which counts the page whole once more: a crowd's rows count no tiles
    if (changes.everywhere) {
        kept.total = countBacteria(page);
        kept.known = false;
        clearMarks(changes);
        return kept.total;
    }
    if (!kept.known || markedBelowStatus(changes)) {
        kept.total = countBacteria(page);
        const CountWidth width = countsIn(CountWidth::sse2) ? CountWidth::sse2 : CountWidth::words;
        for (int band = 0; band < STATUS_BANDS; ++band)
            for (int tile = 0; tile < TILES_ACROSS; ++tile)
                kept.tiles[band][tile] = static_cast<std::int16_t>(countTileIn(page, band, tile, width));
        kept.known = true;
        clearMarks(changes);
        return kept.total;
    }
    kept.total += changes.food;
    recountMarkedTiles(kept, changes, page, 0, STATUS_BANDS);
    // no band below them is marked, so only theirs are cleared
    for (int band = 0; band < STATUS_BANDS; ++band)
        changes.marked[band] = 0;
    changes.food = 0;
    return kept.total;
}

std::int32_t countChangedBacteria(KeptBacteria& kept, PageChanges& changes,
                                  const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH])
{
    if (changes.tallied)
        return countTalliedBacteria(kept, changes, page);
    // a crowded world marks everywhere: the page is counted whole, as wide
    // as the host goes, and the tiles afresh once marks pay again
    if (changes.everywhere) {
        clearMarks(changes);
        kept.known = false;
        kept.total = countBacteria(page);
        return kept.total;
    }
    const CountWidth width = countsIn(CountWidth::sse2) ? CountWidth::sse2 : CountWidth::words;
    if (!kept.known) {
        kept.total = 0;
        for (int band = 0; band < TILES_DOWN; ++band)
            for (int tile = 0; tile < TILES_ACROSS; ++tile) {
                kept.tiles[band][tile] = static_cast<std::int16_t>(countTileIn(page, band, tile, width));
                kept.total += kept.tiles[band][tile];
            }
        kept.known = true;
        clearMarks(changes);
        return kept.total;
    }
    recountMarkedTiles(kept, changes, page, 0, TILES_DOWN);
    clearMarks(changes);
    return kept.total;
}

RunRow measureWorldKept(const World& world, KeptBacteria& kept, PageChanges& changes)
{
    // the tallies follow the drawing page, and leave the status bands to marks
    // only while the field lies below them
    const DisplaySurface& surface = world.surface;
    if (changes.tallied && (surface.drawPage != 0 || surface.originY < STATUS_BANDS * TILE_ROWS))
        markEverywhere(changes);
    RunRow row = kept.sumsKnown && !changes.bugsChanged ? kept.sums : measureGenesAndSizes(world);
    row.generation = world.generation;
    kept.sums = row;
    kept.sumsKnown = true;
    changes.bugsChanged = false;
    row.bacteria = countChangedBacteria(kept, changes, world.surface.pixels[0]);
    return row;
}
