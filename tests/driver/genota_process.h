#pragma once

#include "support/test_files.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <termios.h>
#include <vector>

// genota9 run as a separate process, in a folder of its own (backup.gnt goes
// to the current directory) and with no display to open a window on.

struct GenotaExit {
    int status;         // exit status, or 128 + signal
    std::string output; // every byte written to standard output
    std::string errors = {}; // every byte written to standard error
};

// A fresh empty folder for the running test.
std::filesystem::path freshFolder();


// Standard input from a pipe that carries the bytes and then ends.
GenotaExit runWithPipes(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                        const std::string& input);

// genota9 on the slave side of a pseudo-terminal, driven by the test.
struct PtySession {
    int pid = -1;
    int master = -1;
    int slave = -1; // held open so the terminal's settings can be read after the end
    std::string output;
    std::size_t mark = 0; // output before this has been matched already
    termios before{};
    bool ended = false;
    int waitStatus = 0;

    PtySession() = default;
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;
    ~PtySession();
};

// Starts genota9 and notes the terminal's settings before it runs.
bool startPty(PtySession& session, const std::filesystem::path& folder, const std::vector<std::string>& arguments);

// Reads output until the text appears after the mark, which moves past it.
// False when it has not come after a long while or the program has ended.
bool expectText(PtySession& session, const std::string& text);

// Reads output until the predicate holds for the whole output so far.
bool expectOutput(PtySession& session, const std::function<bool(const std::string&)>& holds);

void typeBytes(PtySession& session, const std::string& bytes);

// Reads output until the program has put the terminal into single-key input.
// A question is written before its key is awaited, so bytes typed as soon as
// it shows may still reach the terminal in line mode, where it treats them
// itself (Ctrl-D then only ends the line typed so far).
bool waitForKeyInput(PtySession& session);

// Reads output until the program has put the terminal into line input. Bytes
// that come while keys are still read one by one reach the line unedited:
// a backspace among them stays a byte of the answer.
bool waitForLineInput(PtySession& session);

// Waits for the end, reading whatever is still written; the exit status.
int finishPty(PtySession& session);

// The terminal's settings now, after the program has gone.
termios settingsAfter(const PtySession& session);

bool sameSettings(const termios& a, const termios& b);

// The text of the last status line written to the terminal; empty when none.
std::string lastStatusLine(const std::string& output);
