/*
 * Draws the colour scale with its breed marker, and writes the mode label, generation, population
 * and averages at fixed places. The show functions read the shared run state at each call and
 * write over the old text. drawLegend lays down the swatches that the marker frames.
 */
#include "screen/status_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "driver/run_state.h"
#include "screen/display_surface.h"

thread_local std::int16_t colourMode = 0;
thread_local std::int16_t autoAverages = 0;

// Equal lengths, so either label covers the other.
static const char* const MODE_LABELS[2] = {"-Energy", "-Age   "};

int markerIndex(int mode)
{
    std::int16_t threshold = mode == 0 ? working.breedenergy : working.breedage;
    // Counts from 0, colours from 1: a threshold of 350 at step 100 gives 3, the swatch of colour
    // 4.
    return static_cast<std::int16_t>(threshold / working.colourStep);
}

void drawLegend()
{
    for (int k = 1; k <= 14; ++k) {
        setDrawColour(k);
        fillBox(8 * (k - 1), -12, 8 * (k - 1) + 6, -4);
    }
}

void drawBreedMarker(int index)
{
    frameBox(8 * index - 1, -13, 8 * index + 7, -3);
}

void showColourMode()
{
    // Erase first: neighbouring frames share an edge, so erasing second could cut into the current
    // one.
    setDrawColour(0);
    drawBreedMarker(markerIndex(1 - colourMode));
    setDrawColour(14);
    drawBreedMarker(markerIndex(colourMode));
    placeText(1, 16);
    writeText(MODE_LABELS[colourMode == 0 ? 0 : 1]);
}

void showGeneration()
{
    char text[16];
    int length = std::snprintf(text, sizeof text, "%ld", static_cast<long>(generation));
    placeText(1, 25);
    writeText(std::string_view(text, static_cast<std::size_t>(length)));
}

void showPopulation()
{
    char text[16];
    // The space wipes the digit left over when 100 becomes 99.
    int length = std::snprintf(text, sizeof text, "%d ", population);
    placeText(1, 75);
    writeText(std::string_view(text, static_cast<std::size_t>(length)));
}

// The C library rounds an exact half to even (2.25 would print as 2.2); the
// status line rounds it away from zero. The float is exact as a double, and so
// is ten times it, so the half can be told exactly.
void formatAverage(float value, char out[16])
{
    double magnitude = std::fabs(static_cast<double>(value)) * 10.0;
    double tenths = std::floor(magnitude);
    // 2.25 gives 22.5, so 22 becomes 23, printed as 2.3.
    if (magnitude - tenths >= 0.5)
        tenths += 1.0;
    // a mean of 16-bit values lies within +-32768
    int whole = static_cast<int>(std::min(tenths, 1e9));
    // The sign is written apart because whole / 10 is 0 for -0.5.
    std::snprintf(out, 16, "%s%d.%d", std::signbit(value) ? "-" : "", whole / 10, whole % 10);
}

// Averages slots 1 to population, which must not be 0; a stride of GENE_COUNT keeps to one gene.
static float averageOf(const std::int16_t* first, int stride)
{
    float sum = 0.0f;
    for (int i = 1; i <= population; ++i)
        sum += static_cast<float>(first[i * stride]);
    return sum / static_cast<float>(population);
}

void showAverages()
{
    // The old averages stay on screen when no bug is left.
    if (population == 0)
        return;
    placeText(1, 35);
    char number[16];
    char text[24];
    for (int k = 0; k < GENE_COUNT; ++k) {
        formatAverage(averageOf(&bugs.genes[0][k], GENE_COUNT), number);
        int length = std::snprintf(text, sizeof text, "%s ", number);
        writeText(std::string_view(text, static_cast<std::size_t>(length)));
    }
    formatAverage(averageOf(bugs.size, 1), number);
    int length = std::snprintf(text, sizeof text, "%s  ", number);
    writeText(std::string_view(text, static_cast<std::size_t>(length)));
}
