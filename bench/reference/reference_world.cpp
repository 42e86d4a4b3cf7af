/*
 * Plays the rule on a ReferenceWorld, which holds the bugs, the page of pixels and the random
 * state. start clears and seeds it and must come before the first turn; a turn then moves and
 * feeds the bugs, scans for deaths and births, and grows food. Food exists only as pixels of
 * colour FOOD, so drawing and erasing are part of the rule. All chance comes from one random
 * sequence, so adding, dropping or reordering a draw changes the rest of the run.
 */
#include "reference_world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "screen/font.h"

namespace reference {

namespace {

int draw(ReferenceWorld& w)
{
    // Gives 0 to 32767 from the upper half of the state: state 1 becomes 2745024, which gives 41.
    w.random = w.random * 214013u + 2531011u;
    return static_cast<int>((w.random >> 16) & 0x7FFF);
}

// The screen, pixel by pixel, in logical coordinates.

void plot(ReferenceWorld& w, int x, int y)
{
    x += ORIGIN_X;
    y += ORIGIN_Y;
    if (x >= 0 && x < PAGE_WIDTH && y >= 0 && y < PAGE_HEIGHT)
        w.page[y][x] = static_cast<std::uint8_t>(w.drawColour);
}

int pixelAt(const ReferenceWorld& w, int x, int y)
{
    x += ORIGIN_X;
    y += ORIGIN_Y;
    if (x >= 0 && x < PAGE_WIDTH && y >= 0 && y < PAGE_HEIGHT)
        return w.page[y][x];
    return -1;
}

void setDrawColour(ReferenceWorld& w, int colour)
{
    w.drawColour = colour < 0 || colour > 15 ? 15 : colour;
}

void fillBox(ReferenceWorld& w, int x1, int y1, int x2, int y2)
{
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
            plot(w, x, y);
}

void frameBox(ReferenceWorld& w, int x1, int y1, int x2, int y2)
{
    fillBox(w, x1, y1, x2, y1);
    fillBox(w, x1, y2, x2, y2);
    fillBox(w, x1, y1, x1, y2);
    fillBox(w, x2, y1, x2, y2);
}

void writeText(ReferenceWorld& w, const char* text)
{
    for (; *text != '\0'; ++text) {
        if (w.textColumn > 80) {
            w.textColumn = 1;
            ++w.textRow;
        }
        if (w.textRow <= 25) {
            auto c = static_cast<unsigned char>(*text);
            for (int line = 0; line < 14; ++line)
                for (int dot = 0; dot < 8; ++dot) {
                    // Bit 7 is the leftmost dot, and dots without ink are painted black, so new
                    // text wipes what it covers.
                    bool ink = (FONT_GLYPHS[c][line] >> (7 - dot)) & 1;
                    w.page[(w.textRow - 1) * 14 + line][(w.textColumn - 1) * 8 + dot]
                        = static_cast<std::uint8_t>(ink ? w.textColour : 0);
                }
        }
        ++w.textColumn;
    }
}

void placeText(ReferenceWorld& w, int row, int column)
{
    w.textRow = row;
    w.textColumn = column;
}

// The status line.

void showPopulation(ReferenceWorld& w)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d ", w.population);
    placeText(w, 1, 75);
    writeText(w, text);
}

void showGeneration(ReferenceWorld& w)
{
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(w.generation));
    placeText(w, 1, 25);
    writeText(w, text);
}

// One decimal, a half rounded away from zero (printf would round it to even).
void writeAverage(ReferenceWorld& w, float mean, const char* after)
{
    double tenths = std::floor(std::fabs(static_cast<double>(mean)) * 10.0 + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%s%.1f%s", std::signbit(mean) ? "-" : "", tenths / 10.0, after);
    writeText(w, text);
}

void showAverages(ReferenceWorld& w)
{
    if (w.population == 0)
        return;
    placeText(w, 1, 35);
    for (int k = 0; k < 7; ++k) {
        float sum = 0.0f;
        for (int i = 1; i <= w.population; ++i)
            sum += static_cast<float>(k < 6 ? w.bugs[i].genes[k] : w.bugs[i].size);
        writeAverage(w, sum / static_cast<float>(w.population), k < 6 ? " " : "  ");
    }
}

int bugColour(const ReferenceWorld& w, const Bug& bug)
{
    // By energy, each colourStep is one colour: with a step of 115, energy 230 gives colour 3. By
    // age, a colour lasts 200 turns, and 14 is the last.
    if (w.colourMode == 0)
        return static_cast<std::int16_t>(bug.energy / w.colourStep) + 1;
    return bug.age >= 2800 ? 14 : bug.age / 200 + 1;
}

void drawBugSquare(ReferenceWorld& w, const Bug& bug)
{
    // fillBox includes both corners, so a bug of size 3 covers 4 by 4 pixels, though it eats from
    // only 3 by 3.
    fillBox(w, bug.x, bug.y, bug.x + bug.size, bug.y + bug.size);
}

// The turn.

void moveAndFeed(ReferenceWorld& w)
{
    const std::int16_t* v = w.value;
    for (int i = 1; i <= w.population; ++i) {
        Bug& bug = w.bugs[i];
        int eaten = 0;
        // With CHANGESIZE 1 a bug of size 3 moves only in generations divisible by 3, but ages and
        // pays energy in the others too. Its size must not be 0 here.
        bool moves = v[CHANGESIZE] != 1 || w.generation % bug.size == 0;
        if (moves) {
            Bug old = bug;
            int sum = 0;
            for (int k = 0; k < 6; ++k)
                if (bug.genes[k] > 0)
                    sum += bug.genes[k];
            // Without a positive gene the bug reverses, and no random number is drawn.
            int turnBy = 3;
            if (sum != 0) {
                // Positive genes act as weights. With 2 and 3 the remainder runs from 0 to 4: 0, 1
                // and 2 pick the first gene, 3 and 4 the second. It starts below the sum, so some
                // gene is picked.
                int remainder = draw(w) % sum;
                for (int k = 0; k < 6; ++k)
                    if (bug.genes[k] > 0) {
                        remainder -= bug.genes[k];
                        if (remainder <= 0) {
                            turnBy = k;
                            break;
                        }
                    }
            }
            static const int DX[6] = {0, 2, 2, 0, -2, -2};
            static const int DY[6] = {2, 1, -1, -2, -1, 1};
            bug.heading = static_cast<std::int16_t>((bug.heading + turnBy) % 6);
            bug.x = static_cast<std::int16_t>(bug.x + DX[bug.heading]);
            bug.y = static_cast<std::int16_t>(bug.y + DY[bug.heading]);
            if (bug.x > WIDTH)
                bug.x = 0;
            if (bug.x < 0)
                bug.x = WIDTH;
            if (bug.y > HEIGHT)
                bug.y = 0;
            if (bug.y < 0)
                bug.y = HEIGHT;
            // The old square is erased before the new one is read, so food that growth dropped on
            // it is lost, not eaten.
            setDrawColour(w, 0);
            drawBugSquare(w, old);
            for (int j = 0; j < bug.size; ++j)
                for (int k = 0; k < bug.size; ++k)
                    if (pixelAt(w, bug.x + j, bug.y + k) == FOOD)
                        ++eaten;
            setDrawColour(w, bugColour(w, bug));
            drawBugSquare(w, bug);
        } else if (v[REDRAW] != 1) {
            setDrawColour(w, 0);
            drawBugSquare(w, bug);
            setDrawColour(w, bugColour(w, bug));
            drawBugSquare(w, bug);
        }
        bug.age += 1;
        int energy = bug.energy - 1 + eaten * v[BACTENERGY];
        bug.energy = static_cast<std::int16_t>(std::min(energy, static_cast<int>(v[MAXENERGY])));
    }
}

void killBug(ReferenceWorld& w, int i)
{
    setDrawColour(w, 0);
    drawBugSquare(w, w.bugs[i]);
    // The last bug fills the gap, so slots 1 to population stay in use without holes. The scan
    // goes on to i + 1 and checks the moved bug for death only next turn.
    w.bugs[i] = w.bugs[w.population];
    --w.population;
    showPopulation(w);
}

int mutation(ReferenceWorld& w)
{
    return draw(w) % (w.value[SIZERNDTYPE] == 1 ? 6 : 7);
}

std::int16_t sizeStep(ReferenceWorld& w, int size)
{
    size += draw(w) % 2 == 0 ? 1 : -1;
    if (size == 0)
        size = 1;
    if (size > w.value[MAXSIZE])
        size = w.value[MAXSIZE];
    return static_cast<std::int16_t>(size);
}

std::int16_t offspringEnergy(const ReferenceWorld& w, const Bug& parent)
{
    if (w.value[NEWENERGYTYPE] == 1)
        return w.value[NEWENERGY];
    return static_cast<std::int16_t>(parent.energy * w.value[PERCENTENERGY] / 100);
}

void breedBug(ReferenceWorld& w, int p)
{
    const std::int16_t* v = w.value;
    Bug& parent = w.bugs[p];
    // This slot exists because the caller breeds only below MOST_BUGS; it counts as a bug once
    // population rises at the end.
    Bug& child = w.bugs[w.population + 1];
    bool stepSizes = v[CHANGESIZE] == 1 && v[SIZERNDTYPE] == 1;
    int m = mutation(w);
    std::memcpy(child.genes, parent.genes, sizeof child.genes);
    if (m < 6)
        ++child.genes[m];
    child.size = static_cast<std::int16_t>(parent.size + (m == 6 ? 1 : 0));
    child.energy = offspringEnergy(w, parent);
    child.x = parent.x;
    child.y = parent.y;
    child.heading = static_cast<std::int16_t>(draw(w) % 6);
    child.age = 0;
    // stepSizes needs SIZERNDTYPE 1, where mutation never gives 6, so the two ways of changing
    // size exclude each other.
    if (stepSizes)
        child.size = sizeStep(w, parent.size);
    int n = mutation(w);
    if (n < 6)
        --parent.genes[n];
    if (n == 6 && parent.size > 1)
        --parent.size;
    // The parent's energy is unchanged since the child's was worked out, so both get the same: 60
    // percent of 1000 is 600 each.
    parent.energy = offspringEnergy(w, parent);
    parent.heading = static_cast<std::int16_t>(draw(w) % 6);
    parent.age = 0;
    if (stepSizes)
        parent.size = sizeStep(w, parent.size);
    ++w.population;
    showPopulation(w);
}

void scanDeathsAndBirths(ReferenceWorld& w)
{
    for (int i = 1; i <= w.population; ++i)
        if (w.bugs[i].energy < 1)
            killBug(w, i);
    // Fixed before the births, so newborns are not scanned this turn.
    int count = w.population;
    for (int i = 1; i <= count; ++i) {
        Bug& bug = w.bugs[i];
        if (bug.age > w.value[BREEDAGE] && bug.energy > w.value[BREEDENERGY] && w.population < MOST_BUGS) {
            // Erased before breeding, which may change the size and so the square to clear.
            setDrawColour(w, 0);
            drawBugSquare(w, bug);
            breedBug(w, i);
        }
    }
}

void placeFood(ReferenceWorld& w, int left, int top, int width, int height)
{
    // Offsets are rounded down to even numbers, 5 to 4, and y is drawn before x.
    int y = top + draw(w) % height / 2 * 2;
    int x = left + draw(w) % width / 2 * 2;
    plot(w, x, y);
}

void growBacteria(ReferenceWorld& w)
{
    const std::int16_t* v = w.value;
    setDrawColour(w, FOOD);
    for (int attempt = 0; attempt < 11; ++attempt) {
        if (draw(w) % 100 < v[PROBACT])
            placeFood(w, 0, 0, WIDTH, HEIGHT);
        if (v[GARDEN] == 1)
            for (int n = 0; n < w.gardenCount; ++n)
                placeFood(w, 50, 50, v[GARDENXSZ], v[GARDENYSZ]);
    }
}

std::int16_t clamped(std::int16_t value, int lowest, int highest)
{
    return static_cast<std::int16_t>(std::clamp(static_cast<int>(value), lowest, highest));
}

} // namespace

void start(ReferenceWorld& w, const std::int16_t settings[KEY_COUNT], int colourMode)
{
    std::memset(&w, 0, sizeof w);
    std::int16_t* v = w.value;
    for (int k = 0; k < KEY_COUNT; ++k)
        v[k] = settings[k];
    // the values that would break a run are brought into range
    v[NOOFBUGS] = clamped(v[NOOFBUGS], 0, MOST_BUGS);
    v[RANGE] = clamped(v[RANGE], 2, 32767);
    // At least 16, so that colourStep, a divisor, is at least 1.
    v[MAXENERGY] = clamped(v[MAXENERGY], 16, 32767);
    v[STARTSIZE] = clamped(v[STARTSIZE], 1, 8);
    if (v[CHANGESIZE] == 1)
        v[MAXSIZE] = clamped(v[MAXSIZE], 1, 32);
    w.colourStep = v[MAXENERGY] / 13;
    // A garden of 100 by 75 gives 5. A side of 0 gives 0, so growBacteria never divides by that
    // side.
    w.gardenCount = v[GARDEN] == 1 ? v[GARDENXSZ] * v[GARDENYSZ] / 1500 : 0;
    w.colourMode = colourMode;
    w.population = v[NOOFBUGS];

    w.random = static_cast<std::uint16_t>(v[SEED]);
    // Slot 0 is seeded too, though the turn starts at slot 1: its nine draws shift everything
    // drawn later.
    for (int i = 0; i <= w.population; ++i) {
        Bug& bug = w.bugs[i];
        // RANGE 10 gives even genes from -10 to 8.
        for (int k = 0; k < 6; ++k)
            bug.genes[k] = static_cast<std::int16_t>(draw(w) % v[RANGE] * 2 - v[RANGE]);
        bug.energy = v[INITIALENERGY];
        bug.x = static_cast<std::int16_t>(draw(w) % WIDTH + 4);
        bug.y = static_cast<std::int16_t>(draw(w) % HEIGHT + 4);
        bug.heading = static_cast<std::int16_t>(draw(w) % 6);
        bug.age = 0;
        bug.size = v[STARTSIZE];
    }
    setDrawColour(w, FOOD);
    for (int n = 0; n < v[ININUMBER]; ++n)
        placeFood(w, 0, 0, WIDTH, HEIGHT);

    for (int k = 1; k <= 14; ++k) {
        setDrawColour(w, k);
        fillBox(w, 8 * (k - 1), -12, 8 * (k - 1) + 6, -4);
    }
    setDrawColour(w, 14);
    // Frames the colour of a bug at breeding energy: with a step of 115, BREEDENERGY 1000 gives 8,
    // so the ninth box, x 64 to 70, is framed from 63 to 71.
    int marker = static_cast<std::int16_t>(v[BREEDENERGY] / w.colourStep);
    frameBox(w, 8 * marker - 1, -13, 8 * marker + 7, -3);
    placeText(w, 1, 16);
    w.textColour = 1;
    writeText(w, "-Energy");
    showPopulation(w);
    showGeneration(w);
    showAverages(w);
}

void turn(ReferenceWorld& w)
{
    // The scan judges the energy left after this turn's feeding, and food grown last can first be
    // eaten next turn.
    moveAndFeed(w);
    scanDeathsAndBirths(w);
    growBacteria(w);
    w.generation = static_cast<std::int32_t>(static_cast<std::uint32_t>(w.generation) + 1u);
}

} // namespace reference
