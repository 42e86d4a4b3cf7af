#include "world/deaths_births.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "world/lineage.h"

#include "screen/display_surface.h"
#include "world/status_line.h"
#include "world/movement.h"
#include "world/page_changes.h"
#include "world/random.h"
#include "world/world.h"

std::int16_t randomStep(World& world)
{
    return drawRandom(world.randomState) % 2 == 0 ? 1 : -1;
}

static void showCounts(World& world)
{
    showPopulation(world);
    if (world.autoAverages == 1)
        showAverages(world);
}

// The counts a scan shows after each death and birth. A crowded world has
// many a turn; when the averages are not refreshed with them, only the
// population is written, always at one place in one colour, and nothing else
// in a scan draws on the status line, so the scan draws the population once
// at its end, as the last of them would have left it.
struct ScanCounts {
    bool gathered; // the population is noted and drawn at the end
    PopulationText population;
};

static ScanCounts countsFor(const World& world)
{
    ScanCounts counts{};
    counts.gathered = world.autoAverages != 1 && world.population >= 0;
    return counts;
}

static void countChanged(World& world, ScanCounts& counts)
{
    if (counts.gathered)
        notePopulation(counts.population, world);
    else
        showCounts(world);
}

static void endCounts(World& world, const ScanCounts& counts)
{
    if (counts.gathered)
        drawNotedPopulation(world, counts.population);
}

template <bool TALLIED>
static void removeBug(World& world, std::int16_t i, std::int32_t* food)
{
    BugStore& bugs = world.bugs;
    // the whole square goes, with any food or other bug drawn over it
    if constexpr (TALLIED)
        *food -= foodUnderSquare(world.surface, bugs.x[i], bugs.y[i], bugs.size[i]);
    setDrawColour(world.surface, 0);
    drawBugSquare(world.surface, bugs.x[i], bugs.y[i], bugs.size[i]);
    copyBug(bugs, world.population, i);
    world.population = static_cast<std::int16_t>(world.population - 1);
}

void killBug(World& world, std::int16_t i)
{
    removeBug<false>(world, i, nullptr);
    showCounts(world);
}

// Outcomes 0..5 name a gene; outcome 6 exists only with sizerndtype 2 and
// names the size.
static int drawMutation(World& world)
{
    return drawRandom(world.randomState) % (world.working.sizerndtype == 1 ? 6 : 7);
}

// A size never wraps round to 0 or below: the movement divides by it.
static std::int16_t grownSize(int size)
{
    return static_cast<std::int16_t>(size < 32767 ? size : 32767);
}

static std::int16_t steppedSize(World& world, std::int16_t size)
{
    int stepped = size + randomStep(world);
    if (stepped == 0)
        stepped = 1;
    if (stepped > world.working.maxsize)
        stepped = world.working.maxsize;
    return grownSize(stepped);
}

static std::int16_t offspringEnergy(const WorkingValues& working, std::int16_t parentEnergy)
{
    if (working.newenergytype == 1)
        return working.newenergy;
    return static_cast<std::int16_t>(std::int32_t{parentEnergy} * working.percentenergy / 100);
}

static void splitBug(World& world, std::int16_t p)
{
    BugStore& bugs = world.bugs;
    const WorkingValues& working = world.working;
    const int child = world.population + 1;
    const bool independentSizeStep = working.changesize == 1 && working.sizerndtype == 1;
    const std::int16_t energy = offspringEnergy(working, bugs.energy[p]);

    int outcome = drawMutation(world);
    for (int k = 0; k < GENE_COUNT; ++k)
        bugs.genes[child][k] = bugs.genes[p][k];
    if (outcome < GENE_COUNT)
        bugs.genes[child][outcome] = static_cast<std::int16_t>(bugs.genes[child][outcome] + 1);
    bugs.size[child] = outcome == 6 ? grownSize(bugs.size[p] + 1) : bugs.size[p];
    bugs.energy[child] = energy;
    bugs.x[child] = bugs.x[p];
    bugs.y[child] = bugs.y[p];
    bugs.heading[child] = static_cast<std::int16_t>(drawRandom(world.randomState) % 6);
    bugs.age[child] = 0;
    if (independentSizeStep)
        bugs.size[child] = steppedSize(world, bugs.size[p]);

    outcome = drawMutation(world);
    if (outcome < GENE_COUNT)
        bugs.genes[p][outcome] = static_cast<std::int16_t>(bugs.genes[p][outcome] - 1);
    if (outcome == 6 && bugs.size[p] > 1)
        bugs.size[p] = static_cast<std::int16_t>(bugs.size[p] - 1);
    bugs.energy[p] = energy;
    bugs.heading[p] = static_cast<std::int16_t>(drawRandom(world.randomState) % 6);
    bugs.age[p] = 0;
    if (independentSizeStep)
        bugs.size[p] = steppedSize(world, bugs.size[p]);

    world.population = static_cast<std::int16_t>(child);
}

void breedBug(World& world, std::int16_t p)
{
    splitBug(world, p);
    showCounts(world);
}

// Old enough and fed enough to breed; both tests are made, with no branch
// between them, so that a block of bugs can be tested side by side.
static bool pastBothThresholds(const BugStore& bugs, int slot, std::int32_t breedage, std::int16_t breedenergy)
{
    return (bugs.age[slot] > breedage) & (bugs.energy[slot] > breedenergy);
}

static bool readyToBreed(const World& world, int slot)
{
    const WorkingValues& working = world.working;
    return pastBothThresholds(world.bugs, slot, working.breedage, working.breedenergy) && world.population < MAX_BUGS;
}

// Most turns kill and breed nobody, so the scans pass over blocks of bugs in
// which nobody starves or is ready to breed with one test for the block: its
// comparisons have no branch between them and the compiler does them side by
// side.
constexpr int BLOCK = 8;

// The compiler made scalar compares of these, three to six instructions a
// bug on a crowded world; in SSE2 a block costs a few.
static bool noneStarvedFrom(const BugStore& bugs, int first)
{
#if defined(__SSE2__)
    const __m128i energies = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&bugs.energy[first]));
    return _mm_movemask_epi8(_mm_cmplt_epi16(energies, _mm_set1_epi16(1))) == 0;
#else
    bool starved = false;
    for (int k = 0; k < BLOCK; ++k)
        starved |= bugs.energy[first + k] < 1;
    return !starved;
#endif
}

static bool noneReadyFrom(const BugStore& bugs, int first, std::int32_t breedage, std::int16_t breedenergy)
{
#if defined(__SSE2__)
    const auto* ages = reinterpret_cast<const __m128i*>(&bugs.age[first]);
    const __m128i age = _mm_set1_epi32(breedage);
    // each comparison's lanes are all ones or all zeros, which packing keeps
    const __m128i old =
        _mm_packs_epi32(_mm_cmpgt_epi32(_mm_loadu_si128(ages), age), _mm_cmpgt_epi32(_mm_loadu_si128(ages + 1), age));
    const __m128i fed = _mm_cmpgt_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&bugs.energy[first])),
                                        _mm_set1_epi16(breedenergy));
    return _mm_movemask_epi8(_mm_and_si128(old, fed)) == 0;
#else
    bool ready = false;
    for (int k = 0; k < BLOCK; ++k)
        ready |= pastBothThresholds(bugs, first + k, breedage, breedenergy);
    return !ready;
#endif
}

// Of the eight bugs from slot `first`, those that starve or, when BIRTHS,
// are old and fed enough to breed, bits 2k and 2k + 1 for the k-th: one load
// of their energies serves both tests.
template <bool BIRTHS>
static unsigned flaggedFrom(const BugStore& bugs, int first, std::int32_t breedage, std::int16_t breedenergy)
{
#if defined(__SSE2__)
    const __m128i energies = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&bugs.energy[first]));
    const __m128i starved = _mm_cmpgt_epi16(_mm_set1_epi16(1), energies);
    if constexpr (!BIRTHS)
        return static_cast<unsigned>(_mm_movemask_epi8(starved));
    const auto* ages = reinterpret_cast<const __m128i*>(&bugs.age[first]);
    const __m128i age = _mm_set1_epi32(breedage);
    const __m128i old =
        _mm_packs_epi32(_mm_cmpgt_epi32(_mm_loadu_si128(ages), age), _mm_cmpgt_epi32(_mm_loadu_si128(ages + 1), age));
    const __m128i ready = _mm_and_si128(old, _mm_cmpgt_epi16(energies, _mm_set1_epi16(breedenergy)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(ready, starved)));
#else
    unsigned flagged = 0;
    for (int k = 0; k < BLOCK; ++k) {
        const bool ready = BIRTHS && pastBothThresholds(bugs, first + k, breedage, breedenergy);
        flagged |= static_cast<unsigned>((bugs.energy[first + k] < 1) | ready) * 3u << (2 * k);
    }
    return flagged;
#endif
}

// The slot from which a scan may start: the first of the first block of
// eight in which a bug starves or is ready, past the population when there is
// none. Nothing before it dies, and a death only changes its own slot and the
// last, so nothing before it breeds either. Most turns of a small world find
// nobody, which this tells from a block or two of vector compares.
template <bool BIRTHS>
static int firstFlaggedSlotOf(const BugStore& bugs, int population, std::int32_t breedage, std::int16_t breedenergy)
{
    int first = 1;
    for (; first + BLOCK - 1 <= population; first += BLOCK)
        if (flaggedFrom<BIRTHS>(bugs, first, breedage, breedenergy) != 0)
            return first;
    if (first > population)
        return first;
    // fewer than eight are left: the eight that end at the last bug, or that
    // start at slot 1, with those before `first` or past the last left out
    const int from = population >= BLOCK ? population - BLOCK + 1 : 1;
    const unsigned wanted = ((4u << 2 * (population - from)) - 1u) & ~((1u << 2 * (first - from)) - 1u);
    return (flaggedFrom<BIRTHS>(bugs, from, breedage, breedenergy) & wanted) != 0 ? first : population + 1;
}

static int firstFlaggedSlot(const World& world)
{
    const WorkingValues& working = world.working;
    const int population = world.population;
    if (population < MAX_BUGS)
        return firstFlaggedSlotOf<true>(world.bugs, population, working.breedage, working.breedenergy);
    // a full store breeds nobody unless a death frees a slot, which a bug
    // before the first to die may then take: with a death the scan starts at
    // the first slot
    return firstFlaggedSlotOf<false>(world.bugs, population, working.breedage, working.breedenergy) <= population
        ? 1
        : population + 1;
}

// Tracked or not, and tallied or not, are settled once a scan, so that the
// plain scan has no test of the tracker or the tally at each death and birth.
// Out of line, so that a turn with nobody to kill or breed sets up none of its
// frame.
template <bool TRACKED, bool TALLIED>
[[gnu::noinline]] static bool scanWith(World& world, LineageTracker* lineage, int start, std::int32_t* food)
{
    bool changed = false;
    const BugStore& bugs = world.bugs;
    ScanCounts counts = countsFor(world);
    // the bug moved into a freed slot is not looked at again until next turn
    for (int i = start; i <= world.population; ++i) {
        while (i + BLOCK - 1 <= world.population && noneStarvedFrom(bugs, i))
            i += BLOCK;
        if (i <= world.population && bugs.energy[i] < 1) {
            if constexpr (TRACKED)
                noteDeath(*lineage, world, i);
            removeBug<TALLIED>(world, static_cast<std::int16_t>(i), food);
            countChanged(world, counts);
            changed = true;
        }
    }

    if constexpr (TRACKED)
        endDeathPass(*lineage, world);

    // bugs born in this pass wait for the next scan; a birth changes only the
    // parent and a slot past them, so a block found with nobody ready stays
    // so. A pass only adds bugs, so once the store is full nobody else is
    // born: on a crowded world that is most turns, and the scan stops there.
    const int count = world.population;
    const std::int32_t breedage = world.working.breedage;
    const std::int16_t breedenergy = world.working.breedenergy;
    int i = start;
    while (i <= count && world.population < MAX_BUGS) {
        if (i + BLOCK - 1 <= count && noneReadyFrom(bugs, i, breedage, breedenergy)) {
            i += BLOCK;
            continue;
        }
        // someone in this block is ready, or it is the last one: its bugs one by one
        const int last = i + BLOCK - 1 <= count ? i + BLOCK - 1 : count;
        for (; i <= last; ++i) {
            if (!readyToBreed(world, i))
                continue;
            // the parent's square goes before the split, food under it included
            if constexpr (TALLIED)
                *food -= foodUnderSquare(world.surface, bugs.x[i], bugs.y[i], bugs.size[i]);
            setDrawColour(world.surface, 0);
            drawBugSquare(world.surface, bugs.x[i], bugs.y[i], bugs.size[i]);
            splitBug(world, static_cast<std::int16_t>(i));
            if constexpr (TRACKED)
                noteSplit(*lineage, world, i, world.population);
            countChanged(world, counts);
            changed = true;
        }
    }
    if constexpr (TRACKED)
        endBirthPass(*lineage, world);
    endCounts(world, counts);
    return changed;
}

bool scanDeathsAndBirths(World& world, LineageTracker* lineage, std::int32_t* food)
{
    const int start = firstFlaggedSlot(world);
    if (lineage != nullptr)
        return food != nullptr ? scanWith<true, true>(world, lineage, start, food)
                               : scanWith<true, false>(world, lineage, start, nullptr);
    // with nobody to kill or breed the scan would change nothing
    if (start > world.population)
        return false;
    if (food != nullptr)
        return scanWith<false, true>(world, nullptr, start, food);
    return scanWith<false, false>(world, nullptr, start, nullptr);
}
