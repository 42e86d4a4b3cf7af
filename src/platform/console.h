#pragma once

#include <string>
#include <string_view>

// A single-key read at the end of the input.
constexpr int END_OF_INPUT = -1;

// How soon Console::present shows the visible page.
enum class Present {
    WHEN_DUE, // a run's turn: as often as the front end finds worth it
    NOW,      // the program waits for the user, who must see what it drew
};

// The text console and the keyboard of the machine the program runs on: a
// terminal, a window, a script in the tests, or nothing at all in the lab.
//
// Line and word reads share one buffer of typed-ahead line input; single-key
// reads bypass it, and flush() drops it. Function and cursor keys arrive as
// two codes from two reads: 0, then the scan code.
struct Console {
    virtual ~Console() = default;

    // Shown at once, even without a line end.
    virtual void write(std::string_view text) = 0;

    // One line without its line end; false when the input has ended.
    virtual bool readLine(std::string& line) = 0;

    // Skips white space (line ends included), takes the characters up to the
    // next white space and leaves the rest of that line in the buffer; false
    // when the input ends first.
    virtual bool readWord(std::string& word) = 0;

    // One key, 0..255, waiting for it; END_OF_INPUT when the input has ended.
    virtual int readKey(bool echo) = 0;

    // True when a key can be read without waiting.
    virtual bool keyReady() = 0;

    // Brings the screen up to date with the visible page. Key reads and waits
    // leave the page as it was last presented (though a window or terminal
    // redraws that after its own disturbances), so the program calls this
    // wherever it wants its drawing seen: once a turn, and before it waits
    // for a key. False when the front end put the page off for now: a slowed
    // run asks again while it waits, until the page is shown. A console
    // without a screen has nothing to show.
    virtual bool present(Present) { return true; }

    // Writes pending output and drops the typed-ahead line input.
    virtual void flush() = 0;

    // The display surface switched between text mode and graphics.
    virtual void displayModeChanged() {}

    // Nanoseconds on a clock that only runs forward: what a slowed run keeps
    // its pace by. The machine's steady clock unless a console keeps its own.
    virtual long long clockNanoseconds();

    // Lets about this many milliseconds pass, keeping the screen shown (and a
    // window answering its desktop) meanwhile; with untilKey it ends as soon
    // as a key can be read, and says whether one can. A slowed run waits here
    // between its turns, so that keyReady stays polled once a turn. A console
    // that cannot watch its keys sleeps the whole time.
    virtual bool idle(int milliseconds, bool untilKey);
};

// Formatted print to a console.
void print(Console& console, const char* format, ...) __attribute__((format(printf, 2, 3)));

// How the program ends from deep inside a question: the program entry
// catches it, puts the terminal back and returns the status.
struct ProgramEnd {
    int status;
};
[[noreturn]] void endProgram(int status);

// The line buffer that line and word reads share, for consoles whose input
// comes as whole lines.
struct LineConsole : Console {
    bool readLine(std::string& line) override;
    bool readWord(std::string& word) override;
    void flush() override;

protected:
    // Reads the next whole input line, without its line end; false at the end.
    virtual bool fetchLine(std::string& line) = 0;
    virtual void flushOutput() {}

private:
    std::string pending_;  // the rest of the line a word read came from
    bool hasPending_ = false;
};

// A console without a screen or keyboard: output is dropped, input has ended.
struct NullConsole : Console {
    void write(std::string_view) override {}
    bool readLine(std::string&) override { return false; }
    bool readWord(std::string&) override { return false; }
    int readKey(bool) override { return END_OF_INPUT; }
    bool keyReady() override { return false; }
    void flush() override {}
};
