/*
 * Reduces the summary's entries to statistics per grid point, writes them as a table, and then
 * picks the picture by the number of varied keys.
 */
#include "lab/grid_files.h"

#include "lab/grid_pictures.h"
#include "lab/output_files.h"

bool writeGridFiles(const std::string& dir, const std::vector<VaryAxis>& axes,
                    const std::vector<SummaryEntry>& entries, bool plot, const Outcome& outcome)
{
    std::vector<PointStatistics> points = pointStatistics(entries);
    if (!writeWholeFile(dir, "points.csv", pointsCsv(points, varyHeaderFields(axes))))
        return false;
    if (!plot || points.empty())
        return true;
    if (axes.size() == 1)
        return writeWholeFile(dir, "response.svg", responseChartSvg(axes[0], points));
    if (axes.size() == 2)
        return writeWholeFile(dir, "outcome.svg", outcomeMapSvg(axes, points, outcome));
    // With three or more keys there is no picture, which is not a failure.
    return true;
}

std::string ensembleChartName(const std::string& stem, const std::vector<VaryAxis>& axes,
                              const std::vector<std::int16_t>& values)
{
    // pointNamePart brings its own leading dash, so none is added after the stem.
    return "ensemble-" + stem + pointNamePart(axes, values) + ".svg";
}
