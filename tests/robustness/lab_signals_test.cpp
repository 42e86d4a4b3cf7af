// genota-lab stopped by SIGINT, SIGTERM or SIGHUP in the middle of a sweep:
// the runs that finished keep their files, the unfinished ones leave nothing
// (no partial file under its name and no temporary beside it), and
// summary.csv lists what finished.
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "spawn.h"

namespace fs = std::filesystem;

namespace {

struct LabSignal {
    const char* name;
    int signalNumber;
};

const LabSignal LAB_SIGNALS[] = {{"int", SIGINT}, {"term", SIGTERM}, {"hup", SIGHUP}};

bool anyPartialFile(const fs::path& folder)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".part") != std::string::npos)
            return true;
    return false;
}

} // namespace

class LabStopped : public testing::TestWithParam<LabSignal> {};

TEST_P(LabStopped, KeepsFinishedRunsAndLeavesNoPartialFile)
{
    fs::path folder = testFolder();
    fs::path out = folder / "out";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        execl(GENOTA_LAB_PROGRAM, "genota-lab", "run", EXAMPLES_FOLDER "/garden.gnt", "--seeds", "1-64",
              "--turns", "1000000", "--jobs", "2", "--out", out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // wait until runs are under way, then stop the sweep
    for (int i = 0; i < 3000 && !(fs::is_directory(out) && anyPartialFile(out)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(anyPartialFile(out));
    kill(pid, GetParam().signalNumber);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    EXPECT_FALSE(anyPartialFile(out)) << folderListing(out);
    EXPECT_TRUE(fs::exists(out / "summary.csv")) << folderListing(out);
    for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
        std::string name = entry.path().filename().string();
        if (name == "summary.csv" || name == "table.csv" || name == "command.txt")
            continue;
        // a run's files appear only when it finished, and then all together
        std::string stem = name.substr(0, name.find_first_of(".-", name.find("-s") + 2));
        EXPECT_TRUE(fs::exists(out / (stem + ".csv")) && fs::exists(out / (stem + "-final.png"))) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, LabStopped, testing::ValuesIn(LAB_SIGNALS),
                         [](const auto& testCase) { return std::string(testCase.param.name); });
