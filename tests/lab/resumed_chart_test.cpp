// The charts of resumed and branched runs, through the program: what they
// draw of the run before the state, the mark at the state, and the summary
// of a sweep of branches.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "lab_process.h"

namespace fs = std::filesystem;

namespace {

const std::string DEFAULT_FILE = EXAMPLES_DIR "/default.gnt";
const std::string GARDEN_FILE = EXAMPLES_DIR "/garden.gnt";

struct Point {
    double x;
    double y;
};

// The points of the population's line drawn with the attribute
// ("data-series" for the run's own rows, "data-history" for the state's).
std::vector<Point> populationLine(const std::string& svg, const std::string& attribute)
{
    std::smatch line;
    if (!std::regex_search(svg, line, std::regex("<polyline " + attribute + "=\"population\"[^>]* points=\"([^\"]*)\"")))
        return {};
    std::vector<Point> points;
    std::string text = line[1];
    std::regex pair("([0-9.]+),([0-9.]+)");
    for (std::sregex_iterator at(text.begin(), text.end(), pair), end; at != end; ++at)
        points.push_back(Point{std::stod((*at)[1]), std::stod((*at)[2])});
    return points;
}

// Generation and population of every row of a run's CSV up to a generation.
std::vector<Point> csvPopulation(const fs::path& csv, double last)
{
    std::vector<Point> rows;
    std::vector<std::string> lines = textLines(readBytes(csv));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        double generation = std::stod(lines[i]);
        if (generation <= last)
            rows.push_back(Point{generation, std::stod(lines[i].substr(lines[i].find(',') + 1))});
    }
    return rows;
}

// Whether the drawn points are the rows under one linear map of each axis:
// the map through the lowest and the highest value holds every other, to the
// 0.1 of a pixel the chart rounds to (a value that never changes is one
// height).
void expectOneLinearMap(const std::vector<Point>& rows, const std::vector<Point>& drawn, const std::string& what)
{
    ASSERT_EQ(rows.size(), drawn.size()) << what;
    ASSERT_GE(rows.size(), 3u) << what;
    for (int axis = 0; axis < 2; ++axis) {
        auto value = [axis](const Point& p) { return axis == 0 ? p.x : p.y; };
        std::size_t low = 0;
        std::size_t high = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            low = value(rows[i]) < value(rows[low]) ? i : low;
            high = value(rows[i]) > value(rows[high]) ? i : high;
        }
        double span = value(rows[high]) - value(rows[low]);
        double scale = span > 0 ? (value(drawn[high]) - value(drawn[low])) / span : 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            double expected = value(drawn[low]) + (value(rows[i]) - value(rows[low])) * scale;
            ASSERT_NEAR(value(drawn[i]), expected, 0.11) << what << ": row " << i << (axis == 0 ? " x" : " y");
        }
    }
}

std::vector<std::string> generationTicks(const std::string& svg)
{
    // the labels under the lower frame, which ends at y 560
    std::vector<std::string> ticks;
    std::regex text("<text x=\"[0-9.]+\" y=\"576.0\" text-anchor=\"middle\">([0-9]+)</text>");
    for (std::sregex_iterator at(svg.begin(), svg.end(), text), end; at != end; ++at)
        ticks.push_back((*at)[1]);
    return ticks;
}

struct ResumedChart : testing::Test {
    fs::path first;
    void SetUp() override
    {
        first = freshFolder("first");
        ASSERT_EQ(runLab({"run", GARDEN_FILE, "--turns", "300", "--every", "10", "--checkpoint-every", "200", "--out",
                          first.string()})
                      .status,
                  0);
    }
    std::string state() const { return (first / "garden-g200.state").string(); }
};

} // namespace

TEST_F(ResumedChart, DrawsTheStatesRowsAndMarkForABranchOrWhenAsked)
{
    struct Case {
        const char* what;
        std::vector<std::string> options;
        bool history;
        const char* label; // of the mark, empty for none
    } cases[] = {
        {"plain", {}, false, ""},
        {"plain_with_history", {"--history"}, true, ""},
        {"branch", {"--set", "garden=0"}, true, "garden=0"},
        {"branch_of_two_changes", {"--set", "garden=0", "--set", "bactenergy=60"}, true, "garden=0 bactenergy=60"},
    };
    for (const Case& c : cases) {
        fs::path out = freshFolder(c.what);
        std::vector<std::string> arguments{"resume", state(), "--turns", "100", "--every", "10", "--plot", "--out", out.string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        LabExit exit = runLab(arguments);
        ASSERT_EQ(exit.status, 0) << c.what << ": " << exit.errors;
        fs::path chart = out / "garden.svg";
        if (haveXmllint()) {
            EXPECT_EQ(xmllint({"--noout", chart.string()}), "") << c.what;
            EXPECT_EQ(xmllint({"--xpath", "count(//*[local-name()=\"polyline\"][@data-history])", chart.string()}),
                      c.history ? "8" : "0")
                << c.what;
        }
        std::string svg = readBytes(chart);

        std::vector<std::string> ticks = generationTicks(svg);
        ASSERT_GE(ticks.size(), 3u) << c.what;
        EXPECT_EQ(ticks.front(), c.history ? "0" : "200") << c.what << ": no tick below the state unless its rows are drawn";
        EXPECT_EQ(ticks.back(), "300") << c.what;

        // the run's own line is its CSV; the state's rows are the first run's
        // CSV up to the state, on the same axes
        std::vector<Point> rows = csvPopulation(out / "garden.csv", 1e9);
        std::vector<Point> drawn = populationLine(svg, "data-series");
        expectOneLinearMap(rows, drawn, c.what);
        std::vector<Point> before = populationLine(svg, "data-history");
        if (c.history) {
            std::vector<Point> all = csvPopulation(first / "garden.csv", 200);
            all.insert(all.end(), rows.begin(), rows.end());
            before.insert(before.end(), drawn.begin(), drawn.end());
            expectOneLinearMap(all, before, c.what);
        } else {
            EXPECT_TRUE(before.empty()) << c.what;
        }

        std::smatch mark;
        bool marked = std::regex_search(svg, mark, std::regex("<g data-mark=\"200\">\n<line[^>]*/>\n(<text[^>]*>([^<]*)</text>\n)?</g>"));
        EXPECT_EQ(marked, c.history) << c.what;
        if (marked) {
            EXPECT_EQ(mark[2].str(), c.label) << c.what;
        }
    }
}

TEST_F(ResumedChart, HistoryWantsPlotAndIsPartOfTheCommand)
{
    fs::path out = freshFolder("out");
    LabExit alone = runLab({"resume", state(), "--turns", "10", "--history", "--out", out.string()});
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.errors.find("--history"), std::string::npos) << alone.errors;
    EXPECT_NE(alone.errors.find("--plot"), std::string::npos) << alone.errors;
    EXPECT_FALSE(fs::exists(out / "garden.csv"));

    // charts of another look are results of another command
    ASSERT_EQ(runLab({"resume", state(), "--turns", "10", "--plot", "--out", out.string()}).status, 0);
    EXPECT_EQ(readBytes(out / "command.txt").find("history"), std::string::npos);
    LabExit other = runLab({"resume", state(), "--turns", "10", "--plot", "--history", "--out", out.string()});
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.errors.find("(--history no there, yes now)"), std::string::npos) << other.errors;
    ASSERT_EQ(runLab({"resume", state(), "--turns", "10", "--plot", "--history", "--force", "--out", out.string()}).status, 0);
    EXPECT_NE(readBytes(out / "command.txt").find("\nhistory: yes\n"), std::string::npos);
    LabExit again = runLab({"resume", state(), "--turns", "10", "--plot", "--history", "--out", out.string()});
    EXPECT_EQ(again.status, 0) << again.errors;
}

TEST_F(ResumedChart, TheSummaryOfASweepOfBranchesNamesTheirChanges)
{
    ASSERT_EQ(runLab({"run", DEFAULT_FILE, "--turns", "200", "--checkpoint-every", "200", "--out", first.string(), "--force"})
                  .status,
              0);
    fs::path out = freshFolder("out");
    LabExit exit = runLab({"resume", state(), (first / "default-g200.state").string(), "--turns", "10", "--set",
                           "garden=0", "--plot", "--out", out.string()});
    ASSERT_EQ(exit.status, 0) << exit.errors;
    std::string svg = readBytes(out / "summary.svg");
    if (haveXmllint()) {
        EXPECT_EQ(xmllint({"--noout", (out / "summary.svg").string()}), "");
    }
    for (const char* name : {"garden garden=0", "default garden=0"})
        EXPECT_NE(svg.find(std::string(">") + name + "</text>"), std::string::npos) << name;
}
