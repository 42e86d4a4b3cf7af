#include "lab/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

const char* const CHART_SERIES_NAMES[CHART_SERIES] = {
    "population", "gene0", "gene1", "gene2", "gene3", "gene4", "gene5", "size",
};

// Colours far apart in hue so that six genes stay apart; size in black.
static const char* const SERIES_COLOURS[CHART_SERIES] = {
    "#333333", "#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#17becf", "#000000",
};

// So many points per line are more than a screen shows.
constexpr std::size_t MAX_POINTS = 1500;

constexpr double CHART_WIDTH = 900;
constexpr double PLOT_LEFT = 80;
constexpr double PLOT_RIGHT = 760;
constexpr double LEGEND_X = 780;

struct Panel {
    double top;
    double bottom;
    double low;
    double high;
};

struct Axis {
    double low;
    double high;
};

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

static std::string escapeXml(const std::string& text)
{
    std::string out;
    for (char c : text) {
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

// A step of 1, 2 or 5 times a power of ten giving about five ticks.
static double tickStep(double span)
{
    if (span <= 0)
        return 1;
    double raw = span / 5;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    double fraction = raw / power;
    return (fraction < 1.5 ? 1 : fraction < 3.5 ? 2 : fraction < 7.5 ? 5 : 10) * power;
}

// Widens a value range to whole ticks, and an empty one to a visible one.
static Axis roundedAxis(double low, double high)
{
    if (!(low <= high)) {
        low = 0;
        high = 1;
    }
    if (high - low < 1e-9) {
        low -= 1;
        high += 1;
    }
    double step = tickStep(high - low);
    return Axis{std::floor(low / step) * step, std::ceil(high / step) * step};
}

static double mapY(const Panel& panel, double value)
{
    return panel.bottom - (value - panel.low) / (panel.high - panel.low) * (panel.bottom - panel.top);
}

static double mapX(const Axis& axis, double value)
{
    return PLOT_LEFT + (value - axis.low) / (axis.high - axis.low) * (PLOT_RIGHT - PLOT_LEFT);
}

static void drawFrame(std::string& svg, const Panel& panel, const std::string& label)
{
    svg += "<rect x=\"" + coordinate(PLOT_LEFT) + "\" y=\"" + coordinate(panel.top) + "\" width=\""
        + coordinate(PLOT_RIGHT - PLOT_LEFT) + "\" height=\"" + coordinate(panel.bottom - panel.top)
        + "\" fill=\"none\" stroke=\"#999999\"/>\n";
    double step = tickStep(panel.high - panel.low);
    for (double tick = panel.low; tick <= panel.high + step * 1e-6; tick += step) {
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

static void drawXAxis(std::string& svg, const Axis& axis, double y, const std::string& label)
{
    double step = tickStep(axis.high - axis.low);
    for (double tick = axis.low; tick <= axis.high + step * 1e-6; tick += step) {
        double x = mapX(axis, tick);
        svg += "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y + 16) + "\" text-anchor=\"middle\">"
            + number(tick) + "</text>\n";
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
        + "<text x=\"" + coordinate((PLOT_LEFT + PLOT_RIGHT) / 2) + "\" y=\"24\" text-anchor=\"middle\" font-size=\"15\">"
        + escapeXml(title) + "</text>\n";
}

static double seriesValue(const RunRow& row, int series)
{
    if (series == 0)
        return row.population;
    if (series <= GENE_COUNT)
        return rowMean(row.geneSums[series - 1], row.population);
    return rowMean(row.sizeSum, row.population);
}

std::string runChartSvg(const std::string& title, const std::vector<RunRow>& rows)
{
    std::size_t stride = std::max<std::size_t>(1, (rows.size() + MAX_POINTS - 1) / MAX_POINTS);
    std::vector<std::size_t> picked;
    for (std::size_t i = 0; i < rows.size(); i += stride)
        picked.push_back(i);
    if (!rows.empty() && picked.back() != rows.size() - 1)
        picked.push_back(rows.size() - 1);

    double lastGeneration = rows.empty() ? 0 : rows.back().generation;
    Axis generations{0, lastGeneration > 0 ? lastGeneration : 1};
    double peak = 0;
    double low = 1e300;
    double high = -1e300;
    for (std::size_t i : picked) {
        peak = std::max(peak, static_cast<double>(rows[i].population));
        if (rows[i].population == 0)
            continue;
        for (int series = 1; series < CHART_SERIES; ++series) {
            low = std::min(low, seriesValue(rows[i], series));
            high = std::max(high, seriesValue(rows[i], series));
        }
    }
    Axis populationAxis = roundedAxis(0, peak);
    Axis meanAxis = roundedAxis(low, high);
    Panel panels[2] = {{50, 250, populationAxis.low, populationAxis.high}, {280, 560, meanAxis.low, meanAxis.high}};

    std::string svg = openSvg(620, title);
    drawFrame(svg, panels[0], "number of bugs");
    drawFrame(svg, panels[1], "mean gene value and size");
    drawXAxis(svg, generations, panels[1].bottom, "generation");
    for (int series = 0; series < CHART_SERIES; ++series) {
        const Panel& panel = panels[series == 0 ? 0 : 1];
        std::string points;
        for (std::size_t i : picked) {
            if (series > 0 && rows[i].population == 0)
                continue;
            if (!points.empty())
                points += ' ';
            points += coordinate(mapX(generations, rows[i].generation)) + ","
                + coordinate(mapY(panel, seriesValue(rows[i], series)));
        }
        svg += std::string("<polyline data-series=\"") + CHART_SERIES_NAMES[series] + "\" fill=\"none\" stroke=\""
            + SERIES_COLOURS[series] + "\" stroke-width=\"1.5\""
            + (series == CHART_SERIES - 1 ? " stroke-dasharray=\"5 3\"" : "") + " points=\"" + points + "\"/>\n";
        drawLegendEntry(svg, series, series == 0 ? 70 : 300 + 20.0 * (series - 1), false);
    }
    return svg + "</svg>\n";
}

struct FinalMeans {
    bool alive;
    double values[CHART_SERIES]; // population, genes, size
};

static FinalMeans finalMeans(const SummaryEntry& entry)
{
    std::vector<std::string> fields = splitCsvLine(entry.line);
    FinalMeans means{false, {}};
    if (fields.size() != 14 || fields[5].empty())
        return means;
    means.alive = true;
    for (int series = 0; series < CHART_SERIES; ++series)
        means.values[series] = std::atof(fields[4 + series].c_str());
    return means;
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
    Axis meanAxis = roundedAxis(low, high);
    Panel panel{50, 460, meanAxis.low, meanAxis.high};
    Axis runs{-0.5, std::max<double>(static_cast<double>(entries.size()) - 0.5, 0.5)};

    std::string svg = openSvg(540, "final gene and size means of every run");
    drawFrame(svg, panel, "final mean gene value and size");
    svg += "<text x=\"" + coordinate((PLOT_LEFT + PLOT_RIGHT) / 2) + "\" y=\"" + coordinate(panel.bottom + 48)
        + "\" text-anchor=\"middle\">run (seeds in order), grouped by settings file</text>\n";

    std::size_t groupStart = 0;
    while (groupStart < entries.size()) {
        std::size_t groupEnd = groupStart;
        while (groupEnd < entries.size() && entries[groupEnd].file == entries[groupStart].file)
            ++groupEnd;
        double left = mapX(runs, groupStart - 0.5);
        double right = mapX(runs, groupEnd - 0.5);
        int alive = 0;
        for (std::size_t i = groupStart; i < groupEnd; ++i)
            alive += means[i].alive ? 1 : 0;
        if (groupStart > 0)
            svg += "<line x1=\"" + coordinate(left) + "\" y1=\"" + coordinate(panel.top) + "\" x2=\""
                + coordinate(left) + "\" y2=\"" + coordinate(panel.bottom) + "\" stroke=\"#999999\"/>\n";
        std::string stem = std::filesystem::path(entries[groupStart].file).stem().string();
        svg += "<text x=\"" + coordinate((left + right) / 2) + "\" y=\"" + coordinate(panel.bottom + 18)
            + "\" text-anchor=\"middle\">" + escapeXml(stem) + " (" + std::to_string(alive) + " of "
            + std::to_string(groupEnd - groupStart) + " alive)</text>\n";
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
