#pragma once

#include <memory>

#include "platform/console.h"

struct DisplaySurface;

// The console on a terminal or on plain byte streams: standard input and
// output for the program, any pair of descriptors for the tests. Whether each
// side is a terminal is found out here; the terminal's settings are put back
// when the console goes, and on every signal that ends the program.
// Under the status line of a run a terminal shows the field as a picture,
// in the style its environment asks for (GENOTA_TERMINAL_PICTURE=off: none).
// In graphics mode it shows the surface, which must outlive the console.
std::unique_ptr<Console> openTerminalConsole(int inputFd, int outputFd, const DisplaySurface& surface);

// The same with the environment given, as the program's own is by default.
std::unique_ptr<Console> openTerminalConsole(int inputFd, int outputFd, const DisplaySurface& surface,
                                             const char* const* environment);
