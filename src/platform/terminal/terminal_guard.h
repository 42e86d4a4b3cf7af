#pragma once

#include <termios.h>

// Puts the terminal back as the program found it on every way out: the
// normal end and the signals that end or stop the program. Also notes when
// the terminal changes its size.

// Takes note of the terminal's settings and of the output terminal, and
// catches the signals. inputFd or outputFd is -1 when it is not a terminal.
void guardTerminal(int inputFd, int outputFd);

// The settings found when the guard was set up.
const termios& originalTerminalSettings();

// Applies settings to the input terminal and remembers them, so that a
// program stopped with Ctrl-Z gets them back when it goes on.
void applyTerminalSettings(const termios& settings);

// The output terminal has its cursor hidden and line wrap off while graphics
// are shown; a way out must switch both on again.
void noteGraphicsOnTerminal(bool shown);

// True once (and then false) after the program went on from a stop, when
// the screen may have been used by something else meanwhile.
bool takeTerminalResumed();

// True once (and then false) after the terminal changed its size.
bool takeTerminalResized();

// True while a stop or a size change is yet to be taken: what the terminal
// shows wants drawing again.
bool terminalDisturbed();

// The original settings back, the signals as they were.
void releaseTerminal();
