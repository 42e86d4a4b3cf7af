#pragma once

#include <string>
#include <vector>

#include "lab/point_statistics.h"
#include "lab/settings_grid.h"

// The pictures of an experiment over settings, drawn in colours that stay
// apart for the common colour-vision deficiencies (Okabe and Ito's eight for
// lines, a blue-to-orange scale through white for a signed outcome and a
// dark-blue-to-yellow one for the others), each with a legend.

// One point's seeds over time: the mean across the seeds alive at each
// generation as a line and its 95 % interval as a band, the population above
// and the gene means below. `runCsvs` are the runs' CSVs as written; a run
// that died out stops counting at its end.
std::string ensembleChartSvg(const std::string& title, const std::vector<std::string>& runCsvs);

// Each final gene mean against the one varied key's values, a panel per
// gene, a line per settings file with its interval as a band.
std::string responseChartSvg(const VaryAxis& axis, const std::vector<PointStatistics>& points);

// A map over two varied keys per settings file, a cell per point coloured by
// the outcome's value there and the value written in it.
std::string outcomeMapSvg(const std::vector<VaryAxis>& axes, const std::vector<PointStatistics>& points,
                          const Outcome& outcome);
