#pragma once

struct Console;
struct World;

// The interactive program on a console, running its experiments in one world
// (whose surface the console shows): start with the arguments after the
// program name, then experiments for ever. Returns the exit status once one
// of the program's exits is taken.
int runProgram(World& world, Console& console, int argumentCount, const char* const* arguments);
