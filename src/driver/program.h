#pragma once

struct Console;
struct World;

// The interactive program on a console, running its experiments in one world
// (whose surface the console shows): start with the arguments after the
// program name, then experiments for ever. Returns the exit status once one
// of the program's exits is taken. turnsPerSecond above 0 slows every run to
// at most that many turns a second, by the console's clock; 0 runs them as
// fast as the machine goes.
int runProgram(World& world, Console& console, int argumentCount, const char* const* arguments,
               long turnsPerSecond = 0);
