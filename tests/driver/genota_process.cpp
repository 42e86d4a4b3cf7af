/*
 * Runs the program under test as a child process, either on three pipes or on a pseudo-terminal,
 * and gathers what it writes. Both routes fork, enter a folder and exec, and both turn the wait
 * status into one number. A terminal session starts with startPty, which fills in the descriptors
 * and the pid. After that the waiting functions append what they read to the session's output, and
 * the mark remembers how much of it has been matched. Once the child has been reaped, the ended
 * flag keeps its pid from being waited for or killed again.
 */
#include "genota_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <utmp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// A guard against a hang, not a measure: every wait of the tests ends long
// before this unless something is broken.
constexpr auto PATIENCE = std::chrono::seconds(30);

// The pointers lead into the strings of words, so words must stay alive and unchanged until the
// exec. The closing null is how execv finds the end of the list.
std::vector<char*> argumentVector(std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

// Called only in the forked child. It leaves by exec or _exit, so the child never goes on with the
// test code or flushes buffers copied from the parent.
[[noreturn]] void execGenota(const std::filesystem::path& folder, std::vector<char*>& argv)
{
    if (chdir(folder.c_str()) != 0)
        _exit(126);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // An ignored signal stays ignored across exec, and runWithPipes ignores SIGPIPE in the test
    // process. Without this line the program would inherit that from an earlier run.
    signal(SIGPIPE, SIG_DFL);
    execv(GENOTA9_PROGRAM, argv.data());
    _exit(127);
}

// Follows the shell's convention: a child ended by SIGINT, signal 2, gives 130.
int exitStatus(int status)
{
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// One poll and at most one read. False can mean a timeout, an error or the end of the data, so
// callers that must know whether the child is gone ask childGone.
bool readSome(int fd, std::string& into, int timeoutMs)
{
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0)
        return false;
    char chunk[4096];
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0)
        return false;
    into.append(chunk, static_cast<std::size_t>(got));
    return true;
}

// Reaps the child without blocking, and at most once: after that the pid may belong to another
// process, so ended answers instead.
bool childGone(PtySession& session)
{
    if (!session.ended && waitpid(session.pid, &session.waitStatus, WNOHANG) == session.pid)
        session.ended = true;
    return session.ended;
}

bool waitForCanonicalInput(PtySession& session, bool canonical)
{
    auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    for (;;) {
        termios now{};
        if (tcgetattr(session.slave, &now) == 0 && ((now.c_lflag & ICANON) != 0) == canonical)
            return true;
        if (std::chrono::steady_clock::now() > deadline || childGone(session))
            return false;
        // The short read paces the loop and also keeps the terminal's buffer from filling up,
        // which would block the child before it changes the mode.
        readSome(session.master, session.output, 5);
    }
}

} // namespace

std::filesystem::path freshFolder()
{
    return freshTestFolder("genota9-tests");
}

GenotaExit runWithPipes(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                        const std::string& input)
{
    std::vector<std::string> words{"genota9"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = argumentVector(words);
    int toChild[2];
    int fromChild[2];
    int errorsFromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0 || pipe(errorsFromChild) != 0)
        return {-1, ""};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        dup2(errorsFromChild[1], 2);
        // The originals must go too: while the child itself held the write end of its input pipe,
        // it would never see the end of its input.
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1], errorsFromChild[0], errorsFromChild[1]})
            close(fd);
        execGenota(folder, argv);
    }
    // If the parent kept the write ends open, reading the child's output would never come to an
    // end.
    close(toChild[0]);
    close(fromChild[1]);
    close(errorsFromChild[1]);
    // the program may stop reading at any point, so its input is fed only as
    // far as it takes it, while its output is read
    signal(SIGPIPE, SIG_IGN);
    // A blocking write of a long input could wait on a full pipe while the child waits for its own
    // output to be read.
    fcntl(toChild[1], F_SETFL, O_NONBLOCK);
    std::string output;
    std::string errors;
    std::size_t sent = 0;
    int writeEnd = toChild[1];
    int errorsEnd = errorsFromChild[0];
    if (input.empty()) {
        close(writeEnd);
        writeEnd = -1;
    }
    auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    for (;;) {
        // a descriptor of -1 is left out of the poll
        pollfd fds[3] = {{fromChild[0], POLLIN, 0}, {writeEnd, POLLOUT, 0}, {errorsEnd, POLLIN, 0}};
        if (poll(fds, 3, 100) < 0 && errno != EINTR)
            break;
        if (fds[2].revents != 0) {
            char chunk[4096];
            ssize_t got = read(errorsEnd, chunk, sizeof chunk);
            if (got > 0) {
                errors.append(chunk, static_cast<std::size_t>(got));
            } else {
                close(errorsEnd);
                errorsEnd = -1;
            }
        }
        // The end of standard output, not of standard error, ends the loop.
        if (fds[0].revents != 0) {
            char chunk[4096];
            ssize_t got = read(fromChild[0], chunk, sizeof chunk);
            if (got <= 0)
                break;
            output.append(chunk, static_cast<std::size_t>(got));
        }
        if (writeEnd >= 0 && fds[1].revents != 0) {
            ssize_t done = write(writeEnd, input.data() + sent, input.size() - sent);
            if (done > 0)
                sent += static_cast<std::size_t>(done);
            // A full pipe (EAGAIN) is tried again in the next round. Any other error, such as
            // EPIPE when the child has closed its input, drops the rest of the input.
            if (done < 0 && errno != EAGAIN) {
                close(writeEnd);
                writeEnd = -1;
            } else if (sent == input.size()) {
                close(writeEnd);
                writeEnd = -1;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "genota9 did not end; output so far:\n" << output;
            kill(pid, SIGKILL);
            break;
        }
    }
    if (writeEnd >= 0)
        close(writeEnd);
    close(fromChild[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // what the program wrote last to standard error may still wait to be read
    if (errorsEnd >= 0) {
        char chunk[4096];
        for (ssize_t got; (got = read(errorsEnd, chunk, sizeof chunk)) > 0;)
            errors.append(chunk, static_cast<std::size_t>(got));
        close(errorsEnd);
    }
    return {exitStatus(status), output, errors};
}

// A failed assertion can leave a test while the child still runs, so it is killed and reaped here.
// The check for a positive pid matters because kill with -1 would signal every process it may
// reach.
PtySession::~PtySession()
{
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &waitStatus, 0);
    }
    if (master >= 0)
        close(master);
    if (slave >= 0)
        close(slave);
}

bool startPty(PtySession& session, const std::filesystem::path& folder, const std::vector<std::string>& arguments)
{
    std::vector<std::string> words{"genota9"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = argumentVector(words);
    winsize size{25, 80, 0, 0};
    if (openpty(&session.master, &session.slave, nullptr, nullptr, &size) != 0)
        return false;
    // Read before the fork, so the child cannot have changed anything yet.
    tcgetattr(session.slave, &session.before);
    pid_t pid = fork();
    if (pid == 0) {
        close(session.master);
        // Makes the slave the controlling terminal and the three standard streams, so that a typed
        // Ctrl-C can raise SIGINT in the child.
        if (login_tty(session.slave) != 0)
            _exit(125);
        execGenota(folder, argv);
    }
    session.pid = pid;
    return pid > 0;
}

// The predicate is tried before any reading, so output gathered earlier can satisfy it at once.
bool expectOutput(PtySession& session, const std::function<bool(const std::string&)>& holds)
{
    auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    while (!holds(session.output)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (!readSome(session.master, session.output, 100)) {
            // The session holds the slave open itself, so the child's end does not show as an end
            // of the output and has to be asked for.
            if (childGone(session)) {
                // what it wrote last may still wait to be read
                while (readSome(session.master, session.output, 0)) {
                }
                return holds(session.output);
            }
        }
    }
    return true;
}

// On success the mark moves behind the match: six characters found at 10 put it at 16. Waiting
// twice for the same text therefore needs two occurrences. On failure the mark stays.
bool expectText(PtySession& session, const std::string& text)
{
    std::size_t found = std::string::npos;
    bool seen = expectOutput(session, [&](const std::string& output) {
        found = output.find(text, session.mark);
        return found != std::string::npos;
    });
    if (seen)
        session.mark = found + text.size();
    else
        ADD_FAILURE() << "no " << testing::PrintToString(text) << " after "
                      << testing::PrintToString(session.output.substr(session.mark));
    return seen;
}

bool waitForKeyInput(PtySession& session)
{
    return waitForCanonicalInput(session, false);
}

bool waitForLineInput(PtySession& session)
{
    return waitForCanonicalInput(session, true);
}

void typeBytes(PtySession& session, const std::string& bytes)
{
    ssize_t done = write(session.master, bytes.data(), bytes.size());
    EXPECT_EQ(done, static_cast<ssize_t>(bytes.size()));
}

// Keeps reading while it waits, since a child blocked on a full terminal buffer would never exit.
// A child that had to be killed yields 137, which is 128 + 9.
int finishPty(PtySession& session)
{
    auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    while (!childGone(session)) {
        readSome(session.master, session.output, 50);
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "genota9 did not end";
            kill(session.pid, SIGKILL);
            waitpid(session.pid, &session.waitStatus, 0);
            session.ended = true;
        }
    }
    while (readSome(session.master, session.output, 0)) {
    }
    return exitStatus(session.waitStatus);
}

termios settingsAfter(const PtySession& session)
{
    termios now{};
    tcgetattr(session.slave, &now);
    return now;
}

bool sameSettings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Takes what lies between the last cursor move to the top left corner and the next erase to the
// end of the line. A line that has only partly arrived gives an empty string, so a waiting
// predicate reads on.
std::string lastStatusLine(const std::string& output)
{
    static constexpr char START[] = "\x1b[1;1H";
    std::size_t at = output.rfind(START);
    if (at == std::string::npos)
        return "";
    // The array's size counts the closing null: 7 - 1 skips the six characters of the sequence.
    at += sizeof START - 1;
    std::size_t end = output.find("\x1b[K", at);
    if (end == std::string::npos)
        return "";
    return output.substr(at, end - at);
}
