#pragma once

#include <string>

// The most turns a second a slowed run can be asked for: about what the
// default world runs at full speed on a fast machine, far past what an eye
// can follow, so a higher figure would hardly slow anything.
constexpr long MOST_TURNS_PER_SECOND = 1'000'000;

// A run slowed to at most turnsPerSecond turns a second. The turns are
// counted from the start of the run or from its last hold (the help or hide
// page), never paced by a fixed sleep per turn: a turn that took long is made
// up by the next ones, and the run is never ahead of its pace.
struct TurnPace {
    long turnsPerSecond = 0; // 0: as fast as the machine goes
    long long countStartNs = 0;
    long long turnsCounted = 0; // turns run since the count started
};

// A run behind its pace by more than this has been held (stopped with
// Ctrl-Z, or its window held by the desktop): it counts its turns afresh
// instead of rushing through the ones it missed.
constexpr long long MOST_LAG_NS = 250'000'000;

// Counts the turns afresh from now.
void restartTurnCount(TurnPace& pace, long long nowNs);

// Notes one turn run.
void countTurn(TurnPace& pace);

// The nanoseconds until the next turn is due, 0 when it is due now or the
// run is not slowed. A run too far behind restarts its count here.
long long waitBeforeNextTurn(TurnPace& pace, long long nowNs);

// Reads the value of genota9's --speed (nullptr when none was given): empty
// when it is a whole number of turns a second from 1 to
// MOST_TURNS_PER_SECOND, else one line that says what the option wants.
std::string readTurnsPerSecond(const char* text, long& turnsPerSecond);
