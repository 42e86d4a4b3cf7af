/*
 * Turns the clade shares of a run into two SVG pictures over one horizontal scale of generations:
 * nested bands for the lines of descent, and a strip of coloured cells per trait. Both first thin
 * the generations to at most MAX_COLUMNS rows, and xOf then places what they draw. The strips take
 * their counts from CSV text, matched to the shares by generation number. The SVG grows as one
 * string in painting order, so later shapes cover earlier ones. Without generations both stop
 * before drawing, because xOf and the axis read the first and last one.
 */
#include "lab/lineage_pictures.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>

#include "lab/svg_chart.h"
#include "world/world.h"

constexpr double PLOT_LEFT = 80;
constexpr double PLOT_RIGHT = 700;
constexpr double LEGEND_X = 720;
// The plot is 620 pixels wide, so 300 columns leave about two pixels for each.
constexpr std::size_t MAX_COLUMNS = 300;
constexpr std::size_t MAX_LEGEND = 16;

// Maps a generation linearly onto the plot; shares.generations must not be empty. With generations
// 0 to 1000, generation 250 lands at 80 + 0.25 * 620 = 235. Nothing is clamped, so a generation
// before the first falls left of the plot.
static double xOf(const CladeShares& shares, double generation)
{
    const double first = shares.generations.front();
    const double last = shares.generations.back();
    // A single generation would give a span of 0 and a division by it; with 1 it lands on
    // PLOT_LEFT.
    const double span = last > first ? last - first : 1;
    return PLOT_LEFT + (generation - first) / span * (PLOT_RIGHT - PLOT_LEFT);
}

// Appends "x,y" to the points of a polygon or a polyline, a space before all
// but the first.
static void appendPoint(std::string& points, double x, double y)
{
    if (!points.empty())
        points += ' ';
    points += svgCoordinate(x);
    points += ',';
    points += svgCoordinate(y);
}

static void drawGenerationAxis(std::string& svg, const CladeShares& shares, double y)
{
    const std::int64_t first = shares.generations.front();
    const std::int64_t last = shares.generations.back();
    // Labels stand at the quarters, rounded down to whole generations: 0 to 1000 gives 0, 250,
    // 500, 750 and 1000. When there is one generation only, the second label would repeat the
    // first, so the loop ends there.
    for (int quarter = 0; quarter <= 4; ++quarter) {
        const std::int64_t generation = first + (last - first) * quarter / 4;
        if (quarter > 0 && generation == first)
            break;
        // The outer labels are anchored at their inner side, so that they do not stick out past
        // the plot's edges.
        const char* anchor = quarter == 0 ? "start" : quarter == 4 ? "end" : "middle";
        svg += "<text x=\"" + svgCoordinate(xOf(shares, static_cast<double>(generation))) + "\" y=\""
            + svgCoordinate(y + 16) + "\" text-anchor=\"" + anchor + "\">" + std::to_string(generation)
            + "</text>\n";
    }
    svg += "<text x=\"" + svgCoordinate((PLOT_LEFT + PLOT_RIGHT) / 2) + "\" y=\"" + svgCoordinate(y + 34)
        + "\" text-anchor=\"middle\">generation</text>\n";
}

// The text and colour go into the SVG unescaped; the callers here pass fixed words, numbers and
// colour codes. y is the middle of the legend line: the box spans y - 8 to y + 2.
static void drawSwatch(std::string& svg, double y, const std::string& colour, const std::string& text)
{
    svg += "<rect x=\"" + svgCoordinate(LEGEND_X) + "\" y=\"" + svgCoordinate(y - 8)
        + "\" width=\"14\" height=\"10\" fill=\"" + colour + "\"/>\n";
    svg += "<text x=\"" + svgCoordinate(LEGEND_X + 20) + "\" y=\"" + svgCoordinate(y + 1) + "\">" + text
        + "</text>\n";
}

// Draws the bands in the order mullerBands gives them, parents first, so that a nested clade is
// painted over its ancestor. The legend is then built downwards from counts gathered on the way.
std::string mullerSvg(const std::string& title, const CladeShares& shares)
{
    constexpr double top = 50;
    constexpr double height = 360;
    std::string svg = svgOpened(top + height + 60, title);
    if (shares.generations.empty())
        return svg + "</svg>\n";
    // Two kinds of index meet below: rows[k] is a row of shares, while k itself is a column of the
    // picture and indexes a band's top and bottom.
    const std::vector<std::size_t> rows = pickedRows(shares.generations.size(), MAX_COLUMNS);
    const std::vector<MullerBand> bands = mullerBands(shares, rows, height);
    const BandColours colours = mullerBandColours(bands, height);
    svg += "<rect x=\"" + svgCoordinate(PLOT_LEFT) + "\" y=\"" + svgCoordinate(top) + "\" width=\""
        + svgCoordinate(PLOT_RIGHT - PLOT_LEFT) + "\" height=\"" + svgCoordinate(height)
        + "\" fill=\"#f2f2f2\" stroke=\"#999999\"/>\n";
    std::size_t founders = 0;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const MullerBand& band = bands[b];
        // Counts founder lines, not bands: a pooled band adds all the lines in it, a founder's own
        // band 1 and a nested clade 0.
        founders += band.pooled > 0 ? static_cast<std::size_t>(band.pooled) : band.parent < 0 ? 1 : 0;
        // The columns this band covers, from its first row on. Trailing empty ones are dropped
        // except the first: thicknesses 5, 3, 0, 0, 0 leave 5, 3, 0, so the band closes to nothing
        // instead of being cut off.
        std::vector<std::size_t> shown;
        for (std::size_t k = 0; k < rows.size(); ++k)
            if (rows[k] >= static_cast<std::size_t>(band.firstRow))
                shown.push_back(k);
        // a line that died out ends one column after its last bug
        while (shown.size() > 1 && band.bottom[shown[shown.size() - 2]] - band.top[shown[shown.size() - 2]] <= 0)
            shown.pop_back();
        if (shown.empty())
            continue;
        // The outline goes from the origin along the top edge to the right and comes back along
        // the bottom edge.
        std::string points;
        // from the clade's origin, where it is the two daughters of a split
        const double start = (band.top[shown.front()] + band.bottom[shown.front()]) / 2;
        appendPoint(points, xOf(shares, band.origin), top + start);
        for (std::size_t k : shown)
            appendPoint(points, xOf(shares, shares.generations[rows[k]]), top + band.top[k]);
        // Backwards, since running the bottom edge left to right as well would make the polygon
        // cross itself.
        for (auto k = shown.rbegin(); k != shown.rend(); ++k)
            appendPoint(points, xOf(shares, shares.generations[rows[*k]]), top + band.bottom[*k]);
        svg += "<polygon data-clade=\"" + std::to_string(band.id) + "\" points=\"" + points + "\" fill=\""
            + colours.fill[b] + "\" stroke=\"white\" stroke-width=\"0.4\"/>\n";
    }
    // y is the next free legend line; each entry moves it down by what it used, so an entry left
    // out leaves no hole.
    double y = top + 8;
    for (std::size_t k = 0; k < colours.survivors.size() && k < MAX_LEGEND; ++k, y += 16) {
        const MullerBand& band = bands[colours.survivors[k]];
        drawSwatch(svg, y, colours.fill[colours.survivors[k]], "line " + std::to_string(band.id));
    }
    // With 20 survivors, 16 get a swatch and this line says "and 4 more lines".
    if (colours.survivors.size() > MAX_LEGEND) {
        svg += "<text x=\"" + svgCoordinate(LEGEND_X) + "\" y=\"" + svgCoordinate(y) + "\">and "
            + std::to_string(colours.survivors.size() - MAX_LEGEND) + " more lines</text>\n";
        y += 16;
    }
    // Only the first band is asked, so this counts on mullerBands putting the pooled band there.
    const std::int32_t pooled = bands.empty() ? 0 : bands[0].pooled;
    if (pooled > 0) {
        drawSwatch(svg, y, "#dddddd", std::to_string(pooled) + " lines together");
        y += 16;
    }
    // The founders that are neither survivors nor pooled. With 33 founders, 2 survivors and 30
    // pooled, 1 died out. The comparison also keeps the unsigned subtraction below from wrapping.
    if (founders > colours.survivors.size() + static_cast<std::size_t>(pooled)) {
        drawSwatch(svg, y, "#9a9a9a",
                   std::to_string(founders - colours.survivors.size() - static_cast<std::size_t>(pooled))
                       + " lines died out");
        y += 16;
    }
    if (!colours.survivors.empty()) {
        drawSwatch(svg, y + 8, lightenedColour(colours.fill[colours.survivors[0]].c_str(), 0.45), "a clade nested in");
        svg += "<text x=\"" + svgCoordinate(LEGEND_X + 20) + "\" y=\"" + svgCoordinate(y + 23)
            + "\">its line, shades</text>\n<text x=\"" + svgCoordinate(LEGEND_X + 20) + "\" y=\""
            + svgCoordinate(y + 37) + "\">alternating by level</text>\n";
        y += 52;
    }
    // The nested clades are the bands that belong to no founder. With 9 bands, 30 lines pooled in
    // one of them and 3 founders with their own, founders is 33 and the sum 9 - 33 + 30 - 1 = 5.
    // The step below zero wraps in unsigned arithmetic and comes back with the addition.
    svg += "<text x=\"" + svgCoordinate(LEGEND_X) + "\" y=\"" + svgCoordinate(y + 8) + "\">"
        + std::to_string(bands.size() - founders + static_cast<std::size_t>(pooled) - (pooled > 0 ? 1 : 0)) + " clades held</text>\n<text x=\"" + svgCoordinate(LEGEND_X)
        + "\" y=\"" + svgCoordinate(y + 22) + "\">a tenth of the living</text>\n";
    svg += "<text x=\"20\" y=\"" + svgCoordinate(top + height / 2)
        + "\" text-anchor=\"middle\" transform=\"rotate(-90 20 " + svgCoordinate(top + height / 2)
        + ")\">share of the living</text>\n";
    drawGenerationAxis(svg, shares, top + height);
    return svg + "</svg>\n";
}

// The genes come first, and size has the last index, GENE_COUNT.
constexpr int TRAITS = GENE_COUNT + 1;

struct GeneCell {
    std::int32_t value;
    std::int32_t count;
};

// Parses "generation,trait,value,count" lines into cells per trait, keyed by
// generation.
static std::array<std::map<std::int32_t, std::vector<GeneCell>>, TRAITS> geneCells(const std::string& csv)
{
    std::array<std::map<std::int32_t, std::vector<GeneCell>>, TRAITS> cells;
    // The search for the first newline skips the heading line; each pass then starts one past the
    // newline found before.
    std::size_t line = csv.find('\n');
    while (line != std::string::npos && line + 1 < csv.size()) {
        const std::size_t start = line + 1;
        line = csv.find('\n', start);
        const std::string text = csv.substr(start, line == std::string::npos ? std::string::npos : line - start);
        const std::size_t a = text.find(',');
        const std::size_t b = text.find(',', a + 1);
        const std::size_t c = text.find(',', b + 1);
        if (a == std::string::npos || b == std::string::npos || c == std::string::npos)
            continue;
        const std::string trait = text.substr(a + 1, b - a - 1);
        // A name of five characters is placed by its last one, so gene3 gives '3' - '0' = 3. Other
        // lengths get -1 and the line is dropped, as is one with fewer than three commas.
        const int k = trait == "size" ? GENE_COUNT : trait.size() == 5 ? trait[4] - '0' : -1;
        if (k < 0 || k >= TRAITS)
            continue;
        // from_chars leaves its target alone when a field does not start with a number, so such a
        // field counts as 0. It also stops at the first character that is no digit, so a carriage
        // return at the end does no harm.
        std::int32_t generation = 0;
        GeneCell cell{};
        std::from_chars(text.data(), text.data() + a, generation);
        std::from_chars(text.data() + b + 1, text.data() + c, cell.value);
        std::from_chars(text.data() + c + 1, text.data() + text.size(), cell.count);
        cells[static_cast<std::size_t>(k)][generation].push_back(cell);
    }
    return cells;
}

// White to dark blue: one hue, so that the share reads the same to everyone.
static std::string shareColour(double share)
{
    // The square root spreads the small shares: 0.01 already goes a tenth of the way to dark, 0.25
    // half of it. The clamp comes first, as a negative share has no root and one above 1 would
    // leave the two hex digits of a channel.
    const double t = std::sqrt(std::clamp(share, 0.0, 1.0));
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(247 - t * (247 - 8)),
                  static_cast<int>(251 - t * (251 - 48)), static_cast<int>(255 - t * (255 - 107)));
    return text;
}

// Gives each trait its own vertical scale, from the lowest to the highest value in the picked
// rows. Values that occur only in rows between them do not widen it.
std::string geneStripsSvg(const std::string& title, const std::string& geneCsv, const CladeShares& shares)
{
    constexpr double top = 50;
    constexpr double strip = 90;
    constexpr double gap = 22;
    const double height = top + TRAITS * (strip + gap) + 40;
    std::string svg = svgOpened(height, title);
    if (shares.generations.empty())
        return svg + "</svg>\n";
    const auto cells = geneCells(geneCsv);
    const std::vector<std::size_t> rows = pickedRows(shares.generations.size(), MAX_COLUMNS);
    // The order must match the indices geneCells gives out. A larger GENE_COUNT would leave null
    // names at the end, so the list has to grow with it.
    static const char* const NAMES[TRAITS] = {"gene0", "gene1", "gene2", "gene3", "gene4", "gene5", "size"};
    for (int k = 0; k < TRAITS; ++k) {
        const double y0 = top + k * (strip + gap);
        const auto& byGeneration = cells[static_cast<std::size_t>(k)];
        std::int32_t low = 0;
        std::int32_t high = 0;
        bool any = false;
        for (std::size_t row : rows)
            if (auto found = byGeneration.find(shares.generations[row]); found != byGeneration.end())
                for (const GeneCell& cell : found->second) {
                    low = any ? std::min(low, cell.value) : cell.value;
                    high = any ? std::max(high, cell.value) : cell.value;
                    any = true;
                }
        svg += "<rect x=\"" + svgCoordinate(PLOT_LEFT) + "\" y=\"" + svgCoordinate(y0) + "\" width=\""
            + svgCoordinate(PLOT_RIGHT - PLOT_LEFT) + "\" height=\"" + svgCoordinate(strip)
            + "\" fill=\"white\" stroke=\"#999999\"/>\n";
        svg += "<text x=\"" + svgCoordinate(PLOT_LEFT - 8) + "\" y=\"" + svgCoordinate(y0 + strip / 2 + 4)
            + "\" text-anchor=\"end\">" + NAMES[k] + "</text>\n";
        if (!any)
            continue;
        svg += "<text x=\"" + svgCoordinate(PLOT_LEFT - 8) + "\" y=\"" + svgCoordinate(y0 + 10)
            + "\" text-anchor=\"end\" font-size=\"10\">" + std::to_string(high) + "</text>\n";
        svg += "<text x=\"" + svgCoordinate(PLOT_LEFT - 8) + "\" y=\"" + svgCoordinate(y0 + strip)
            + "\" text-anchor=\"end\" font-size=\"10\">" + std::to_string(low) + "</text>\n";
        // One cell per whole value, both ends included: values 8 to 12 give 90 / 5 = 18 pixels
        // each. The + 1 also keeps a trait with a single value from dividing by zero.
        const double cellHeight = strip / (high - low + 1);
        std::string mean;
        svg += "<g shape-rendering=\"crispEdges\" data-trait=\"" + std::string(NAMES[k]) + "\">\n";
        for (std::size_t c = 0; c < rows.size(); ++c) {
            const std::int32_t generation = shares.generations[rows[c]];
            const std::int32_t population = shares.populations[rows[c]];
            auto found = byGeneration.find(generation);
            // A row without cells or without bugs is left blank; the test also protects the
            // divisions by population below.
            if (found == byGeneration.end() || population <= 0)
                continue;
            // a row's cell reaches halfway to its neighbours, on whole
            // pixels so that crisp edges leave no seam between cells
            const double x = xOf(shares, generation);
            // The outermost cells stretch to the plot's edges, having no neighbour on that side.
            const double left =
                c == 0 ? PLOT_LEFT : std::round((x + xOf(shares, shares.generations[rows[c - 1]])) / 2);
            const double right = c + 1 == rows.size()
                                     ? PLOT_RIGHT
                                     : std::round((x + xOf(shares, shares.generations[rows[c + 1]])) / 2);
            double sum = 0;
            // Height is the difference of two rounded edges, not a rounded height, so one cell
            // ends where the next begins. Seven values over 90 pixels give edges 0, 13, 26, 39,
            // 51, 64, 77 and 90.
            for (const GeneCell& cell : found->second) {
                sum += static_cast<double>(cell.value) * cell.count;
                svg += "<rect x=\"" + svgCoordinate(left) + "\" y=\""
                    + svgCoordinate(std::round(y0 + (high - cell.value) * cellHeight)) + "\" width=\""
                    + svgCoordinate(right - left) + "\" height=\""
                    + svgCoordinate(std::round(y0 + (high - cell.value + 1) * cellHeight)
                                    - std::round(y0 + (high - cell.value) * cellHeight))
                    + "\" fill=\""
                    + shareColour(static_cast<double>(cell.count) / population) + "\" data-generation=\""
                    + std::to_string(generation) + "\" data-value=\"" + std::to_string(cell.value)
                    + "\" data-count=\"" + std::to_string(cell.count) + "\"/>\n";
            }
            // Dividing by the population gives the mean only as long as a row's counts add up to
            // it.
            const double average = sum / population;
            // The half puts the line in the middle of a value's cell: with high 12, cells of 18
            // pixels and a mean of 10, it is 2.5 * 18 = 45 pixels down.
            appendPoint(mean, x, y0 + (high - average + 0.5) * cellHeight);
        }
        svg += "</g>\n<polyline points=\"" + mean + "\" fill=\"none\" stroke=\"#D55E00\" stroke-width=\"1.5\"/>\n";
    }
    // the legend: the ramp of shares and the mean's line
    for (int step = 0; step <= 10; ++step)
        svg += "<rect x=\"" + svgCoordinate(LEGEND_X + step * 12) + "\" y=\"" + svgCoordinate(top) + "\" width=\"12\" "
            "height=\"12\" fill=\"" + shareColour(step / 10.0) + "\" stroke=\"#cccccc\" stroke-width=\"0.3\"/>\n";
    svg += "<text x=\"" + svgCoordinate(LEGEND_X) + "\" y=\"" + svgCoordinate(top + 26)
        + "\">share with the value, 0 to 1</text>\n";
    svg += "<line x1=\"" + svgCoordinate(LEGEND_X) + "\" y1=\"" + svgCoordinate(top + 44) + "\" x2=\""
        + svgCoordinate(LEGEND_X + 20) + "\" y2=\"" + svgCoordinate(top + 44)
        + "\" stroke=\"#D55E00\" stroke-width=\"1.5\"/>\n";
    svg += "<text x=\"" + svgCoordinate(LEGEND_X + 26) + "\" y=\"" + svgCoordinate(top + 48) + "\">mean</text>\n";
    // The last strip has no gap after it, so taking one off puts the axis right at its lower edge.
    drawGenerationAxis(svg, shares, top + TRAITS * (strip + gap) - gap);
    return svg + "</svg>\n";
}
