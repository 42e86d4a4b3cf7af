#pragma once

#include <cstdint>

// One progress line on standard error, rewritten in place: runs done of
// total, turns per second and the time left if every run went the full way.
void showProgress(int runsDone, int runsTotal, std::int64_t turns, std::int64_t turnsAtMost, double seconds);

// Clears the progress line so the shell prompt starts on a clean line.
void endProgress();
