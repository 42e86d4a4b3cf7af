// genota9 told of a desktop that is not there (an SSH session whose X
// forwarding dropped, a display server that has gone): it must say so in one
// line and run in the terminal, not open a window that nobody sees.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "genota_process.h"
#include "session_text.h"

namespace fs = std::filesystem;

namespace {

// A guard against a hang, not a measure: the program ends at once.
constexpr auto PATIENCE = std::chrono::seconds(30);

struct DisplayEnd {
    int status = -1; // -1 when it did not end and was killed
    std::string output;
    std::string errors;
};

// Runs genota9 in the folder with these variables set (an empty value unsets
// one), the input from a file, standard output and standard error to files.
DisplayEnd runWithEnvironment(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& variables,
                              const std::string& input)
{
    fs::path files = folder / "streams";
    fs::create_directories(files);
    writeBytes(files / "in", input);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open((files / "in").c_str(), O_RDONLY);
        int out = open((files / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open((files / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(125);
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        unsetenv("SDL_VIDEODRIVER");
        for (const auto& [name, value] : variables) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        execl(GENOTA9_PROGRAM, "genota9", static_cast<char*>(nullptr));
        _exit(127);
    }
    DisplayEnd end;
    auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (status != -1)
        end.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    end.output = readBytes(files / "out");
    end.errors = readBytes(files / "err");
    return end;
}

// A display number that no server in this machine answers on.
const std::string GONE_DISPLAY = ":9999";

struct GoneDisplay {
    const char* name;
    std::vector<std::pair<std::string, std::string>> variables;
    std::string named; // what the one line names
};

const GoneDisplay GONE_DISPLAYS[] = {
    {"X11", {{"DISPLAY", GONE_DISPLAY}, {"WAYLAND_DISPLAY", ""}}, "DISPLAY=" + GONE_DISPLAY},
    {"Wayland", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "genota-gone-display"}}, "WAYLAND_DISPLAY=genota-gone-display"},
};

struct GoneDisplayTest : ::testing::TestWithParam<GoneDisplay> {};

TEST_P(GoneDisplayTest, SaysSoInOneLineAndRunsInTheTerminal)
{
    if (fs::exists("/tmp/.X11-unix/X" + GONE_DISPLAY.substr(1)))
        GTEST_SKIP() << "a display server answers on " << GONE_DISPLAY;
    DisplayEnd end = runWithEnvironment(freshFolder(), GetParam().variables, "n@\n");
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.output, LOAD_QUESTION + "n" + HEADING + promptText("noofbugs"));
    // the display's own library (or a sanitizer) may add lines of its own;
    // the program's is the one line that names it
    std::vector<std::string> ours;
    std::size_t start = 0;
    for (std::size_t lineEnd; (lineEnd = end.errors.find('\n', start)) != std::string::npos; start = lineEnd + 1) {
        std::string line = end.errors.substr(start, lineEnd - start);
        if (line.rfind("genota9", 0) == 0)
            ours.push_back(line);
    }
    EXPECT_EQ(start, end.errors.size()) << "the last line is unfinished: " << end.errors;
    ASSERT_EQ(ours.size(), 1u) << end.errors;
    EXPECT_EQ(ours[0].rfind("genota9: no window could be opened (", 0), 0u) << end.errors;
    EXPECT_NE(ours[0].find(GetParam().named), std::string::npos) << end.errors;
    EXPECT_NE(ours[0].find("); running in the terminal"), std::string::npos) << end.errors;
}

INSTANTIATE_TEST_SUITE_P(Displays, GoneDisplayTest, ::testing::ValuesIn(GONE_DISPLAYS),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Without any display named the terminal is the plain choice: nothing to say.
TEST(NoDisplay, RunsInTheTerminalWithoutAWord)
{
    DisplayEnd end = runWithEnvironment(freshFolder(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, "n@\n");
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.output, LOAD_QUESTION + "n" + HEADING + promptText("noofbugs"));
    EXPECT_EQ(end.errors, "");
}

} // namespace
