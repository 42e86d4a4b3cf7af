#include "platform/terminal/terminal_console.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/terminal/byte_input.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/terminal/terminal_picture.h"
#include "screen/display_surface.h"

namespace {

// A terminal sends a key's escape sequence in one go; a byte that has not
// come this long after an ESC is not part of it.
constexpr int SEQUENCE_WAIT_MS = 40;

// The status line changes every turn; showing it more often than this would
// spend the run on writing to the terminal.
constexpr long REFRESH_INTERVAL_NS = 100'000'000;
// A large picture takes milliseconds to make; refreshes are spaced so that
// making them takes at most about a tenth of the run's time.
constexpr long long REFRESH_COST_SHARE = 10;
// The field of a running world changes all over between two refreshes, so a
// picture costs its bytes again and again; refreshes are spaced so that a
// slow link carries at most this many a second.
constexpr long long PICTURE_BYTES_PER_SECOND = 32 * 1024;

constexpr int PC_BACKSPACE = 0x08;

// The PC's mode switch cleared the screen. Graphics hide the cursor, and a
// narrow terminal must not wrap the status line onto a second row.
constexpr char TO_TEXT[] = "\x1b[?7h\x1b[?25h\x1b[H\x1b[2J";
constexpr char TO_GRAPHICS[] = "\x1b[?7l\x1b[?25l\x1b[H\x1b[2J";
// Leaving while graphics are shown: the cursor back, on a line of its own.
constexpr char BACK_TO_TEXT[] = "\x1b[0m\x1b[?7h\x1b[?25h\r\n";
// Leaving with the cursor after a message or a question: the shell's prompt
// goes on a line of its own.
constexpr char FRESH_LINE[] = "\r\n";
// A terminal that changed its size may have moved or cut what it showed.
constexpr char CLEAR_SCREEN[] = "\x1b[0m\x1b[H\x1b[2J";

enum class InputMode { UNTOUCHED, LINES, KEYS };

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

void writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return; // nowhere to write to: the text is lost, the program goes on
        data += done;
        size -= static_cast<std::size_t>(done);
    }
}

struct TerminalConsole final : LineConsole {
    TerminalConsole(int inputFd, int outputFd, const DisplaySurface& surface, const char* const* environment);
    ~TerminalConsole() override;

    void write(std::string_view text) override;
    int readKey(bool echo) override;
    bool keyReady() override;
    bool present(Present when) override;
    void displayModeChanged() override;
    long long clockNanoseconds() override;
    bool idle(int milliseconds, bool untilKey) override;

protected:
    bool fetchLine(std::string& line) override;

private:
    void show(const char* text, std::size_t size);
    void useInputMode(InputMode mode);
    bool decodeWaitingKey(bool mayWait);
    void refreshPicture();
    void fitPictureToTerminal();

    const DisplaySurface& surface_; // what the program draws, shown in graphics mode
    ByteInput input_;
    int outputFd_;
    bool inputTerminal_;
    bool outputTerminal_;
    InputMode mode_ = InputMode::UNTOUCHED;
    termios lineSettings_{};
    termios keySettings_{};
    int eraseByte_ = -1;     // what the terminal's backspace key sends
    int queuedCodes_[2] = {0, 0};
    int queuedCount_ = 0;
    int queuedAt_ = 0;
    bool graphicsShown_ = false;
    bool atLineStart_ = true; // the terminal's cursor is in its first column
    long long nextRefresh_ = 0;
    TerminalPicture picture_;
};

TerminalConsole::TerminalConsole(int inputFd, int outputFd, const DisplaySurface& surface,
                                 const char* const* environment)
    : surface_(surface), outputFd_(outputFd), inputTerminal_(isatty(inputFd) == 1), outputTerminal_(isatty(outputFd) == 1)
{
    input_.fd = inputFd;
    const char* const none[] = {nullptr};
    startTerminalPicture(picture_, outputTerminal_ ? environment : none);
    guardTerminal(inputTerminal_ ? inputFd : -1, outputTerminal_ ? outputFd : -1);
    if (inputTerminal_) {
        const termios& original = originalTerminalSettings();
        // lines are typed and edited as the terminal does it, and echoed by it
        lineSettings_ = original;
        lineSettings_.c_lflag |= ICANON | ECHO;
        // keys count one by one, unechoed; Ctrl-C still ends the program
        keySettings_ = original;
        keySettings_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        keySettings_.c_cc[VMIN] = 1;
        keySettings_.c_cc[VTIME] = 0;
        if (original.c_cc[VERASE] != _POSIX_VDISABLE)
            eraseByte_ = original.c_cc[VERASE];
        if (original.c_cc[VEOF] != _POSIX_VDISABLE)
            input_.endOfFileByte = original.c_cc[VEOF];
    }
}

TerminalConsole::~TerminalConsole()
{
    if (outputTerminal_ && graphicsShown_)
        writeAll(outputFd_, BACK_TO_TEXT, sizeof BACK_TO_TEXT - 1);
    else if (outputTerminal_ && !atLineStart_)
        writeAll(outputFd_, FRESH_LINE, sizeof FRESH_LINE - 1);
    noteGraphicsOnTerminal(false);
    releaseTerminal();
    stopTerminalPicture(picture_);
}

void TerminalConsole::useInputMode(InputMode mode)
{
    if (!inputTerminal_ || mode_ == mode)
        return;
    applyTerminalSettings(mode == InputMode::KEYS ? keySettings_ : lineSettings_);
    mode_ = mode;
}

void TerminalConsole::write(std::string_view text)
{
    show(text.data(), text.size());
}

void TerminalConsole::show(const char* text, std::size_t size)
{
    if (size == 0)
        return;
    writeAll(outputFd_, text, size);
    atLineStart_ = text[size - 1] == '\n';
}

bool TerminalConsole::fetchLine(std::string& line)
{
    useInputMode(InputMode::LINES);
    bool got = takeLine(input_, line);
    // the terminal echoed the typed line with its line end, unless the
    // input ended in the middle of the line
    if (got && inputTerminal_ && !input_.ended)
        atLineStart_ = true;
    return got;
}

// Turns the bytes at the front of the input into key codes in the queue.
// False when no key is there (and, with mayWait false, none has come).
bool TerminalConsole::decodeWaitingKey(bool mayWait)
{
    for (;;) {
        if (bytesWaiting(input_) == 0) {
            if (!fillByteInput(input_, mayWait ? -1 : 0))
                if (!mayWait || input_.ended)
                    return false;
            continue;
        }
        if (!inputTerminal_) {
            // from a pipe or a file a key is one byte, whatever it is
            queuedCodes_[0] = input_.bytes[input_.start++];
            queuedCount_ = 1;
            queuedAt_ = 0;
            return true;
        }
        const unsigned char* bytes = input_.bytes + input_.start;
        DecodedKey key = decodeTerminalKey(bytes, bytesWaiting(input_), !input_.ended);
        if (key.consumed == 0) {
            if (!fillByteInput(input_, SEQUENCE_WAIT_MS))
                key = decodeTerminalKey(bytes = input_.bytes + input_.start, bytesWaiting(input_), false);
            else
                continue;
        }
        input_.start += key.consumed;
        if (key.count == 0)
            continue; // a key the PC had no code for
        queuedCodes_[0] = key.codes[0];
        queuedCodes_[1] = key.codes[1];
        if (key.count == 1 && key.codes[0] == eraseByte_)
            queuedCodes_[0] = PC_BACKSPACE;
        queuedCount_ = key.count;
        queuedAt_ = 0;
        return true;
    }
}

bool TerminalConsole::keyReady()
{
    if (queuedAt_ < queuedCount_)
        return true;
    useInputMode(InputMode::KEYS);
    return decodeWaitingKey(false);
}

int TerminalConsole::readKey(bool echo)
{
    if (queuedAt_ >= queuedCount_) {
        useInputMode(InputMode::KEYS);
        if (!decodeWaitingKey(true))
            return END_OF_INPUT;
    }
    // the scan code of a function or cursor key is no character to show
    bool scanCode = queuedAt_ == 1;
    int code = queuedCodes_[queuedAt_++];
    if (echo && !scanCode) {
        char shown = static_cast<char>(code);
        // a terminal shows typed characters only; a pipe's byte goes out as it came
        if (!inputTerminal_ || (code >= 0x20 && code < 0x7F))
            show(&shown, 1);
    }
    return code;
}

long long TerminalConsole::clockNanoseconds()
{
    return monotonicNanoseconds();
}

bool TerminalConsole::present(Present when)
{
    if (!graphicsShown_)
        return true; // text goes out as it is written
    if (when == Present::WHEN_DUE && monotonicNanoseconds() < nextRefresh_)
        return false;
    refreshPicture();
    return true;
}

bool TerminalConsole::idle(int milliseconds, bool untilKey)
{
    // a slowed run may wait long between its presents: the picture that a
    // stop or a new size spoilt is drawn again meanwhile
    if (graphicsShown_ && terminalDisturbed())
        refreshPicture();
    if (untilKey && !input_.ended) {
        useInputMode(InputMode::KEYS);
        if (queuedAt_ < queuedCount_ || decodeWaitingKey(false))
            return true;
        long long until = monotonicNanoseconds() + milliseconds * 1'000'000LL;
        if (fillByteInput(input_, milliseconds))
            return decodeWaitingKey(false);
        if (!input_.ended)
            return false;
        // the input ended during the wait: the rest of the time passes all the same
        milliseconds = static_cast<int>(std::max(0LL, (until - monotonicNanoseconds()) / 1'000'000));
    }
    // an ended input would be ready at once, and a key past the turn's one
    // must wait its turn: only the time passes
    ::poll(nullptr, 0, milliseconds);
    return untilKey && queuedAt_ < queuedCount_;
}

void TerminalConsole::displayModeChanged()
{
    graphicsShown_ = outputTerminal_ && surface_.graphics;
    noteGraphicsOnTerminal(graphicsShown_);
    if (surface_.graphics)
        useInputMode(InputMode::KEYS); // keys typed during a run are not echoed
    if (!outputTerminal_)
        return;
    if (surface_.graphics) {
        writeAll(outputFd_, TO_GRAPHICS, sizeof TO_GRAPHICS - 1);
        takeTerminalResized();
        fitPictureToTerminal();
    } else {
        writeAll(outputFd_, TO_TEXT, sizeof TO_TEXT - 1);
    }
    atLineStart_ = true; // both clear the screen and home the cursor
    picture_.page = -1;
    nextRefresh_ = 0;
}

void TerminalConsole::fitPictureToTerminal()
{
    winsize size{};
    if (ioctl(outputFd_, TIOCGWINSZ, &size) != 0)
        size = winsize{};
    sizeTerminalPicture(picture_, size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel);
}

void TerminalConsole::refreshPicture()
{
    long long started = monotonicNanoseconds();
    if (takeTerminalResumed()) {
        // after a stop the shell has used the screen
        writeAll(outputFd_, TO_GRAPHICS, sizeof TO_GRAPHICS - 1);
        picture_.page = -1;
    }
    if (takeTerminalResized()) {
        writeAll(outputFd_, CLEAR_SCREEN, sizeof CLEAR_SCREEN - 1);
        fitPictureToTerminal();
    }
    std::string_view bytes = updateTerminalPicture(picture_, surface_);
    if (!bytes.empty())
        writeAll(outputFd_, bytes.data(), bytes.size());
    long long now = monotonicNanoseconds();
    long long wait = std::max<long long>(REFRESH_INTERVAL_NS, (now - started) * (REFRESH_COST_SHARE - 1));
    wait = std::max<long long>(wait, static_cast<long long>(bytes.size()) * 1'000'000'000LL / PICTURE_BYTES_PER_SECOND);
    nextRefresh_ = now + wait;
}


} // namespace

std::unique_ptr<Console> openTerminalConsole(int inputFd, int outputFd, const DisplaySurface& surface)
{
    return openTerminalConsole(inputFd, outputFd, surface, environ);
}

std::unique_ptr<Console> openTerminalConsole(int inputFd, int outputFd, const DisplaySurface& surface,
                                             const char* const* environment)
{
    return std::make_unique<TerminalConsole>(inputFd, outputFd, surface, environment);
}
