#include "world/deaths_births.h"

#include <cstdint>

#include "config/settings.h"
#include "screen/display_surface.h"
#include "screen/status_line.h"
#include "world/bug_store.h"
#include "world/movement.h"
#include "world/random.h"

std::int16_t randomStep()
{
    return drawRandom() % 2 == 0 ? 1 : -1;
}

static void showCounts()
{
    showPopulation();
    if (autoAverages == 1)
        showAverages();
}

void killBug(std::int16_t i)
{
    // the whole square goes, with any food or other bug drawn over it
    setDrawColour(0);
    drawBugSquare(bugs.x[i], bugs.y[i], bugs.size[i]);
    copyBug(population, i);
    population = static_cast<std::int16_t>(population - 1);
    showCounts();
}

// Outcomes 0..5 name a gene; outcome 6 exists only with sizerndtype 2 and
// names the size.
static int drawMutation()
{
    return drawRandom() % (working.sizerndtype == 1 ? 6 : 7);
}

// A size never wraps round to 0 or below: the movement divides by it.
static std::int16_t grownSize(int size)
{
    return static_cast<std::int16_t>(size < 32767 ? size : 32767);
}

static std::int16_t steppedSize(std::int16_t size)
{
    int stepped = size + randomStep();
    if (stepped == 0)
        stepped = 1;
    if (stepped > working.maxsize)
        stepped = working.maxsize;
    return grownSize(stepped);
}

static std::int16_t offspringEnergy(std::int16_t parentEnergy)
{
    if (working.newenergytype == 1)
        return working.newenergy;
    return static_cast<std::int16_t>(std::int32_t{parentEnergy} * working.percentenergy / 100);
}

void breedBug(std::int16_t p)
{
    const int child = population + 1;
    const bool independentSizeStep = working.changesize == 1 && working.sizerndtype == 1;
    const std::int16_t energy = offspringEnergy(bugs.energy[p]);

    int outcome = drawMutation();
    for (int k = 0; k < GENE_COUNT; ++k)
        bugs.genes[child][k] = bugs.genes[p][k];
    if (outcome < GENE_COUNT)
        bugs.genes[child][outcome] = static_cast<std::int16_t>(bugs.genes[child][outcome] + 1);
    bugs.size[child] = outcome == 6 ? grownSize(bugs.size[p] + 1) : bugs.size[p];
    bugs.energy[child] = energy;
    bugs.x[child] = bugs.x[p];
    bugs.y[child] = bugs.y[p];
    bugs.heading[child] = static_cast<std::int16_t>(drawRandom() % 6);
    bugs.age[child] = 0;
    if (independentSizeStep)
        bugs.size[child] = steppedSize(bugs.size[p]);

    outcome = drawMutation();
    if (outcome < GENE_COUNT)
        bugs.genes[p][outcome] = static_cast<std::int16_t>(bugs.genes[p][outcome] - 1);
    if (outcome == 6 && bugs.size[p] > 1)
        bugs.size[p] = static_cast<std::int16_t>(bugs.size[p] - 1);
    bugs.energy[p] = energy;
    bugs.heading[p] = static_cast<std::int16_t>(drawRandom() % 6);
    bugs.age[p] = 0;
    if (independentSizeStep)
        bugs.size[p] = steppedSize(bugs.size[p]);

    population = static_cast<std::int16_t>(child);
    showCounts();
}

// Old enough and fed enough to breed; both tests are made, with no branch
// between them, so that a block of bugs can be tested side by side.
static bool pastBothThresholds(int slot, std::int32_t breedage, std::int16_t breedenergy)
{
    return (bugs.age[slot] > breedage) & (bugs.energy[slot] > breedenergy);
}

static bool readyToBreed(int slot)
{
    return pastBothThresholds(slot, working.breedage, working.breedenergy) && population < MAX_BUGS;
}

// Most turns kill and breed nobody, so the scans pass over blocks of bugs in
// which nobody starves or is ready to breed with one test for the block: its
// comparisons have no branch between them and the compiler does them side by
// side.
constexpr int BLOCK = 8;

static bool noneStarvedFrom(int first)
{
    bool starved = false;
    for (int k = 0; k < BLOCK; ++k)
        starved |= bugs.energy[first + k] < 1;
    return !starved;
}

static bool noneReadyFrom(int first, std::int32_t breedage, std::int16_t breedenergy)
{
    bool ready = false;
    for (int k = 0; k < BLOCK; ++k)
        ready |= pastBothThresholds(first + k, breedage, breedenergy);
    return !ready;
}

void scanDeathsAndBirths()
{
    // the bug moved into a freed slot is not looked at again until next turn
    for (int i = 1; i <= population; ++i) {
        while (i + BLOCK - 1 <= population && noneStarvedFrom(i))
            i += BLOCK;
        if (i <= population && bugs.energy[i] < 1)
            killBug(static_cast<std::int16_t>(i));
    }

    // bugs born in this pass wait for the next scan; a birth changes only the
    // parent and a slot past them, so a block found with nobody ready stays so
    const int count = population;
    const std::int32_t breedage = working.breedage;
    const std::int16_t breedenergy = working.breedenergy;
    for (int i = 1; i <= count; ++i) {
        while (i + BLOCK - 1 <= count && noneReadyFrom(i, breedage, breedenergy))
            i += BLOCK;
        if (i > count || !readyToBreed(i))
            continue;
        // the parent's square goes before the split, food under it included
        setDrawColour(0);
        drawBugSquare(bugs.x[i], bugs.y[i], bugs.size[i]);
        breedBug(static_cast<std::int16_t>(i));
    }
}
