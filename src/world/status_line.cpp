#include "world/status_line.h"

#include <algorithm>
#include <cmath>

#include "screen/display_surface.h"
#include "world/page_changes.h"

static const char* const MODE_LABELS[2] = {"-Energy", "-Age   "};

int markerIndex(const World& world, int mode)
{
    const WorkingValues& working = world.working;
    std::int16_t threshold = mode == 0 ? working.breedenergy : working.breedage;
    return static_cast<std::int16_t>(threshold / working.colourStep);
}

void drawLegend(DisplaySurface& surface)
{
    for (int k = 1; k <= 14; ++k) {
        setDrawColour(surface, k);
        fillBox(surface, 8 * (k - 1), -12, 8 * (k - 1) + 6, -4);
    }
}

void drawBreedMarker(DisplaySurface& surface, int index)
{
    frameBox(surface, 8 * index - 1, -13, 8 * index + 7, -3);
}

void showColourMode(World& world)
{
    DisplaySurface& surface = world.surface;
    setDrawColour(surface, 0);
    drawBreedMarker(surface, markerIndex(world, 1 - world.colourMode));
    setDrawColour(surface, 14);
    drawBreedMarker(surface, markerIndex(world, world.colourMode));
    placeText(surface, 1, 16);
    writeText(surface, MODE_LABELS[world.colourMode == 0 ? 0 : 1]);
}

// The decimal digits of a whole number, with a minus sign when it is
// negative, written at out; returns their count. The population is written at
// every death and birth, where the C library's general formatting would cost
// more than the drawing.
static int writeWhole(std::int64_t value, char* out)
{
    char reversed[20];
    int count = 0;
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int length = 0;
    if (value < 0)
        out[length++] = '-';
    while (count > 0)
        out[length++] = reversed[--count];
    return length;
}

constexpr int GENERATION_COLUMN = 25;

void showGeneration(World& world)
{
    char text[24];
    int length = writeWhole(world.generation, text);
    placeText(world.surface, 1, GENERATION_COLUMN);
    writeText(world.surface, std::string_view(text, static_cast<std::size_t>(length)));
}

constexpr int POPULATION_COLUMN = 75;

void markGenerationText(PageChanges& changes)
{
    // the longest generation, "-2147483648", is 11 cells
    markTextCells(changes, 1, GENERATION_COLUMN, GENERATION_COLUMN + 10);
}

void markCountsText(PageChanges& changes, const World& world)
{
    // the averages start at column 35 and their text may run on to the next
    // row; the population's six cells end at the last column
    if (world.autoAverages == 1) {
        markTextCells(changes, 1, 1, TEXT_COLUMNS);
        markTextCells(changes, 2, 1, TEXT_COLUMNS);
    } else
        markTextCells(changes, 1, POPULATION_COLUMN, TEXT_COLUMNS);
}

// The population's text: its number and a space, which clears the cell a
// number one digit longer left; returns its length.
static int populationText(const World& world, char text[24])
{
    int length = writeWhole(world.population, text);
    text[length++] = ' ';
    return length;
}

void showPopulation(World& world)
{
    char text[24];
    int length = populationText(world, text);
    placeText(world.surface, 1, POPULATION_COLUMN);
    writeText(world.surface, std::string_view(text, static_cast<std::size_t>(length)));
}

void notePopulation(PopulationText& noted, const World& world)
{
    noted.highest = noted.noted == 0 ? world.population : std::max<std::int32_t>(noted.highest, world.population);
    noted.last = world.population;
    ++noted.noted;
}

void drawNotedPopulation(World& world, const PopulationText& noted)
{
    if (noted.noted == 0)
        return;
    char text[24];
    char longest[24];
    const int length = writeWhole(noted.last, text);
    // the highest population's text reached furthest
    const int reached = writeWhole(noted.highest, longest) + 1;
    std::fill(text + length, text + reached, ' ');
    DisplaySurface& surface = world.surface;
    placeText(surface, 1, POPULATION_COLUMN);
    writeText(surface, std::string_view(text, static_cast<std::size_t>(reached)));
    // where the last text would have left the cursor, even past the last column
    surface.textColumn = POPULATION_COLUMN + length + 1;
}

// The C library rounds an exact half to even (2.25 would print as 2.2); the
// status line rounds it away from zero. The float is exact as a double, and so
// is ten times it, so the half can be told exactly.
void formatAverage(float value, char out[16])
{
    double magnitude = std::fabs(static_cast<double>(value)) * 10.0;
    double tenths = std::floor(magnitude);
    if (magnitude - tenths >= 0.5)
        tenths += 1.0;
    // a mean of 16-bit values lies within +-32768
    int whole = static_cast<int>(std::min(tenths, 1e9));
    int length = 0;
    if (std::signbit(value))
        out[length++] = '-';
    length += writeWhole(whole / 10, out + length);
    out[length++] = '.';
    out[length++] = static_cast<char>('0' + whole % 10);
    out[length] = '\0';
}

static float averageOf(const std::int16_t* first, int stride, int population)
{
    float sum = 0.0f;
    for (int i = 1; i <= population; ++i)
        sum += static_cast<float>(first[i * stride]);
    return sum / static_cast<float>(population);
}

void showAverages(World& world)
{
    const int population = world.population;
    if (population == 0)
        return;
    DisplaySurface& surface = world.surface;
    placeText(surface, 1, 35);
    char number[16];
    for (int k = 0; k < GENE_COUNT; ++k) {
        formatAverage(averageOf(&world.bugs.genes[0][k], GENE_COUNT, population), number);
        writeText(surface, number);
        writeText(surface, " ");
    }
    formatAverage(averageOf(world.bugs.size, 1, population), number);
    writeText(surface, number);
    writeText(surface, "  ");
}

// A run always starts showing the energy scale's marker and label.
void drawStatusLine(World& world)
{
    DisplaySurface& surface = world.surface;
    drawLegend(surface);
    setDrawColour(surface, 14);
    drawBreedMarker(surface, markerIndex(world, 0));
    hideCursor(surface);
    placeText(surface, 1, 16);
    setTextColour(surface, 1);
    writeText(surface, "-Energy");
    showPopulation(world);
    showGeneration(world);
    showAverages(world);
}
