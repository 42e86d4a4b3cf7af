#pragma once

#include <cstdint>

// Step of one move per heading; y grows downward.
constexpr int DX[6] = {0, 2, 2, 0, -2, -2};
constexpr int DY[6] = {2, 1, -1, -2, -1, 1};

// The one shape in which bugs are drawn and erased: (x, y) to (x + size,
// y + size), both corners included, in the current drawing colour.
void drawBugSquare(std::int16_t x, std::int16_t y, std::int16_t size);

// The turn 0..5 that a bug with these genes takes; spends one draw only when
// some gene is positive.
int chooseTurn(const std::int16_t genes[6]);

// First step of every turn: every live bug turns, steps, wraps, eats, ages.
void moveAndFeed();
