#include "world/growth.h"

#include <cstdint>

#include "screen/display_surface.h"
#include "world/page_changes.h"
#include "world/random.h"
#include "world/step_division.h"
#include "world/world.h"
#include "world/world_constants.h"

// Bacteria sit on even coordinates only: the lowest bit of the remainder
// goes. Every remainder here is of a draw, which is never negative.
static int evenBelow(int value)
{
    return value & ~1;
}

void placeRandomBacterium(World& world)
{
    int y = evenBelow(drawRandom(world.randomState) % WORLD_HEIGHT);
    int x = evenBelow(drawRandom(world.randomState) % WORLD_WIDTH);
    plot(world.surface, x, y);
}

// What growth needs of the world, looked up once. The generator state is held
// here rather than in the world: growth draws up to hundreds of times a turn,
// one draw after another, and a state in memory would make each draw wait for
// the store of the one before.
struct Growth {
    std::uint8_t (*page)[SCREEN_WIDTH]; // the drawing page
    int originX;
    int originY;
    std::uint8_t colour;
    std::uint32_t random;
    PageChanges* changes; // none when nobody keeps the count
    std::int32_t added;   // the bacteria landed off food, when they are tallied
};

// A bacterium at logical x, y; one that lies off the surface is dropped, as
// plot drops it.
template <bool TALLIED>
static void placeAt(Growth& growth, int x, int y)
{
    x += growth.originX;
    y += growth.originY;
    if (static_cast<unsigned>(x) < unsigned{SCREEN_WIDTH} && static_cast<unsigned>(y) < unsigned{SCREEN_HEIGHT}) {
        // most of a full garden's bacteria land on food and change nothing;
        // tallied with no branch, since which ones do is a guess the
        // processor often gets wrong
        if constexpr (TALLIED)
            growth.added += growth.page[y][x] != growth.colour ? 1 : 0;
        else if (growth.changes != nullptr && growth.page[y][x] != growth.colour)
            growth.changes->marked[y / TILE_ROWS] |= std::uint64_t{1} << (x / TILE_COLUMNS);
        growth.page[y][x] = growth.colour;
    }
}

// The states of the generator up to GROWTH_ATTEMPTS draws ahead.
struct DrawJumps {
    RandomJump ahead[GROWTH_ATTEMPTS + 1];
};

constexpr DrawJumps drawJumps()
{
    DrawJumps jumps{};
    for (int draws = 0; draws <= GROWTH_ATTEMPTS; ++draws)
        jumps.ahead[draws] = jumpOf(draws);
    return jumps;
}

constexpr DrawJumps DRAW_JUMPS = drawJumps();

// Whether a draw's remainder by 100 lies below a chance, by one multiply and
// no division. With M = 2^32 / 100 rounded up, 100 M = 2^32 + 4, so a draw
// 100 q + r times M is 4 q + r M modulo 2^32; a draw below 2^15 has q < 328,
// so 4 q stays far below M and the low word lies below p M exactly when r < p.
constexpr std::uint32_t HUNDREDTH = 42949673;

static std::uint64_t chanceBound(std::int16_t probact)
{
    const int percent = probact < 0 ? 0 : probact > 100 ? 100 : probact;
    return std::uint64_t{HUNDREDTH} * static_cast<std::uint64_t>(percent);
}

static bool remainderBelow(int draw, std::uint64_t bound)
{
    return std::uint64_t{static_cast<std::uint32_t>(draw) * HUNDREDTH} < bound;
}

// A random bacterium's place, from the two draws after the chance's; returns
// the state they leave.
template <bool TALLIED>
static std::uint32_t placeFromDraws(Growth& growth, std::uint32_t state)
{
    const int y = evenBelow(drawRandom(state) % WORLD_HEIGHT);
    const int x = evenBelow(drawRandom(state) % WORLD_WIDTH);
    placeAt<TALLIED>(growth, x, y);
    return state;
}

// Of `left` attempts whose first draw follows state `from`, the first that
// takes its chance, or `left` when none does. Each attempt's state is worked
// out from `from` and not from the attempt before, so that the multiplies
// need not wait for each other; up to the first chance taken those are the
// states the attempts draw.
template <int LEFT>
static int firstTaken(std::uint32_t from, int left, std::uint64_t bound)
{
    int attempt = 0;
#pragma GCC unroll 11
    for (; attempt < LEFT; ++attempt)
        if ((LEFT != GROWTH_ATTEMPTS && attempt == left)
            || remainderBelow(drawOf(jumped(from, DRAW_JUMPS.ahead[attempt + 1])), bound))
            break;
    return attempt;
}

// Without the garden a turn is eleven chances, which mostly all fail; after a
// bacterium the attempts left are looked at again from the state its draws
// leave, so that the turn's last state is a few multiplies from its first
// however many bacteria grow.
template <bool TALLIED>
static void growByChanceAlone(Growth& growth, std::int16_t probact)
{
    const std::uint64_t bound = chanceBound(probact);
    std::uint32_t from = growth.random;
    int left = GROWTH_ATTEMPTS;
    int taken = firstTaken<GROWTH_ATTEMPTS>(from, left, bound);
    while (taken < left) {
        from = placeFromDraws<TALLIED>(growth, jumped(from, DRAW_JUMPS.ahead[taken + 1]));
        left -= taken + 1;
        taken = firstTaken<GROWTH_ATTEMPTS - 1>(from, left, bound);
    }
    growth.random = jumped(from, DRAW_JUMPS.ahead[left]);
}

// A side of the garden as a divisor of draws. A draw's remainder by a
// negative side is by its magnitude, as % gives it; the reciprocal's quotient
// is exact for draws below 2^15 and sides up to 32767, and for 32768 it is 0,
// as it should be.
struct GardenSide {
    StepDivisor divisor;
    int magnitude;
};

static GardenSide gardenSideOf(std::int16_t size)
{
    const int magnitude = size < 0 ? -size : size;
    return GardenSide{divisorOf(magnitude), magnitude};
}

static int remainderBy(int draw, GardenSide side)
{
    const auto quotient = static_cast<int>((static_cast<std::uint64_t>(draw) * side.divisor.reciprocal) >> 32);
    return draw - quotient * side.magnitude;
}

template <bool TALLIED>
static void placeInGarden(Growth& growth, std::uint32_t yState, std::uint32_t xState, GardenSide width,
                          GardenSide height)
{
    const int y = GARDEN_ORIGIN + evenBelow(remainderBy(drawOf(yState), height));
    const int x = GARDEN_ORIGIN + evenBelow(remainderBy(drawOf(xState), width));
    placeAt<TALLIED>(growth, x, y);
}

// With the garden on, each attempt's chance is followed by the garden's
// bacteria, two draws each and no division. Their count is fixed, so four at
// a time take their eight states from the state before them, and one
// bacterium's draws need not wait for the last one's. Out of line, so that a
// turn without the garden sets up none of its frame. Its own copy of what
// growth needs, which no store to the page can change, so that it is not
// read again after each bacterium; returns the generator state it leaves,
// and a tallied count the bacteria it added too.
struct GardenEnd {
    std::uint32_t random;
    std::int32_t added;
};

template <bool TALLIED>
[[gnu::noinline]] static auto growWithGarden(Growth growth, std::int16_t probact, std::int32_t gardenCount,
                                             std::int16_t gardenxsz, std::int16_t gardenysz)
{
    const std::uint64_t bound = chanceBound(probact);
    const GardenSide width = gardenSideOf(gardenxsz);
    const GardenSide height = gardenSideOf(gardenysz);
    std::uint32_t state = growth.random;
    for (int attempt = 0; attempt < GROWTH_ATTEMPTS; ++attempt) {
        if (remainderBelow(drawRandom(state), bound))
            state = placeFromDraws<TALLIED>(growth, state);
        // garden bacteria may fall below the field with a tall garden
        std::int32_t n = 0;
        for (; n + 4 <= gardenCount; n += 4) {
            std::uint32_t states[8];
            for (int k = 0; k < 8; ++k)
                states[k] = jumped(state, DRAW_JUMPS.ahead[k + 1]);
            for (int k = 0; k < 8; k += 2)
                placeInGarden<TALLIED>(growth, states[k], states[k + 1], width, height);
            state = states[7];
        }
        for (; n < gardenCount; ++n) {
            const std::uint32_t yState = jumped(state, DRAW_JUMPS.ahead[1]);
            state = jumped(state, DRAW_JUMPS.ahead[2]);
            placeInGarden<TALLIED>(growth, yState, state, width, height);
        }
    }
    if constexpr (TALLIED)
        return GardenEnd{state, growth.added};
    else
        return state;
}

// One turn's growth; a tallied count is a copy of its own, so that the others
// keep theirs.
template <bool TALLIED>
[[gnu::always_inline]] static inline void growOn(World& world, std::int16_t probact, std::int16_t garden,
                                                 std::int16_t gardenxsz, std::int16_t gardenysz, PageChanges* changes)
{
    DisplaySurface& surface = world.surface;
    Growth growth{surface.pixels[surface.drawPage], surface.originX, surface.originY,
                  static_cast<std::uint8_t>(drawableColour(BACTERIUM_COLOUR)), world.randomState, changes, 0};
    // an empty garden has nowhere to grow, and its sizes are divisors
    if (garden == 1 && gardenxsz != 0 && gardenysz != 0) {
        if constexpr (TALLIED) {
            const GardenEnd end = growWithGarden<true>(growth, probact, world.working.gardenCount, gardenxsz, gardenysz);
            growth.random = end.random;
            growth.added = end.added;
        } else {
            growth.random = growWithGarden<false>(growth, probact, world.working.gardenCount, gardenxsz, gardenysz);
        }
    } else {
        growByChanceAlone<TALLIED>(growth, probact);
    }
    world.randomState = growth.random;
    if constexpr (TALLIED)
        changes->food += growth.added;
    // growth leaves the drawing colour as its bacteria's; set after them, so
    // that no call comes before the draws and the world's values need not be
    // kept across it
    setDrawColour(surface, BACTERIUM_COLOUR);
}

[[gnu::noinline]] static void growTallied(World& world, std::int16_t probact, std::int16_t garden,
                                          std::int16_t gardenxsz, std::int16_t gardenysz, PageChanges* changes)
{
    growOn<true>(world, probact, garden, gardenxsz, gardenysz, changes);
}

void growBacteria(World& world, std::int16_t probact, std::int16_t garden, std::int16_t gardenxsz,
                  std::int16_t gardenysz, PageChanges* changes)
{
    PageChanges* marked = changes != nullptr && !changes->everywhere ? changes : nullptr;
    if (marked != nullptr && marked->tallied)
        return growTallied(world, probact, garden, gardenxsz, gardenysz, marked);
    growOn<false>(world, probact, garden, gardenxsz, gardenysz, marked);
}
