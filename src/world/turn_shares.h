#pragma once

#include <cstdint>

#include "world/world_constants.h"

// How a bug with these genes turns: the share of the generator's 32768
// draws that choose each turn 0..5 (0 straight on, 3 back the way it came),
// by chooseTurn itself. The shares sum to 1; genes that are all 0 or below
// turn it back every time.
void turnShares(const std::int16_t genes[GENE_COUNT], double shares[GENE_COUNT]);
