#pragma once

#include <string>

#include "state/clade_shares.h"

std::string mullerSvg(const std::string& title, const CladeShares& shares);

// The share of each value of every trait at each row as a strip of cells,
// from the text of a run's genes file, with the mean drawn over it. Each
// cell carries its count as data-count, the file's own number.
std::string geneStripsSvg(const std::string& title, const std::string& geneCsv, const CladeShares& shares);
