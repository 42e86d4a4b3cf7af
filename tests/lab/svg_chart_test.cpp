// Charts at their limits: a run of one row, values at the ends of an axis,
// counts that are small, and many settings files with long names.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lab/svg_chart.h"
#include "lab_process.h"

namespace fs = std::filesystem;

namespace {

// Edges in the chart's own coordinates, where y grows downwards, so top is the smaller number.
struct Box {
    double left, top, right, bottom;
};

std::vector<double> numbersOf(const std::string& text)
{
    std::vector<double> numbers;
    std::regex number("-?[0-9.]+");
    for (std::sregex_iterator at(text.begin(), text.end(), number), end; at != end; ++at)
        numbers.push_back(std::stod(at->str()));
    return numbers;
}

// The plot frames: rectangles without fill.
std::vector<Box> frames(const std::string& svg)
{
    std::vector<Box> boxes;
    // The attributes must follow each other in exactly this order, with fill="none" last. That
    // keeps filled rectangles such as bars or backgrounds out of the result.
    std::regex frame("<rect x=\"([0-9.]+)\" y=\"([0-9.]+)\" width=\"([0-9.]+)\" height=\"([0-9.]+)\" fill=\"none\"");
    for (std::sregex_iterator at(svg.begin(), svg.end(), frame), end; at != end; ++at) {
        double x = std::stod((*at)[1]);
        double y = std::stod((*at)[2]);
        // The SVG gives a width and a height, the tests compare edges: x 80 with width 680 becomes
        // right 760.
        boxes.push_back(Box{x, y, x + std::stod((*at)[3]), y + std::stod((*at)[4])});
    }
    return boxes;
}

// Every point drawn: the polylines' points and the marks of lone points.
std::vector<std::pair<double, double>> points(const std::string& svg)
{
    std::vector<std::pair<double, double>> all;
    std::regex line("points=\"([^\"]*)\"");
    for (std::sregex_iterator at(svg.begin(), svg.end(), line), end; at != end; ++at) {
        std::vector<double> numbers = numbersOf((*at)[1]);
        // Even positions are x, odd ones y. The bound i + 1 keeps a number without a partner from
        // being read past the end.
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
            all.emplace_back(numbers[i], numbers[i + 1]);
    }
    // A series with a single value has no second point to draw a line to, so it shows up as a
    // circle and is collected separately.
    std::regex mark("<circle[^>]* cx=\"([0-9.]+)\" cy=\"([0-9.]+)\"");
    for (std::sregex_iterator at(svg.begin(), svg.end(), mark), end; at != end; ++at)
        all.emplace_back(std::stod((*at)[1]), std::stod((*at)[2]));
    return all;
}

// The tick labels at the left of a frame and under the lowest one.
std::vector<std::string> tickLabels(const std::string& svg, const char* anchor, double from, double to)
{
    std::vector<std::string> labels;
    // The anchor tells the axes apart: "end" for labels that stop at the left side of a frame,
    // "middle" for those centred under a tick.
    std::regex text("<text x=\"([0-9.]+)\" y=\"([0-9.]+)\" text-anchor=\"" + std::string(anchor) + "\">([^<]*)</text>");
    for (std::sregex_iterator at(svg.begin(), svg.end(), text), end; at != end; ++at) {
        double y = std::stod((*at)[2]);
        // Labels of both frames can share an anchor, so the band of y from the caller picks the
        // axis.
        if (y >= from && y <= to)
            labels.push_back((*at)[3]);
    }
    return labels;
}

// Asks for two pixels of room on every side, so a point on the frame's line fails: with left at
// 80, an x of 81 is refused and 82 accepted.
bool insideWithRoom(const std::vector<Box>& boxes, double x, double y)
{
    for (const Box& box : boxes)
        if (x >= box.left + 2 && x <= box.right - 2 && y >= box.top + 2 && y <= box.bottom - 2)
            return true;
    return false;
}

// Makes a row whose gene sums are all the same. These are sums over the population, not means:
// with a population of 15 a sum of 3 stands for a mean of 0.2. The size sum equals the population,
// which makes the mean size 1 wherever bugs live, and fields not set here stay zero.
RunRow row(std::int32_t generation, std::int32_t population, std::int64_t geneSum)
{
    RunRow r{};
    r.generation = generation;
    r.population = population;
    for (std::int64_t& sum : r.geneSums)
        sum = geneSum;
    r.sizeSum = population;
    return r;
}

// Does nothing where xmllint is not installed, so the other checks of a test still run there. With
// --noout the tool prints only complaints, hence the empty string for a well-formed chart. The
// name becomes a file name.
void expectValidXml(const std::string& svg, const std::string& name)
{
    if (!haveXmllint())
        return;
    fs::path file = freshFolder("svg") / name;
    writeBytes(file, svg);
    EXPECT_EQ(xmllint({"--noout", file.string()}), "") << name;
}

} // namespace

// Each case goes through the same checks: two frames, enough points, every point clear of the
// frame lines, and ticks that are whole numbers. The first two cases hold one row, where the span
// of generations is zero and a scale must not divide by it.
TEST(RunChart, DrawsEveryPointInsideItsFrameWithWholeTicksForCounts)
{
    struct Case {
        const char* what;
        std::vector<RunRow> rows;
    } cases[] = {
        {"no_bugs_no_turns", {row(0, 0, 0)}},
        {"one_row_with_bugs", {row(0, 16, 0)}},
        {"three_turns", {row(0, 16, 0), row(1, 16, 1), row(2, 15, 3), row(3, 14, 5)}},
        // the peak and the last generation lie on whole ticks: drawn on the frame without padding
        {"values_at_the_limits", {row(0, 10, -20), row(500, 1000, 40), row(1000, 500, 10)}},
    };
    for (const Case& c : cases) {
        std::string svg = runChartSvg(c.what, c.rows);
        expectValidXml(svg, std::string(c.what) + ".svg");
        std::vector<Box> boxes = frames(svg);
        // Stops here on another count, because boxes[0] and boxes[1] are indexed below: the upper
        // frame for the population, the lower one for the generation axis.
        ASSERT_EQ(boxes.size(), 2u) << c.what;
        std::vector<std::pair<double, double>> drawn = points(svg);
        // a lone row is a point of every series that has a value
        std::size_t series = c.rows.size() * (c.rows.back().population == 0 ? 1 : CHART_SERIES);
        // With bugs alive at the end, the four rows of three_turns must give at least four points
        // for every series. With a last population of 0 only the population is sure to have a
        // value, so one point a row is enough.
        EXPECT_GE(drawn.size(), series) << c.what;
        for (auto [x, y] : drawn)
            EXPECT_TRUE(insideWithRoom(boxes, x, y)) << c.what << ": " << x << "," << y << " is on or off a frame";
        // One row cannot make a line, so the population has to appear as a circle that carries its
        // series name.
        if (c.rows.size() == 1) {
            EXPECT_NE(svg.find("<circle data-series=\"population\""), std::string::npos) << c.what;
        }
        // bugs and generations are counted: no tick between two whole numbers
        std::vector<std::string> counts = tickLabels(svg, "end", boxes[0].top, boxes[0].bottom + 5);
        // The generation labels stand just below the lower frame; the band ends 20 pixels down to
        // leave out text further below.
        std::vector<std::string> generations = tickLabels(svg, "middle", boxes[1].bottom + 1, boxes[1].bottom + 20);
        EXPECT_GE(counts.size(), 2u) << c.what;
        EXPECT_GE(generations.size(), 2u) << c.what;
        // Digits alone are allowed, so "2.5", "-1" and "1e3" would all fail.
        for (const std::vector<std::string>* labels : {&counts, &generations})
            for (const std::string& label : *labels)
                EXPECT_EQ(label.find_first_not_of("0123456789"), std::string::npos) << c.what << ": tick " << label;
        // The population axis starts at zero even where the smallest count is well above it, as in
        // three_turns with 14 to 16 bugs.
        EXPECT_EQ(counts.front(), "0") << c.what;
    }
}

// Twelve groups of three seeds share the width, ten of them with names far too long for their
// place. The test measures the labels against the gaps between group centres and looks for the
// full names in the tooltips.
TEST(SummaryChart, LabelsOfManyLongNamesFitTheirGroupsAndKeepTheNameAsATooltip)
{
    std::vector<SummaryEntry> entries;
    std::vector<std::string> stems;
    for (int file = 0; file < 10; ++file) {
        // The two escaped bytes are one accented letter in UTF-8, so bytes and characters differ
        // in number. Only the last digit tells the ten stems apart, which is why a shortened label
        // must keep its end.
        std::string stem = "an-experiment-with-a-rather-long-name-\xc3\xa9-" + std::to_string(file);
        stems.push_back(stem);
        for (int seed = 1; seed <= 3; ++seed) {
            std::string path = "experiments/" + stem + ".gnt";
            entries.push_back(SummaryEntry{path, seed,
                                           path + "," + std::to_string(seed) + ",50,limit,10,1,2,3,-1,-2,0.5,1.5,900,0.1"});
        }
    }
    // a short name and a name with control bytes
    for (const char* stem : {"dry", "\x1b[31mred"})
        for (int seed = 1; seed <= 3; ++seed)
            entries.push_back(SummaryEntry{std::string(stem) + ".gnt", seed,
                                           std::string(stem) + ".gnt," + std::to_string(seed) + ",50,extinct,0,,,,,,,,0,0.1"});
    std::string svg = summaryChartSvg(entries);
    expectValidXml(svg, "summary.svg");

    // Here text-anchor comes before y, the other way round from the tick labels that tickLabels
    // matches, so this pattern picks up no ticks.
    std::regex label("<text x=\"([0-9.]+)\" text-anchor=\"middle\" y=\"([0-9.]+)\"[^>]*>([^<]*)</text>");
    std::vector<double> centres;
    std::vector<std::string> names;
    // Text of the same shape at y 480 or below is skipped; what remains is one name a group, from
    // left to right.
    for (std::sregex_iterator at(svg.begin(), svg.end(), label), end; at != end; ++at)
        if (std::stod((*at)[2]) < 480) {
            centres.push_back(std::stod((*at)[1]));
            names.push_back((*at)[3]);
        }
    // Three seeds of a file share one label: ten long names and two short ones. The fixed indexes
    // below rely on this count.
    ASSERT_EQ(names.size(), 12u);
    // 7 pixels a character at the chart's font size: every label within its group
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        // Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx: of
        // the bytes C3 A9 only the first counts.
        auto characters = [](const std::string& text) {
            return static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
            }));
        };
        double gap = centres[i + 1] - centres[i];
        // A centred label reaches half its width towards its neighbour, so the two halves together
        // must fit the gap: 12 and 8 characters need (12 + 8) / 2 * 7 = 70 pixels.
        EXPECT_LE((characters(names[i]) + characters(names[i + 1])) / 2 * 7, gap) << names[i] << " / " << names[i + 1];
    }
    for (int file = 0; file < 10; ++file) {
        // shortened, the end that tells them apart kept, the whole name in a tooltip
        EXPECT_NE(names[static_cast<std::size_t>(file)], stems[static_cast<std::size_t>(file)]);
        EXPECT_EQ(names[static_cast<std::size_t>(file)].substr(names[static_cast<std::size_t>(file)].size() - 2),
                  std::string("-").append(std::to_string(file)));
        EXPECT_NE(svg.find("<title>" + stems[static_cast<std::size_t>(file)] + "</title>"), std::string::npos);
    }
    EXPECT_EQ(names[10], "dry");
    // XML 1.0 cannot hold the escape byte at all, so it has to appear as the four visible
    // characters \x1b, and the raw byte nowhere in the chart.
    EXPECT_NE(svg.find("<title>\\x1b[31mred</title>"), std::string::npos);
    EXPECT_EQ(svg.find('\x1b'), std::string::npos);
}

namespace {

// The x of every point of the lines whose attribute names them ("data-series"
// or "data-history"), in the order drawn.
std::vector<double> lineXs(const std::string& svg, const std::string& attribute)
{
    std::vector<double> xs;
    std::regex line("<polyline " + attribute + "=\"population\"[^>]* points=\"([^\"]*)\"");
    for (std::sregex_iterator at(svg.begin(), svg.end(), line), end; at != end; ++at) {
        std::vector<double> numbers = numbersOf((*at)[1]);
        for (std::size_t i = 0; i < numbers.size(); i += 2)
            xs.push_back(numbers[i]);
    }
    return xs;
}

// Steps from first to last and adds the last generation if the step misses it: 20000 to 22740 by
// 100 gives 28 rows up to 22700 and a 29th at 22740. It needs first <= last, since an empty list
// has no last row. The population stays positive below generation 36,000.
std::vector<RunRow> rowsFrom(std::int32_t first, std::int32_t last, std::int32_t every)
{
    std::vector<RunRow> rows;
    for (std::int32_t generation = first; generation <= last; generation += every)
        rows.push_back(row(generation, 900 - generation / 40, generation / 10));
    if (rows.back().generation != last)
        rows.push_back(row(last, 10, 3));
    return rows;
}

std::vector<std::string> generationTicks(const std::string& svg)
{
    std::vector<Box> boxes = frames(svg);
    return tickLabels(svg, "middle", boxes[1].bottom + 1, boxes[1].bottom + 20);
}

} // namespace

// A run that went on from generation 20,000: its axis starts there unless
// the rows before are drawn, and the rows before share the run's axis.
TEST(RunChart, TheGenerationAxisSpansTheRowsDrawn)
{
    std::vector<RunRow> resumed = rowsFrom(20000, 22740, 100);
    ChartHistory branch{true, 20000, "garden=0", rowsFrom(0, 20000, 100)};
    ChartHistory plain{true, 20000, "", rowsFrom(0, 20000, 100)};
    struct Case {
        const char* what;
        ChartHistory history;
        const char* firstTick;
        const char* lastTick;
    } cases[] = {
        {"own_rows", {}, "20000", "22500"},
        {"branch", branch, "0", "20000"},
        {"plain_resume_with_history", plain, "0", "20000"},
        // a history the state did not carry: the mark alone, at the axis' start
        {"branch_without_rows", {true, 20000, "garden=0", {}}, "20000", "22500"},
    };
    for (const Case& c : cases) {
        std::string svg = runChartSvg(c.what, resumed, c.history);
        expectValidXml(svg, std::string(c.what) + ".svg");
        std::vector<std::string> ticks = generationTicks(svg);
        ASSERT_GE(ticks.size(), 3u) << c.what;
        EXPECT_EQ(ticks.front(), c.firstTick) << c.what;
        EXPECT_EQ(ticks.back(), c.lastTick) << c.what;
        for (const std::string& tick : ticks)
            if (c.history.rows.empty()) {
                EXPECT_GE(std::stoi(tick), 20000) << c.what << ": tick " << tick;
            }

        // the lines reach both ends of the plot
        std::vector<double> own = lineXs(svg, "data-series");
        std::vector<double> before = lineXs(svg, "data-history");
        // One point for each row also means that no row was dropped and the line was drawn once.
        ASSERT_EQ(own.size(), resumed.size()) << c.what;
        ASSERT_EQ(before.size(), c.history.rows.size()) << c.what;
        double left = before.empty() ? own.front() : before.front();
        // 80 and 760 are the sides of the plot and 8 its padding. The tolerance covers coordinates
        // rounded to one decimal.
        EXPECT_NEAR(left, 80 + 8, 0.05) << c.what;
        EXPECT_NEAR(own.back(), 760 - 8, 0.05) << c.what;
        // one axis for both: the history ends where the run begins, at the mark
        std::smatch mark;
        bool marked = std::regex_search(svg, mark, std::regex("<g data-mark=\"20000\">\n<line x1=\"([0-9.]+)\""));
        ASSERT_EQ(marked, c.history.marked) << c.what;
        if (marked) {
            EXPECT_NEAR(std::stod(mark[1]), own.front(), 0.05) << c.what;
        }
        if (!before.empty()) {
            // The last row of the history and the first of the run are both generation 20,000, so
            // a shared axis puts them at the same x.
            EXPECT_NEAR(before.back(), own.front(), 0.05) << c.what;
        }
        bool labelled = svg.find(">garden=0</text>") != std::string::npos;
        // A plain resume is marked but has an empty label, so mark and label are checked apart.
        EXPECT_EQ(labelled, !c.history.label.empty()) << c.what;
    }
}

TEST(RunChart, AHistoryIsDrawnFaintInTheColoursOfItsSeriesBeforeTheRunsLines)
{
    std::string svg = runChartSvg("branch", rowsFrom(200, 300, 10), {true, 200, "garden=0", rowsFrom(0, 200, 10)});
    for (const char* series : CHART_SERIES_NAMES) {
        std::smatch own;
        std::smatch before;
        ASSERT_TRUE(std::regex_search(svg, own, std::regex(std::string("<polyline data-series=\"") + series
                                                            + "\" fill=\"none\" stroke=\"(#[0-9a-f]{6})\" stroke-width")))
            << series;
        ASSERT_TRUE(std::regex_search(svg, before, std::regex(std::string("<polyline data-history=\"") + series
                                                               + "\" fill=\"none\" stroke=\"(#[0-9a-f]{6})\" stroke-opacity")))
            << series;
        EXPECT_EQ(own[1], before[1]) << series;
        // SVG paints in document order, so what stands earlier in the text lies underneath.
        EXPECT_LT(before.position(0), own.position(0)) << series << " is drawn over the run's line";
    }
}

TEST(RunChart, AMarkLabelNearAnEdgeStaysOverThePlot)
{
    const std::string label = "garden=0 bactenergy=60 maxenergy=1200";
    struct Case {
        const char* what;
        std::vector<RunRow> rows;
        ChartHistory history;
    } cases[] = {
        {"at_the_left", rowsFrom(0, 10000, 100), {true, 0, label, {}}},
        // a branch of no turns: its one row at the right end
        {"at_the_right", rowsFrom(20000, 20000, 100), {true, 20000, label, rowsFrom(0, 20000, 100)}},
    };
    for (const Case& c : cases) {
        std::string svg = runChartSvg(c.what, c.rows, c.history);
        std::smatch text;
        ASSERT_TRUE(std::regex_search(svg, text, std::regex("<text x=\"([0-9.]+)\" y=\"44.0\" text-anchor=\"middle\"[^>]*>" + label)))
            << c.what;
        double half = static_cast<double>(label.size()) * 7 / 2;
        EXPECT_GE(std::stod(text[1]) - half, 80) << c.what;
        EXPECT_LE(std::stod(text[1]) + half, 760) << c.what;
    }
}

// The file field may hold a path followed by the changes of a branch. The group's name drops
// folder and extension and keeps the changes, so the split has to be found at the extension and
// not at the first space.
TEST(SummaryChart, ABranchsGroupIsNamedWithItsChanges)
{
    struct Case {
        const char* file;
        const char* name;
    } cases[] = {
        {"examples/garden.gnt garden=0", "garden garden=0"},
        {"examples/garden.gnt garden=0 bactenergy=60", "garden garden=0 bactenergy=60"},
        {"examples/garden.gnt", "garden"},
        // a space in a folder's name is not a change
        {"my runs/dry.gnt", "dry"},
        {"my runs/dry spell.gnt", "dry spell"},
    };
    std::vector<SummaryEntry> entries;
    for (const Case& c : cases)
        entries.push_back(SummaryEntry{c.file, 1, std::string("\"") + c.file + "\",1,50,limit,10,1,2,3,-1,-2,0.5,1.5,900,0.1"});
    std::string svg = summaryChartSvg(entries);
    expectValidXml(svg, "branches.svg");
    // shown whole, or cut to its group with the whole name as a tooltip
    for (const Case& c : cases)
        EXPECT_TRUE(svg.find(std::string(">") + c.name + "</text>") != std::string::npos
                    || svg.find(std::string("<title>") + c.name + "</title>") != std::string::npos)
            << c.file;
}
