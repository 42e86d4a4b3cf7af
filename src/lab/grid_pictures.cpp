/*
 * Builds three kinds of SVG picture as strings: an ensemble of runs over generations, gene means
 * against one varied key, and a map of an outcome over two. The two charts first gather the range
 * of their values, widen it to round ticks with niceScale, and put it in a Box, through which both
 * the frame and the curves are placed; a Box must therefore be complete before anything is drawn
 * with it. The map lays out its own cells and turns values into colours instead. Where a sample
 * has two or more seeds its interval is drawn and counted in the range; a single seed gives only
 * its mean.
 */
#include "lab/grid_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "lab/svg_chart.h"
#include "state/csv_row.h"

// Okabe and Ito's colours, black first for the population.
static const char* const LINE_COLOURS[8] = {"#000000", "#0072B2", "#E69F00", "#009E73",
                                            "#D55E00", "#CC79A7", "#56B4E9", "#F0E442"};

static std::string at(double value)
{
    return svgCoordinate(value);
}

static std::string shortNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    std::string written = text;
    // A negative zero is printed as "-0", which would look odd on an axis.
    return written == "-0" ? "0" : written;
}

// The ends of a colour scale, to the precision a legend is read at.
static std::string scaleEnd(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    std::string written = text;
    return written == "-0" ? "0" : written;
}

// A range widened to round ticks, about five of them.
struct Scale {
    double low = 0;
    double high = 1;
    double step = 1;
};

// Takes a fifth of the range and rounds it to 1, 2, 5 or 10 times a power of ten, then moves both
// ends outward to multiples of that step. For 0 to 137 the fifth is 27.4, the power 10 and the
// fraction 2.74, so the step is 20 and the scale runs from 0 to 140.
static Scale niceScale(double low, double high)
{
    // Callers start low at 1e300 and high at -1e300, so a range that met no value arrives upside
    // down and becomes 0 to 1. Written with a negation, the test catches NaN as well.
    if (!(low <= high)) {
        low = 0;
        high = 1;
    }
    // A flat range would give the logarithm a zero below and make boxX and boxY divide by zero, so
    // a lone value of 3 gets the range 2 to 4.
    if (high - low < 1e-9) {
        low -= 1;
        high += 1;
    }
    double raw = (high - low) / 5;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    double fraction = raw / power;
    double step = (fraction < 1.5 ? 1 : fraction < 3.5 ? 2 : fraction < 7.5 ? 5 : 10) * power;
    return Scale{std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

// A plotting box in page coordinates with its two scales.
struct Box {
    double left, top, right, bottom;
    Scale x, y;
};

// Maps the scale's low end to the left edge and its high end to the right; the two ends must
// differ. Values outside the scale are not clipped and land outside the box.
static double boxX(const Box& box, double value)
{
    return box.left + (value - box.x.low) / (box.x.high - box.x.low) * (box.right - box.left);
}

// Page y grows downward, so the value is measured up from the bottom: in a box from 480 to 560
// with a scale of 0 to 4, the value 1 lies at 560 - 80 / 4 = 540.
static double boxY(const Box& box, double value)
{
    return box.bottom - (value - box.y.low) / (box.y.high - box.y.low) * (box.bottom - box.top);
}

static void drawBox(std::string& svg, const Box& box, const std::string& yLabel, bool xNumbers)
{
    svg += "<rect x=\"" + at(box.left) + "\" y=\"" + at(box.top) + "\" width=\"" + at(box.right - box.left)
           + "\" height=\"" + at(box.bottom - box.top) + "\" fill=\"none\" stroke=\"#666666\"/>\n";
    // Adding the step repeatedly gathers rounding error, so the loop runs half a step past the
    // end; otherwise the top tick could be lost. The x ticks below do the same.
    for (double v = box.y.low; v <= box.y.high + box.y.step / 2; v += box.y.step)
        svg += "<text x=\"" + at(box.left - 4) + "\" y=\"" + at(boxY(box, v) + 4) + "\" text-anchor=\"end\">"
               + shortNumber(v) + "</text>\n";
    if (xNumbers)
        for (double v = box.x.low; v <= box.x.high + box.x.step / 2; v += box.x.step)
            svg += "<text x=\"" + at(boxX(box, v)) + "\" y=\"" + at(box.bottom + 14) + "\" text-anchor=\"middle\">"
                   + shortNumber(v) + "</text>\n";
    double middle = (box.top + box.bottom) / 2;
    // The label is rotated about its own anchor, so it stays centred on the box's height.
    svg += "<text x=\"" + at(box.left - 44) + "\" y=\"" + at(middle) + "\" text-anchor=\"middle\" transform=\"rotate(-90 "
           + at(box.left - 44) + " " + at(middle) + ")\">" + svgEscaped(yLabel) + "</text>\n";
}

// A mean line over x, with the band of its interval where there is one.
struct BandPoint {
    double x;
    SampleStatistics statistics;
};

// Draws one series as a group: the band first, so that the line lies over it. The points must come
// in order of x, since both shapes join them as they stand. A point without enough seeds is left
// out, and its neighbours are joined straight across the gap.
static void drawBand(std::string& svg, const Box& box, const std::vector<BandPoint>& points, const char* colour,
                     const std::string& name)
{
    svg += "<g data-series=\"" + svgEscaped(name) + "\">\n";
    std::string band;
    // The polygon's outline runs along the upper ends from left to right and returns along the
    // lower ends, so each lower end is put in front of those before it.
    std::string back;
    std::size_t banded = 0;
    for (const BandPoint& point : points)
        if (point.statistics.count >= 2) {
            band += at(boxX(box, point.x)) + "," + at(boxY(box, point.statistics.high)) + " ";
            back = at(boxX(box, point.x)) + "," + at(boxY(box, point.statistics.low)) + " " + back;
            ++banded;
        }
    // One interval alone has no width and would enclose no area.
    if (banded >= 2)
        svg += std::string("<polygon points=\"") + band + back + "\" fill=\"" + colour
               + "\" fill-opacity=\"0.2\" stroke=\"none\"/>\n";
    std::string line;
    for (const BandPoint& point : points)
        if (point.statistics.count >= 1)
            line += at(boxX(box, point.x)) + "," + at(boxY(box, point.statistics.mean)) + " ";
    if (!line.empty())
        svg += std::string("<polyline points=\"") + line + "\" fill=\"none\" stroke=\"" + colour
               + "\" stroke-width=\"1.5\"/>\n";
    svg += "</g>\n";
}

static void legendLine(std::string& svg, double x, double y, const char* colour, const std::string& name)
{
    svg += "<rect x=\"" + at(x) + "\" y=\"" + at(y - 7) + "\" width=\"20\" height=\"8\" fill=\"" + colour
           + "\" fill-opacity=\"0.2\"/>\n<line x1=\"" + at(x) + "\" y1=\"" + at(y - 3) + "\" x2=\"" + at(x + 20)
           + "\" y2=\"" + at(y - 3) + "\" stroke=\"" + colour + "\" stroke-width=\"1.5\"/>\n<text x=\"" + at(x + 26)
           + "\" y=\"" + at(y + 1) + "\">" + svgEscaped(name) + "</text>\n";
}

// A run's CSV rows as numbers: generation, population, six gene means, size;
// a row of no bugs carries only its generation and population.
using CsvFigures = std::array<double, 9>;

// Starts at the first newline, which skips the header line. Lines with fewer than nine fields are
// dropped, fields past the ninth are ignored, and an empty field reads as 0.
static std::vector<CsvFigures> csvFigures(const std::string& csv)
{
    std::vector<CsvFigures> rows;
    std::size_t start = csv.find('\n');
    while (start != std::string::npos && start + 1 < csv.size()) {
        std::size_t end = csv.find('\n', start + 1);
        std::string line = csv.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        // At the last line this becomes npos and ends the loop; a newline at the very end of the
        // text ends it through the size test instead.
        start = end;
        std::vector<std::string> fields = splitCsvLine(line);
        if (fields.size() < 9)
            continue;
        CsvFigures row{};
        for (std::size_t k = 0; k < 9; ++k)
            row[k] = std::atof(fields[k].c_str());
        rows.push_back(row);
    }
    return rows;
}

// Gathers the runs' values by generation, so that each generation has its own sample of living
// seeds, then draws three boxes one below the other on a common generation scale.
std::string ensembleChartSvg(const std::string& title, const std::vector<std::string>& runCsvs)
{
    // generation -> for each figure, the values of the seeds alive there
    std::map<double, std::array<std::vector<double>, 8>> byGeneration;
    int aliveAtEnd = 0;
    double lastGeneration = 0;
    for (const std::string& csv : runCsvs) {
        std::vector<CsvFigures> rows = csvFigures(csv);
        // A run counts as alive by its own last row, whichever generation that row has.
        if (!rows.empty() && rows.back()[1] > 0)
            ++aliveAtEnd;
        for (const CsvFigures& row : rows) {
            // Taken before the row is tested for life, so the axis also covers generations in
            // which no bug was left.
            lastGeneration = std::max(lastGeneration, row[0]);
            // A row without bugs has no gene means, and its zeros would pull the means of the
            // living seeds down.
            if (row[1] <= 0)
                continue;
            // Rows of different runs meet here only when their generation is equal. The map keeps
            // the generations ascending, which gives drawBand its points in order of x.
            auto& values = byGeneration[row[0]];
            for (std::size_t k = 0; k < 8; ++k)
                values[k].push_back(row[k + 1]);
        }
    }
    std::vector<std::vector<BandPoint>> series(8);
    double geneLow = 1e300, geneHigh = -1e300, populationHigh = 0;
    for (const auto& [generation, values] : byGeneration)
        for (std::size_t k = 0; k < 8; ++k) {
            SampleStatistics statistics = sampleStatistics(values[k]);
            series[k].push_back(BandPoint{generation, statistics});
            // The ends of the interval count where it is drawn, so that the band fits the scale
            // and not just the mean line.
            double low = statistics.count >= 2 ? statistics.low : statistics.mean;
            double high = statistics.count >= 2 ? statistics.high : statistics.mean;
            // Population and genes have separate scales; with six genes, the size in slot 7
            // stretches neither.
            if (k == 0)
                populationHigh = std::max(populationHigh, high);
            else if (k <= GENE_COUNT) {
                geneLow = std::min(geneLow, low);
                geneHigh = std::max(geneHigh, high);
            }
        }
    // At least 1, so that runs with nothing but generation 0 still get an axis with a width.
    Scale generations = niceScale(0, std::max(1.0, lastGeneration));
    Box population{90, 50, 740, 200, generations, niceScale(0, std::max(1.0, populationHigh))};
    Box genes{90, 220, 740, 460, generations, niceScale(geneLow, geneHigh)};
    // the seeds that still count at each row, so that a thin band is read
    // with how few it stands on
    double seeds = std::max<double>(1, static_cast<double>(runCsvs.size()));
    // With the step as large as the range, this axis has just two ticks, 0 and the number of runs.
    // The floor of 1 keeps the range from being empty when there are no runs.
    Box remaining{90, 480, 740, 560, generations, Scale{0, seeds, seeds}};
    std::string svg = svgOpened(620, title);
    drawBox(svg, population, "population", false);
    drawBox(svg, genes, "mean gene value", false);
    drawBox(svg, remaining, "seeds alive", true);
    svg += "<text x=\"" + at((genes.left + genes.right) / 2) + "\" y=\"" + at(remaining.bottom + 34)
           + "\" text-anchor=\"middle\">generation</text>\n";
    std::string steps;
    // The population's sample size is the number of living seeds. A generation without any has no
    // point, so the line ends at the last one with a survivor.
    for (const BandPoint& point : series[0])
        steps += at(boxX(remaining, point.x)) + "," + at(boxY(remaining, point.statistics.count)) + " ";
    svg += "<polyline data-series=\"seeds alive\" points=\"" + steps + "\" fill=\"none\" stroke=\"#555555\"/>\n";
    drawBand(svg, population, series[0], LINE_COLOURS[0], "population");
    for (int gene = 0; gene < GENE_COUNT; ++gene)
        drawBand(svg, genes, series[static_cast<std::size_t>(gene + 1)], LINE_COLOURS[gene + 1],
                 "gene" + std::to_string(gene));
    legendLine(svg, 760, 70, LINE_COLOURS[0], "population");
    for (int gene = 0; gene < GENE_COUNT; ++gene)
        legendLine(svg, 760, 90 + 20.0 * gene, LINE_COLOURS[gene + 1], "gene" + std::to_string(gene));
    svg += "<text x=\"760\" y=\"230\">line: mean over</text>\n<text x=\"760\" y=\"246\">the living seeds;</text>\n"
           "<text x=\"760\" y=\"262\">band: its 95 %</text>\n<text x=\"760\" y=\"278\">interval</text>\n";
    svg += "<text x=\"" + at((genes.left + genes.right) / 2) + "\" y=\"" + at(remaining.bottom + 52)
           + "\" text-anchor=\"middle\">" + std::to_string(aliveAtEnd) + " of " + std::to_string(runCsvs.size())
           + " seeds alive at the end; a seed that died out counts until its end</text>\n";
    return svg + "</svg>\n";
}

// The files of the points in their order of first appearance.
static std::vector<std::string> pointFiles(const std::vector<PointStatistics>& points)
{
    std::vector<std::string> files;
    for (const PointStatistics& point : points)
        if (std::find(files.begin(), files.end(), point.file) == files.end())
            files.push_back(point.file);
    return files;
}

// Cuts the folders and the last extension: "examples/garden.gnt" gives "garden" and "a.b.gnt"
// gives "a.b". A name whose only dot comes first is kept whole.
static std::string stemOf(const std::string& file)
{
    std::size_t slash = file.find_last_of('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Draws one small panel per gene with a line per settings file. The axis must have at least one
// value, as its smallest and largest are read without a test.
std::string responseChartSvg(const VaryAxis& axis, const std::vector<PointStatistics>& points)
{
    std::vector<std::string> files = pointFiles(points);
    // One range over all genes and files, so that heights can be compared between the panels.
    double low = 1e300, high = -1e300;
    for (const PointStatistics& point : points)
        for (int gene = 1; gene <= GENE_COUNT; ++gene) {
            const SampleStatistics& s = point.figures[gene];
            if (s.count == 0)
                continue;
            low = std::min(low, s.count >= 2 ? s.low : s.mean);
            high = std::max(high, s.count >= 2 ? s.high : s.mean);
        }
    double first = *std::min_element(axis.values.begin(), axis.values.end());
    double last = *std::max_element(axis.values.begin(), axis.values.end());
    Scale x = niceScale(first, last);
    Scale y = niceScale(low, high);
    std::string key = settingKeys[axis.slot];
    std::string svg = svgOpened(620, "final gene means against " + key + ": mean and 95 % interval over the seeds alive");
    for (int gene = 0; gene < GENE_COUNT; ++gene) {
        // Three panels to a row: gene 4 is in column 1 of row 1, so its box starts at 300 across
        // and 310 down.
        double left = 70 + 230.0 * (gene % 3);
        double top = 50 + 260.0 * (gene / 3);
        Box box{left, top, left + 180, top + 190, x, y};
        drawBox(svg, box, gene % 3 == 0 ? "final mean gene value" : "", true);
        svg += "<text x=\"" + at(left + 90) + "\" y=\"" + at(top - 6) + "\" text-anchor=\"middle\">gene"
               + std::to_string(gene) + "</text>\n<text x=\"" + at(left + 90) + "\" y=\"" + at(top + 222)
               + "\" text-anchor=\"middle\">" + svgEscaped(key) + "</text>\n";
        // The dashed zero line is drawn only when zero lies strictly inside the scale; at an end
        // it would fall on the frame.
        if (y.low < 0 && y.high > 0)
            svg += "<line x1=\"" + at(box.left) + "\" y1=\"" + at(boxY(box, 0)) + "\" x2=\"" + at(box.right)
                   + "\" y2=\"" + at(boxY(box, 0)) + "\" stroke=\"#bbbbbb\" stroke-dasharray=\"3 3\"/>\n";
        for (std::size_t f = 0; f < files.size(); ++f) {
            std::vector<BandPoint> line;
            for (const PointStatistics& point : points)
                if (point.file == files[f])
                    line.push_back(BandPoint{std::atof(point.point.c_str()), point.figures[gene + 1]});
            // The key's values may have been given in any order, but drawBand joins its points as
            // they come.
            std::sort(line.begin(), line.end(), [](const BandPoint& a, const BandPoint& b) { return a.x < b.x; });
            // Black is left out, and the other seven colours repeat from the eighth file on. The
            // legend below uses the same formula and must change with it.
            const char* colour = LINE_COLOURS[1 + f % 7];
            drawBand(svg, box, line, colour, stemOf(files[f]) + " gene" + std::to_string(gene));
            // The dots mark the points that were computed, and keep a file with a single point
            // visible where a line would have no length.
            for (const BandPoint& p : line)
                if (p.statistics.count >= 1)
                    svg += std::string("<circle cx=\"") + at(boxX(box, p.x)) + "\" cy=\"" + at(boxY(box, p.statistics.mean))
                           + "\" r=\"2.5\" fill=\"" + colour + "\"/>\n";
        }
    }
    for (std::size_t f = 0; f < files.size(); ++f)
        legendLine(svg, 760, 70 + 20.0 * static_cast<double>(f), LINE_COLOURS[1 + f % 7], stemOf(files[f]));
    // The explanation starts below the last file's entry, so it moves down as files are added.
    double below = 90 + 20.0 * static_cast<double>(files.size());
    svg += "<text x=\"760\" y=\"" + at(below) + "\">line: mean over</text>\n<text x=\"760\" y=\"" + at(below + 16)
           + "\">the living seeds;</text>\n<text x=\"760\" y=\"" + at(below + 32)
           + "\">band: its 95 %</text>\n<text x=\"760\" y=\"" + at(below + 48) + "\">interval</text>\n";
    return svg + "</svg>\n";
}

// The colour of a share 0..1 of a scale between stops, as #rrggbb.
static std::string scaleColour(const std::array<std::array<int, 3>, 5>& stops, double share)
{
    share = std::clamp(share, 0.0, 1.0) * 4;
    // The five stops make four stretches. A share of 1 becomes 4.0, and the cap at 3 keeps it in
    // the last stretch with part 1, where stop 5 would lie past the table.
    std::size_t below = std::min<std::size_t>(3, static_cast<std::size_t>(share));
    double part = share - static_cast<double>(below);
    char text[8];
    int rgb[3];
    // Each channel is mixed between its two stops: a share of 0.625 becomes 2.5, halfway from stop
    // 2 to stop 3, which on DIVERGING gives 249, 224 and 192, or #f9e0c0.
    for (std::size_t c = 0; c < 3; ++c)
        rgb[c] = static_cast<int>(std::lround(stops[below][c] + (stops[below + 1][c] - stops[below][c]) * part));
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}

// Dark blue to yellow through teal and green, lightness rising all the way.
constexpr std::array<std::array<int, 3>, 5> SEQUENTIAL = {
    {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}}};
// Blue for below zero, white at zero, orange above, as Okabe and Ito's pair.
constexpr std::array<std::array<int, 3>, 5> DIVERGING = {
    {{0, 114, 178}, {128, 185, 217}, {255, 255, 255}, {243, 192, 128}, {230, 159, 0}}};

// Tells whether white text reads better than black on a cell, by a weighted brightness in which
// green counts most. It needs the #rrggbb form that scaleColour gives: #0072b2 comes to about 87
// and is dark.
static bool darkColour(const std::string& colour)
{
    int r = std::stoi(colour.substr(1, 2), nullptr, 16);
    int g = std::stoi(colour.substr(3, 2), nullptr, 16);
    int b = std::stoi(colour.substr(5, 2), nullptr, 16);
    return 0.299 * r + 0.587 * g + 0.114 * b < 128;
}

// Draws one map per settings file side by side, with the first key across and the second upward,
// on one colour scale for them all. It needs two axes with values and at least one point, since
// the layout divides by the number of files, columns and rows.
std::string outcomeMapSvg(const std::vector<VaryAxis>& axes, const std::vector<PointStatistics>& points,
                          const Outcome& outcome)
{
    std::vector<std::string> files = pointFiles(points);
    // Gene means and the straight outcome can fall on either side of zero, so they take the
    // two-sided colours.
    bool signedOutcome = outcome.kind == OutcomeKind::straight
                         || (outcome.kind == OutcomeKind::figure && outcome.figure >= 1 && outcome.figure <= GENE_COUNT);
    double low = 1e300, high = -1e300;
    for (const PointStatistics& point : points) {
        double value = 0;
        if (outcomeValue(point, outcome, value)) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    // No point had a value, so the range is set to zero and then opened below like any flat one.
    if (!(low <= high))
        low = high = 0;
    if (signedOutcome) {
        // The scale reaches equally far both ways so that zero falls on the white middle: values
        // from -0.2 to 0.5 give a scale of -0.5 to 0.5. The floor of 1e-9 keeps its width above
        // zero when every value is 0.
        high = std::max({std::fabs(low), std::fabs(high), 1e-9});
        low = -high;
    } else if (outcome.kind == OutcomeKind::extinct) {
        // A share has fixed ends, so the colours mean the same in the map of any other sweep.
        low = 0;
        high = 1;
    } else if (high - low < 1e-9) {
        // Equal values would make the share below divide by zero; now they all take the lowest
        // colour.
        high = low + 1;
    }
    const VaryAxis& across = axes[0];
    const VaryAxis& down = axes[1];
    double columns = static_cast<double>(across.values.size());
    double rows = static_cast<double>(down.values.size());
    double mapWidth = 600 / static_cast<double>(files.size());
    // Each map gives up 30 units for its row labels and the gap. Two files with five columns get
    // (300 - 30) / 5 = 54 per cell; one file with five would get 114 and is held to 90.
    double cellWidth = std::min(90.0, (mapWidth - 30) / columns);
    double cellHeight = std::min(40.0, 440 / rows);
    double height = 140 + cellHeight * rows;
    std::string name = outcomeName(outcome);
    std::string meaning = outcome.kind == OutcomeKind::straight ? " (gene 0 less the mean of genes 2, 3 and 4)"
                          : outcome.kind == OutcomeKind::extinct ? " (share of seeds that died out)"
                                                                 : " (mean over the seeds alive)";
    // The legend's last line is at 342, so the page is at least 370 high however few rows the map
    // has.
    std::string svg = svgOpened(std::max(height, 370.0), name + meaning + " over " + settingKeys[across.slot] + " and "
                                                              + settingKeys[down.slot]);
    // Smaller cells could not hold their number; the value can still be read from the cell's
    // title.
    bool writeValues = cellWidth >= 34 && cellHeight >= 14;
    for (std::size_t f = 0; f < files.size(); ++f) {
        double left = 110 + mapWidth * static_cast<double>(f);
        double top = 70;
        svg += "<text x=\"" + at(left + cellWidth * columns / 2) + "\" y=\"" + at(top - 12)
               + "\" text-anchor=\"middle\">" + svgEscaped(stemOf(files[f])) + "</text>\n";
        for (const PointStatistics& point : points) {
            if (point.file != files[f])
                continue;
            // The second key varies fastest in a point's index. With three values for it, index 7
            // is column 7 / 3 = 2 and row 7 % 3 = 1.
            double column = static_cast<double>(point.pointIndex / down.values.size());
            double row = static_cast<double>(point.pointIndex % down.values.size());
            double x = left + column * cellWidth;
            // Rows are counted from the bottom, so the second key grows upward as on a chart's
            // axis; its labels below are turned over in the same way.
            double y = top + (rows - 1 - row) * cellHeight;
            double value = 0;
            // False means the point has no value for this outcome: the cell turns grey, and the 0
            // left in `value` is not shown.
            bool known = outcomeValue(point, outcome, value);
            std::string colour = known ? scaleColour(signedOutcome ? DIVERGING : SEQUENTIAL, (value - low) / (high - low))
                                       : "#dddddd";
            svg += "<rect x=\"" + at(x) + "\" y=\"" + at(y) + "\" width=\"" + at(cellWidth) + "\" height=\""
                   + at(cellHeight) + "\" fill=\"" + colour + "\" stroke=\"#ffffff\"><title>"
                   + pointNamePart(axes, gridPoint(axes, point.pointIndex)).substr(1) + ": "
                   + (known ? shortNumber(value) : "none alive") + "</title></rect>\n";
            if (writeValues) {
                char text[32];
                std::snprintf(text, sizeof text, outcome.kind == OutcomeKind::figure && outcome.figure == 0 ? "%.0f" : "%.2f",
                              value);
                // A small negative value such as -0.003 rounds to "-0.00" and is shown without its
                // sign.
                std::string shownValue = known ? (std::string(text) == "-0.00" ? "0.00" : text) : "\u2013";
                svg += "<text x=\"" + at(x + cellWidth / 2) + "\" y=\"" + at(y + cellHeight / 2 + 4)
                       + "\" text-anchor=\"middle\" font-size=\"11\" fill=\""
                       + (known && darkColour(colour) ? "#ffffff" : "#000000") + "\">" + shownValue + "</text>\n";
            }
        }
        for (std::size_t c = 0; c < across.values.size(); ++c)
            svg += "<text x=\"" + at(left + (static_cast<double>(c) + 0.5) * cellWidth) + "\" y=\""
                   + at(top + rows * cellHeight + 14) + "\" text-anchor=\"middle\" font-size=\"10\">"
                   + std::to_string(across.values[c]) + "</text>\n";
        for (std::size_t r = 0; r < down.values.size(); ++r)
            svg += "<text x=\"" + at(left - 4) + "\" y=\"" + at(top + (rows - 0.5 - static_cast<double>(r)) * cellHeight + 4)
                   + "\" text-anchor=\"end\" font-size=\"10\">" + std::to_string(down.values[r]) + "</text>\n";
        svg += "<text x=\"" + at(left + cellWidth * columns / 2) + "\" y=\"" + at(top + rows * cellHeight + 32)
               + "\" text-anchor=\"middle\">" + settingKeys[across.slot] + "</text>\n";
        // The maps share their second key, so its name stands only beside the first.
        if (f == 0)
            svg += "<text x=\"" + at(left - 40) + "\" y=\"" + at(top + rows * cellHeight / 2)
                   + "\" text-anchor=\"middle\" transform=\"rotate(-90 " + at(left - 40) + " "
                   + at(top + rows * cellHeight / 2) + ")\">" + settingKeys[down.slot] + "</text>\n";
    }
    // the legend: the scale as a bar of steps with its ends and middle
    double barTop = 70;
    // Twenty steps of 10 fill the bar from the bottom up, each in the colour of its middle: step 0
    // shows the share 0.025. The choice of colours must match that of the cells.
    for (int step = 0; step < 20; ++step)
        svg += "<rect x=\"760\" y=\"" + at(barTop + 200 - 10.0 * (step + 1)) + "\" width=\"18\" height=\"10\" fill=\""
               + scaleColour(signedOutcome ? DIVERGING : SEQUENTIAL, (step + 0.5) / 20) + "\"/>\n";
    svg += "<rect x=\"760\" y=\"" + at(barTop) + "\" width=\"18\" height=\"200\" fill=\"none\" stroke=\"#666666\"/>\n";
    // The labels turn shares back into values on the same low and high that coloured the cells; on
    // a two-sided scale the middle one is 0.
    for (double share : {0.0, 0.5, 1.0})
        svg += "<text x=\"784\" y=\"" + at(barTop + 200 - 200 * share + 4) + "\">" + scaleEnd(low + (high - low) * share)
               + "</text>\n";
    svg += "<text x=\"760\" y=\"" + at(barTop - 8) + "\">" + svgEscaped(name) + "</text>\n";
    if (outcome.kind == OutcomeKind::straight)
        svg += "<text x=\"760\" y=\"" + at(barTop + 220) + "\">orange: straight</text>\n<text x=\"760\" y=\""
               + at(barTop + 236) + "\">wins; blue:</text>\n<text x=\"760\" y=\"" + at(barTop + 252)
               + "\">turning back</text>\n";
    svg += "<text x=\"760\" y=\"" + at(barTop + 272) + "\">grey: none alive</text>\n";
    return svg + "</svg>\n";
}
