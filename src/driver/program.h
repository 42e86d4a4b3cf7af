#pragma once

// The interactive program on the console in use: start with the arguments
// after the program name, then experiments for ever. Returns the exit status
// once one of the program's exits is taken.
int runProgram(int argumentCount, const char* const* arguments);

// Program start state of every program-wide value, for the program and for
// anything that runs several programs in one process.
void resetProgramState();
