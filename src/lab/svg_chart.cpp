#include "lab/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lab/option_values.h"
#include "platform/printable_text.h"
#include "state/run_record.h"

const char* const CHART_SERIES_NAMES[CHART_SERIES] = {
    "population", "gene0", "gene1", "gene2", "gene3", "gene4", "gene5", "size",
};

// Colours far apart in hue so that six genes stay apart; size in black.
static const char* const SERIES_COLOURS[CHART_SERIES] = {
    "#333333", "#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#17becf", "#000000",
};

// So many points per line are more than a screen shows.
constexpr std::size_t MAX_POINTS = 1500;

constexpr double CHART_WIDTH = SVG_CHART_WIDTH;
constexpr double PLOT_LEFT = 80;
constexpr double PLOT_RIGHT = 760;
constexpr double LEGEND_X = 780;
constexpr double TITLE_X = (PLOT_LEFT + PLOT_RIGHT) / 2;

// Values from low to high with a tick every step. The plot keeps `pad`
// pixels between the frame and the ends of the range, so that a line at a
// limit is not drawn over the frame.
struct Axis {
    double low;
    double high;
    double step;
    double pad;
};

struct Panel {
    double top;
    double bottom;
    Axis axis;
};

constexpr double AXIS_PAD = 8;

// Widths of text at the chart's font size (12) and at the title's (15), a
// little above the average of a sans-serif face so that an estimate errs on
// the side of room.
constexpr double CHARACTER_WIDTH = 7;
constexpr double TITLE_CHARACTER_WIDTH = 8.8;

static std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

static std::string coordinate(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Names come from files and the command line: control bytes and broken UTF-8
// are not allowed in XML even as references, so they are shown escaped.
static std::string escapeXml(const std::string& text)
{
    std::string out;
    for (char c : std::string(printableText(text).text)) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A step of 1, 2 or 5 times a power of ten giving about five ticks; for
// counts (bugs, generations) at least 1, as there are no half bugs.
static double tickStep(double span, bool whole)
{
    if (span <= 0)
        return 1;
    double raw = span / 5;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    double fraction = raw / power;
    double step = (fraction < 1.5 ? 1 : fraction < 3.5 ? 2 : fraction < 7.5 ? 5 : 10) * power;
    return whole ? std::max(1.0, std::round(step)) : step;
}

// Widens a value range to whole ticks, and an empty one to a visible one; a
// count that is never below zero keeps zero as its floor.
static Axis roundedAxis(double low, double high, bool whole)
{
    if (!(low <= high)) {
        low = 0;
        high = 1;
    }
    if (high - low < 1e-9) {
        if (whole && low == 0) {
            high = 1;
        } else {
            low -= 1;
            high += 1;
        }
    }
    double step = tickStep(high - low, whole);
    return Axis{std::floor(low / step) * step, std::ceil(high / step) * step, step, AXIS_PAD};
}

static double mapY(const Panel& panel, double value)
{
    const Axis& axis = panel.axis;
    double top = panel.top + axis.pad;
    double bottom = panel.bottom - axis.pad;
    return bottom - (value - axis.low) / (axis.high - axis.low) * (bottom - top);
}

static double mapX(const Axis& axis, double value)
{
    double left = PLOT_LEFT + axis.pad;
    double right = PLOT_RIGHT - axis.pad;
    return left + (value - axis.low) / (axis.high - axis.low) * (right - left);
}

// Characters, not bytes, of UTF-8 text.
static std::size_t characterCount(const std::string& text)
{
    std::size_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
    return count;
}

// The text cut to the characters that fit, its middle given up for an
// ellipsis: names of one experiment tend to share their start and differ at
// the end ("garden-dry", "garden-wet").
static std::string fittedText(const std::string& text, std::size_t characters, bool& cut)
{
    std::size_t count = characterCount(text);
    cut = count > characters;
    if (!cut)
        return text;
    std::size_t kept = characters > 0 ? characters - 1 : 0;
    std::size_t head = (kept + 1) / 2;
    std::size_t tailStart = count - (kept - head);
    std::string start;
    std::string end;
    std::size_t index = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u && i > 0)
            ++index;
        if (index < head)
            start += text[i];
        else if (index >= tailStart)
            end += text[i];
    }
    return start + "\u2026" + end;
}

// A text element that fits in `width` pixels: shortened when it would not,
// with the whole text as a tooltip.
static std::string fittedLabel(const std::string& attributes, const std::string& text, double width,
                               double characterWidth)
{
    std::string safe = printableText(text).text;
    std::size_t room = static_cast<std::size_t>(std::max(0.0, width / characterWidth));
    bool cut = false;
    std::string shownText = fittedText(safe, room, cut);
    std::string element = "<text " + attributes + ">" + escapeXml(shownText) + "</text>";
    if (!cut)
        return element + "\n";
    return "<g><title>" + escapeXml(safe) + "</title>" + element + "</g>\n";
}

static void drawFrame(std::string& svg, const Panel& panel, const std::string& label)
{
    svg += "<rect x=\"" + coordinate(PLOT_LEFT) + "\" y=\"" + coordinate(panel.top) + "\" width=\""
        + coordinate(PLOT_RIGHT - PLOT_LEFT) + "\" height=\"" + coordinate(panel.bottom - panel.top)
        + "\" fill=\"none\" stroke=\"#999999\"/>\n";
    const Axis& axis = panel.axis;
    double step = axis.step;
    for (double tick = axis.low; tick <= axis.high + step * 1e-6; tick += step) {
        double y = mapY(panel, tick);
        svg += "<line x1=\"" + coordinate(PLOT_LEFT - 4) + "\" y1=\"" + coordinate(y) + "\" x2=\""
            + coordinate(PLOT_RIGHT) + "\" y2=\"" + coordinate(y) + "\" stroke=\"#e4e4e4\"/>\n";
        svg += "<text x=\"" + coordinate(PLOT_LEFT - 8) + "\" y=\"" + coordinate(y + 4)
            + "\" text-anchor=\"end\">" + number(std::fabs(tick) < step * 1e-6 ? 0 : tick) + "</text>\n";
    }
    double middle = (panel.top + panel.bottom) / 2;
    svg += "<text x=\"20\" y=\"" + coordinate(middle) + "\" text-anchor=\"middle\" transform=\"rotate(-90 20 "
        + coordinate(middle) + ")\">" + escapeXml(label) + "</text>\n";
}

// Ticks at the multiples of the step within the axis, which need not start
// at one: a resumed run's axis starts at its first row. Generations are
// written out whole, as the CSV writes them.
static void drawXAxis(std::string& svg, const Axis& axis, double y, const std::string& label)
{
    double step = axis.step;
    for (double tick = std::ceil(axis.low / step - 1e-6) * step; tick <= axis.high + step * 1e-6; tick += step) {
        double x = mapX(axis, tick);
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", std::fabs(tick) < step * 1e-6 ? 0 : tick);
        svg += "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y + 16) + "\" text-anchor=\"middle\">" + text
            + "</text>\n";
    }
    svg += "<text x=\"" + coordinate((PLOT_LEFT + PLOT_RIGHT) / 2) + "\" y=\"" + coordinate(y + 36)
        + "\" text-anchor=\"middle\">" + escapeXml(label) + "</text>\n";
}

static void drawLegendEntry(std::string& svg, int series, double y, bool dot)
{
    std::string colour = SERIES_COLOURS[series];
    if (dot)
        svg += "<circle cx=\"" + coordinate(LEGEND_X + 10) + "\" cy=\"" + coordinate(y) + "\" r=\"4\" fill=\""
            + colour + "\"/>\n";
    else
        svg += "<line x1=\"" + coordinate(LEGEND_X) + "\" y1=\"" + coordinate(y) + "\" x2=\""
            + coordinate(LEGEND_X + 20) + "\" y2=\"" + coordinate(y) + "\" stroke=\"" + colour
            + "\" stroke-width=\"2\"" + (series == CHART_SERIES - 1 ? " stroke-dasharray=\"5 3\"" : "") + "/>\n";
    svg += "<text x=\"" + coordinate(LEGEND_X + 26) + "\" y=\"" + coordinate(y + 4) + "\">"
        + CHART_SERIES_NAMES[series] + "</text>\n";
}

static std::string openSvg(double height, const std::string& title)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
        + coordinate(CHART_WIDTH) + "\" height=\"" + coordinate(height) + "\" viewBox=\"0 0 "
        + coordinate(CHART_WIDTH) + " " + coordinate(height)
        + "\" font-family=\"sans-serif\" font-size=\"12\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        + fittedLabel("x=\"" + coordinate(TITLE_X) + "\" y=\"24\" text-anchor=\"middle\" font-size=\"15\"", title,
                      2 * TITLE_X - 20, TITLE_CHARACTER_WIDTH);
}

static double seriesValue(const RunRow& row, int series)
{
    if (series == 0)
        return row.population;
    if (series <= GENE_COUNT)
        return rowMean(row.geneSums[series - 1], row.population);
    return rowMean(row.sizeSum, row.population);
}

// The rows drawn, thinned to about MAX_POINTS, the last always kept.
static std::vector<std::size_t> pickedRows(const std::vector<RunRow>& rows)
{
    std::size_t stride = std::max<std::size_t>(1, (rows.size() + MAX_POINTS - 1) / MAX_POINTS);
    std::vector<std::size_t> picked;
    for (std::size_t i = 0; i < rows.size(); i += stride)
        picked.push_back(i);
    if (!rows.empty() && picked.back() != rows.size() - 1)
        picked.push_back(rows.size() - 1);
    return picked;
}

struct ValueRanges {
    double peak = 0; // of the population
    double low = 1e300; // of the means
    double high = -1e300;
};

static void widenRanges(ValueRanges& ranges, const std::vector<RunRow>& rows, const std::vector<std::size_t>& picked)
{
    for (std::size_t i : picked) {
        ranges.peak = std::max(ranges.peak, static_cast<double>(rows[i].population));
        if (rows[i].population == 0)
            continue;
        for (int series = 1; series < CHART_SERIES; ++series) {
            ranges.low = std::min(ranges.low, seriesValue(rows[i], series));
            ranges.high = std::max(ranges.high, seriesValue(rows[i], series));
        }
    }
}

// From the first generation drawn to the last, so that the lines reach both
// edges; a lone generation in the middle of a few.
static Axis generationAxis(double first, double last)
{
    Axis axis = roundedAxis(first, last, true);
    if (last > first) {
        axis.low = first;
        axis.high = last;
    }
    return axis;
}

// One series' line, with a mark when it has one point only; `attribute`
// tells the run's own lines from its history's.
static void drawSeries(std::string& svg, const std::vector<RunRow>& rows, const std::vector<std::size_t>& picked,
                       int series, const Panel& panel, const Axis& generations, const std::string& attribute,
                       const std::string& tone)
{
    std::string points;
    std::size_t count = 0;
    std::string lastX;
    std::string lastY;
    for (std::size_t i : picked) {
        if (series > 0 && rows[i].population == 0)
            continue;
        if (!points.empty())
            points += ' ';
        lastX = coordinate(mapX(generations, rows[i].generation));
        lastY = coordinate(mapY(panel, seriesValue(rows[i], series)));
        points += lastX + "," + lastY;
        ++count;
    }
    const std::string colour = SERIES_COLOURS[series];
    svg += "<polyline " + attribute + "=\"" + CHART_SERIES_NAMES[series] + "\" fill=\"none\" stroke=\"" + colour
        + "\"" + tone + " stroke-width=\"1.5\"" + (series == CHART_SERIES - 1 ? " stroke-dasharray=\"5 3\"" : "")
        + " points=\"" + points + "\"/>\n";
    // a line of one point draws nothing, so the point gets a mark
    if (count == 1)
        svg += "<circle " + attribute + "=\"" + CHART_SERIES_NAMES[series] + "\" cx=\"" + lastX + "\" cy=\"" + lastY
            + "\" r=\"3\" fill=\"" + colour + "\"" + tone + "/>\n";
}

// The history's lines are the series' own colours, faint.
static const char HISTORY_TONE[] = " stroke-opacity=\"0.35\" fill-opacity=\"0.35\"";
constexpr double MARK_LABEL_WIDTH = 300;

// A line down both panels at the generation the run went on from, with a
// branch's changes above the plot.
static void drawMark(std::string& svg, const ChartHistory& history, const Axis& generations, const Panel panels[2])
{
    double x = mapX(generations, history.generation);
    svg += "<g data-mark=\"" + std::to_string(history.generation) + "\">\n<line x1=\"" + coordinate(x) + "\" y1=\""
        + coordinate(panels[0].top) + "\" x2=\"" + coordinate(x) + "\" y2=\"" + coordinate(panels[1].bottom)
        + "\" stroke=\"#555555\" stroke-dasharray=\"4 3\"/>\n";
    if (!history.label.empty()) {
        // centred on the mark, but kept over the plot and clear of the legend's column
        double half = std::min(MARK_LABEL_WIDTH, static_cast<double>(characterCount(history.label)) * CHARACTER_WIDTH) / 2;
        double centre = std::clamp(x, PLOT_LEFT + half, PLOT_RIGHT - half);
        svg += fittedLabel("x=\"" + coordinate(centre) + "\" y=\"" + coordinate(panels[0].top - 6)
                               + "\" text-anchor=\"middle\" fill=\"#555555\"",
                           history.label, MARK_LABEL_WIDTH, CHARACTER_WIDTH);
    }
    svg += "</g>\n";
}

std::string runChartSvg(const std::string& title, const std::vector<RunRow>& rows, const ChartHistory& history)
{
    std::vector<std::size_t> picked = pickedRows(rows);
    std::vector<std::size_t> pickedHistory = pickedRows(history.rows);

    double first = rows.empty() ? 0 : rows.front().generation;
    double last = rows.empty() ? 0 : rows.back().generation;
    if (!history.rows.empty())
        first = std::min(first, static_cast<double>(history.rows.front().generation));
    if (history.marked) {
        first = std::min(first, static_cast<double>(history.generation));
        last = std::max(last, static_cast<double>(history.generation));
    }
    Axis generations = generationAxis(first, last);
    ValueRanges ranges;
    widenRanges(ranges, rows, picked);
    widenRanges(ranges, history.rows, pickedHistory);
    Panel panels[2] = {{50, 250, roundedAxis(0, ranges.peak, true)},
                       {280, 560, roundedAxis(ranges.low, ranges.high, false)}};

    std::string svg = openSvg(620, title);
    drawFrame(svg, panels[0], "number of bugs");
    drawFrame(svg, panels[1], "mean gene value and size");
    drawXAxis(svg, generations, panels[1].bottom, "generation");
    if (!history.rows.empty())
        for (int series = 0; series < CHART_SERIES; ++series)
            drawSeries(svg, history.rows, pickedHistory, series, panels[series == 0 ? 0 : 1], generations,
                       "data-history", HISTORY_TONE);
    if (history.marked)
        drawMark(svg, history, generations, panels);
    for (int series = 0; series < CHART_SERIES; ++series) {
        drawSeries(svg, rows, picked, series, panels[series == 0 ? 0 : 1], generations, "data-series", "");
        drawLegendEntry(svg, series, series == 0 ? 70 : 300 + 20.0 * (series - 1), false);
    }
    if (!history.rows.empty()) {
        double y = 300 + 20.0 * CHART_SERIES;
        svg += "<line x1=\"" + coordinate(LEGEND_X) + "\" y1=\"" + coordinate(y) + "\" x2=\"" + coordinate(LEGEND_X + 20)
            + "\" y2=\"" + coordinate(y) + "\" stroke=\"#333333\"" + HISTORY_TONE + " stroke-width=\"2\"/>\n<text x=\""
            + coordinate(LEGEND_X + 26) + "\" y=\"" + coordinate(y + 4) + "\">history</text>\n";
    }
    return svg + "</svg>\n";
}

struct FinalMeans {
    bool alive;
    double values[CHART_SERIES]; // population, genes, size
};

static FinalMeans finalMeans(const SummaryEntry& entry)
{
    std::vector<std::string> fields = summaryFigures(entry);
    FinalMeans means{false, {}};
    if (fields.size() != 12 || fields[3].empty())
        return means;
    means.alive = true;
    for (int series = 0; series < CHART_SERIES; ++series)
        means.values[series] = std::atof(fields[2 + series].c_str());
    return means;
}

// A group's name: its settings file's stem, and a branch's changes, which
// the summary's file field holds after the file's name ("garden garden=0").
static std::string groupName(const std::string& file)
{
    std::string name = file;
    std::string changes;
    for (std::size_t space = name.rfind(' '); space != std::string::npos; space = name.rfind(' ')) {
        int slot = 0;
        std::int16_t value = 0;
        if (!parseAssignment(name.substr(space + 1), slot, value).empty())
            break;
        changes = name.substr(space) + changes;
        name.erase(space);
    }
    return runNameOf(name) + changes;
}

std::string summaryChartSvg(const std::vector<SummaryEntry>& entries)
{
    std::vector<FinalMeans> means;
    double low = 1e300;
    double high = -1e300;
    for (const SummaryEntry& entry : entries) {
        means.push_back(finalMeans(entry));
        if (!means.back().alive)
            continue;
        for (int series = 1; series < CHART_SERIES; ++series) {
            low = std::min(low, means.back().values[series]);
            high = std::max(high, means.back().values[series]);
        }
    }
    Panel panel{50, 460, roundedAxis(low, high, false)};
    // half a run on either side already keeps the points off the frame
    Axis runs{-0.5, std::max<double>(static_cast<double>(entries.size()) - 0.5, 0.5), 1, 0};

    std::string svg = openSvg(540, "final gene and size means of every run");
    drawFrame(svg, panel, "final mean gene value and size");
    svg += "<text x=\"" + coordinate((PLOT_LEFT + PLOT_RIGHT) / 2) + "\" y=\"" + coordinate(panel.bottom + 52)
        + "\" text-anchor=\"middle\">run (seeds in order), grouped by settings file</text>\n";

    std::size_t groupStart = 0;
    while (groupStart < entries.size()) {
        std::size_t groupEnd = groupStart;
        while (groupEnd < entries.size() && entries[groupEnd].file == entries[groupStart].file
               && entries[groupEnd].point == entries[groupStart].point)
            ++groupEnd;
        double left = mapX(runs, groupStart - 0.5);
        double right = mapX(runs, groupEnd - 0.5);
        int alive = 0;
        for (std::size_t i = groupStart; i < groupEnd; ++i)
            alive += means[i].alive ? 1 : 0;
        if (groupStart > 0)
            svg += "<line x1=\"" + coordinate(left) + "\" y1=\"" + coordinate(panel.top) + "\" x2=\""
                + coordinate(left) + "\" y2=\"" + coordinate(panel.bottom) + "\" stroke=\"#999999\"/>\n";
        // the group's name, and below it how many of its runs lived, each cut
        // to the group's width: ten files side by side must not smear
        std::string stem = groupName(entries[groupStart].file);
        // a grid point's group is named by its values too
        if (!entries[groupStart].point.empty()) {
            std::string values = entries[groupStart].point;
            values.pop_back();
            stem += " " + values;
        }
        std::string centre = "x=\"" + coordinate((left + right) / 2) + "\" text-anchor=\"middle\" y=\"";
        svg += fittedLabel(centre + coordinate(panel.bottom + 16) + "\" data-file=\"" + escapeXml(entries[groupStart].file)
                               + "\"",
                           stem, right - left - 4, CHARACTER_WIDTH);
        std::string counts = std::to_string(alive) + " of " + std::to_string(groupEnd - groupStart) + " alive";
        std::string shortCounts = std::to_string(alive) + "/" + std::to_string(groupEnd - groupStart);
        if (static_cast<double>(counts.size()) * CHARACTER_WIDTH > right - left - 4)
            counts = shortCounts + " alive";
        if (static_cast<double>(counts.size()) * CHARACTER_WIDTH > right - left - 4)
            counts = shortCounts;
        svg += fittedLabel(centre + coordinate(panel.bottom + 30) + "\"", counts, right - left - 4, CHARACTER_WIDTH);
        for (int series = 1; series < CHART_SERIES; ++series) {
            svg += std::string("<g data-series=\"") + CHART_SERIES_NAMES[series] + "\" fill=\""
                + SERIES_COLOURS[series] + "\" stroke=\"" + SERIES_COLOURS[series] + "\">\n";
            double sum = 0;
            for (std::size_t i = groupStart; i < groupEnd; ++i) {
                if (!means[i].alive)
                    continue;
                sum += means[i].values[series];
                svg += "<circle cx=\"" + coordinate(mapX(runs, static_cast<double>(i))) + "\" cy=\""
                    + coordinate(mapY(panel, means[i].values[series])) + "\" r=\"2.5\"/>\n";
            }
            if (alive > 0) {
                double y = mapY(panel, sum / alive);
                svg += "<line x1=\"" + coordinate(left + 4) + "\" y1=\"" + coordinate(y) + "\" x2=\""
                    + coordinate(right - 4) + "\" y2=\"" + coordinate(y) + "\" stroke-width=\"2\"/>\n";
            }
            svg += "</g>\n";
        }
        groupStart = groupEnd;
    }
    for (int series = 1; series < CHART_SERIES; ++series)
        drawLegendEntry(svg, series, 70 + 20.0 * (series - 1), true);
    svg += "<text x=\"" + coordinate(LEGEND_X) + "\" y=\"" + coordinate(70 + 20.0 * CHART_SERIES)
        + "\">bar: mean over</text>\n<text x=\"" + coordinate(LEGEND_X) + "\" y=\""
        + coordinate(86 + 20.0 * CHART_SERIES) + "\">the group's runs</text>\n";
    return svg + "</svg>\n";
}

std::string svgCoordinate(double value)
{
    return coordinate(value);
}

std::string svgEscaped(const std::string& text)
{
    return escapeXml(text);
}

std::string svgOpened(double height, const std::string& title)
{
    return openSvg(height, title);
}
