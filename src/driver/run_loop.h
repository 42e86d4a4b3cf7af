#pragma once

struct Console;
struct TurnPace;
struct World;

enum class RunOutcome { ABORT, EXTINCTION };

// Runs the world's turns until every bug has died or an abort key comes.
// After each turn one key is taken from the console, when one is there, as
// fast or slowed alike: keys typed ahead do the same at any pace. Each turn
// is presented to the console, which shows as many as it finds worth it; a
// slowed run presents a turn that the console put off again while it waits
// for the next, on the console, which hands over the turn's key as soon as
// it comes.
RunOutcome runUntilEnd(World& world, Console& console, TurnPace& pace);
