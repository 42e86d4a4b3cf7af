#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Test folders of one build are apart from those of another build on the
// same machine (another worktree, the sanitizer build) that may run the same
// test at the same moment; a build keeps the same folders from run to run.
static std::string buildTag()
{
    std::error_code error;
    std::string program = std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
    return std::to_string(std::hash<std::string>{}(program) % 1000000007u);
}

std::filesystem::path freshTestFolder(const std::string& group, const std::string& sub)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // parameterised tests have a '/' in their names
    std::replace(name.begin(), name.end(), '/', '_');
    std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / (group + "-" + buildTag()) / name;
    if (!sub.empty())
        folder /= sub;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}
