#include "platform/terminal/terminal_guard.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <unistd.h>

namespace {

// Signal handlers read these, so they are plain process-wide values rather
// than per-thread ones; the interactive program has a single thread.
struct GuardState {
    int inputFd = -1;
    int outputFd = -1;
    termios original{};
    termios current{};
    volatile sig_atomic_t graphicsShown = 0;
    volatile sig_atomic_t resumed = 0;
    volatile sig_atomic_t resized = 0;
    bool guarding = false;
};
GuardState guard;

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT};
constexpr int ENDING_COUNT = sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0];
struct sigaction previousEnding[ENDING_COUNT];
struct sigaction previousStop;
struct sigaction previousContinue;
struct sigaction previousResize;

// the picture's colours are switched off too: a signal may come mid-row
constexpr char SHOW_TEXT_CURSOR[] = "\x1b[0m\x1b[?7h\x1b[?25h\r\n";

// Only async-signal-safe calls: tcsetattr and write.
void restoreForSignal()
{
    if (guard.inputFd >= 0)
        tcsetattr(guard.inputFd, TCSANOW, &guard.original);
    if (guard.outputFd >= 0 && guard.graphicsShown) {
        ssize_t ignored = write(guard.outputFd, SHOW_TEXT_CURSOR, sizeof SHOW_TEXT_CURSOR - 1);
        (void)ignored;
    }
}

void onEndingSignal(int signalNumber)
{
    int savedErrno = errno;
    restoreForSignal();
    // the handler was reset on entry, so the signal now does what it always
    // does once this handler returns and unblocks it
    raise(signalNumber);
    errno = savedErrno;
}

void catchStop();

void onStop(int)
{
    int savedErrno = errno;
    restoreForSignal();
    struct sigaction stopDefault{};
    stopDefault.sa_handler = SIG_DFL;
    sigemptyset(&stopDefault.sa_mask);
    sigaction(SIGTSTP, &stopDefault, nullptr);
    raise(SIGTSTP);
    // the stop happens here, once the signal is let through; a program that
    // no shell controls is not stopped at all and simply goes on
    sigset_t stopOnly;
    sigemptyset(&stopOnly);
    sigaddset(&stopOnly, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stopOnly, nullptr);
    if (guard.inputFd >= 0)
        tcsetattr(guard.inputFd, TCSANOW, &guard.current);
    catchStop();
    guard.resumed = 1;
    errno = savedErrno;
}

void catchStop()
{
    struct sigaction action{};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, nullptr);
}

void onContinue(int)
{
    int savedErrno = errno;
    if (guard.inputFd >= 0)
        tcsetattr(guard.inputFd, TCSANOW, &guard.current);
    catchStop();
    guard.resumed = 1;
    errno = savedErrno;
}

void onResize(int)
{
    guard.resized = 1;
}

} // namespace

void guardTerminal(int inputFd, int outputFd)
{
    guard.inputFd = -1;
    if (inputFd >= 0 && tcgetattr(inputFd, &guard.original) == 0) {
        guard.inputFd = inputFd;
        guard.current = guard.original;
    }
    guard.outputFd = outputFd;
    guard.graphicsShown = 0;
    guard.resumed = 0;
    guard.resized = 0;
    if (guard.inputFd < 0 && guard.outputFd < 0)
        return;
    struct sigaction action{};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int i = 0; i < ENDING_COUNT; ++i)
        sigaction(ENDING_SIGNALS[i], &action, &previousEnding[i]);
    sigaction(SIGTSTP, nullptr, &previousStop);
    // a shell that started the program with stops ignored keeps them ignored
    if (previousStop.sa_handler != SIG_IGN)
        catchStop();
    struct sigaction resume{};
    resume.sa_handler = onContinue;
    sigemptyset(&resume.sa_mask);
    resume.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &resume, &previousContinue);
    struct sigaction resize{};
    resize.sa_handler = onResize;
    sigemptyset(&resize.sa_mask);
    resize.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &resize, &previousResize);
    guard.guarding = true;
}

const termios& originalTerminalSettings()
{
    return guard.original;
}

void applyTerminalSettings(const termios& settings)
{
    if (guard.inputFd < 0)
        return;
    guard.current = settings;
    tcsetattr(guard.inputFd, TCSANOW, &settings);
}

void noteGraphicsOnTerminal(bool shown)
{
    guard.graphicsShown = shown ? 1 : 0;
}

bool takeTerminalResumed()
{
    if (guard.resumed == 0)
        return false;
    guard.resumed = 0;
    return true;
}

bool takeTerminalResized()
{
    if (guard.resized == 0)
        return false;
    guard.resized = 0;
    return true;
}

bool terminalDisturbed()
{
    return guard.resumed != 0 || guard.resized != 0;
}

void releaseTerminal()
{
    if (!guard.guarding)
        return;
    if (guard.inputFd >= 0)
        tcsetattr(guard.inputFd, TCSANOW, &guard.original);
    for (int i = 0; i < ENDING_COUNT; ++i)
        sigaction(ENDING_SIGNALS[i], &previousEnding[i], nullptr);
    sigaction(SIGTSTP, &previousStop, nullptr);
    sigaction(SIGCONT, &previousContinue, nullptr);
    sigaction(SIGWINCH, &previousResize, nullptr);
    guard.guarding = false;
    guard.inputFd = -1;
    guard.outputFd = -1;
}
