/*
 * Starts a program as a child process with its input, output and limits arranged by the request,
 * and collects its output and how it ended. spawnAndWait opens the descriptors, forks and then
 * alternates between draining the pipe and asking whether the child has ended, until it has or
 * PATIENCE runs out. becomeChild is the child's half, from the fork to execv. The folder helpers
 * give tests a place to run in and a text to compare its contents with.
 */
#include "spawn.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// A guard against a hang, not a measure of speed.
constexpr auto PATIENCE = std::chrono::seconds(60);

// Leaves only through execv or _exit, which skips the exit handlers and stream buffers copied from
// the test process.
[[noreturn]] void becomeChild(const SpawnRequest& request, int inputFd, int outputFd)
{
    // The copies made by dup2 stay open across execv, while the originals, opened with O_CLOEXEC,
    // close there.
    dup2(inputFd, 0);
    if (outputFd >= 0)
        dup2(outputFd, 1);
    else
        close(1);
    if (chdir(request.folder.c_str()) != 0)
        _exit(126);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // An ignored signal stays ignored across execv, so the program starts with the choice made
    // here.
    signal(SIGPIPE, request.ignoreBrokenPipe ? SIG_IGN : SIG_DFL);
    // SIGXFSZ as a shell's ulimit -f leaves it: a program that does not
    // ignore it is killed by the first write past the limit
    signal(SIGXFSZ, SIG_DFL);
    if (request.fileSizeLimit >= 0) {
        rlimit limit{static_cast<rlim_t>(request.fileSizeLimit), static_cast<rlim_t>(request.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv;
    std::string name = request.program;
    argv.push_back(name.data());
    std::vector<std::string> words = request.arguments;
    // By reference, because argv keeps pointers into these strings until execv.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(request.program.c_str(), argv.data());
    _exit(127);
}

} // namespace

SpawnEnd spawnAndWait(const SpawnRequest& request)
{
    SpawnEnd end;
    // input from a file outside the child's folder, so that it is never in
    // the way and a program may stop reading at any point
    static int spawned = 0;
    fs::path inputPath = fs::path(testing::TempDir()) / "genota-robustness"
                         / ("input-" + std::to_string(getpid()) + "-" + std::to_string(++spawned));
    fs::create_directories(inputPath.parent_path());
    writeBytes(inputPath, request.input);
    int inputFd = open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
    int pipeEnds[2] = {-1, -1};
    int outputFd = -1;
    if (request.output == OutputTo::PIPE || request.output == OutputTo::BROKEN_PIPE) {
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            return end;
        outputFd = pipeEnds[1];
        if (request.output == OutputTo::BROKEN_PIPE) {
            // Closed before the fork, so neither process holds a reading end and the child's first
            // write already fails.
            close(pipeEnds[0]);
            pipeEnds[0] = -1;
        }
    } else if (request.output == OutputTo::FULL_DEVICE) {
        outputFd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    }
    pid_t pid = fork();
    if (pid == 0)
        becomeChild(request, inputFd, outputFd);
    close(inputFd);
    fs::remove(inputPath);
    // While the parent held a writing end, the pipe would never report its end.
    if (outputFd >= 0)
        close(outputFd);

    auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    int status = 0;
    // Reading goes on while the child runs, since a child that fills the pipe would block and
    // never end.
    for (;;) {
        if (pipeEnds[0] >= 0) {
            pollfd ready{pipeEnds[0], POLLIN, 0};
            if (poll(&ready, 1, 50) > 0) {
                char chunk[4096];
                ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
                if (got > 0)
                    end.output.append(chunk, static_cast<std::size_t>(got));
                else {
                    close(pipeEnds[0]);
                    pipeEnds[0] = -1;
                }
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // A child killed by SIGKILL, signal 9, gives 137.
            end.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << request.program << " did not end";
            break;
        }
    }
    // Picks up what the child wrote between the last read and its end.
    if (pipeEnds[0] >= 0) {
        char chunk[4096];
        ssize_t got;
        while ((got = read(pipeEnds[0], chunk, sizeof chunk)) > 0)
            end.output.append(chunk, static_cast<std::size_t>(got));
        close(pipeEnds[0]);
    }
    return end;
}

fs::path testFolder()
{
    return freshTestFolder("genota-robustness");
}

std::string folderListing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so sorting makes the listing comparable.
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names)
        listing += name + " ";
    return listing;
}
