// genota9 with its surroundings failing: standard output closed, full or a
// broken pipe; save files and backup.gnt that cannot be written or would be
// cut short by a full disk; settings files that are gone or cannot be read.
// Whatever happens, the program ends with its status, never hangs, and a
// good settings file is never replaced by a truncated one.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "spawn.h"

namespace fs = std::filesystem;

namespace {

constexpr int BROKEN_PIPE_DEATH = 128 + SIGPIPE;

// The 21 lines of a settings file as writeSettingsFile writes the defaults.
const std::string GOOD_FILE = readBytes(fs::path(EXAMPLES_FOLDER) / "garden.gnt");

// One experiment with 0 bugs and every other default, a save answer, then "@".
std::string oneExperiment(const std::string& saveAnswer)
{
    std::string input = "n0\n";
    for (int i = 0; i < 16; ++i)
        input += "\n";
    return input + saveAnswer + "x" + "n@\n";
}

SpawnRequest genota9(const fs::path& folder, const std::string& input)
{
    SpawnRequest request;
    request.program = GENOTA9_PROGRAM;
    request.folder = folder;
    request.input = input;
    return request;
}

bool isCompleteSettingsFile(const std::string& bytes)
{
    std::size_t lines = 0;
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2))
        ++lines;
    return lines == 21 && bytes.size() > 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0
           && bytes.rfind("sizerndtype: ", std::string::npos) != std::string::npos;
}

// Nothing but the named files, and each of them whole.
void expectOnlyWholeSettingsFiles(const fs::path& folder, const std::string& expectedListing)
{
    EXPECT_EQ(folderListing(folder), expectedListing);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        EXPECT_TRUE(isCompleteSettingsFile(readBytes(entry.path()))) << entry.path().filename();
}

struct OutputFault {
    const char* name;
    OutputTo output;
    bool ignoreBrokenPipe;
};

const OutputFault OUTPUT_FAULTS[] = {
    {"closed", OutputTo::CLOSED, false},
    {"full_device", OutputTo::FULL_DEVICE, false},
    {"broken_pipe", OutputTo::BROKEN_PIPE, false},
    {"broken_pipe_signal_ignored", OutputTo::BROKEN_PIPE, true},
};

} // namespace

class OutputFaults : public testing::TestWithParam<OutputFault> {};

// The program cannot tell anyone anything, but it must still end as the
// input ends (or, unless told to ignore it, from the broken pipe's signal)
// and leave backup.gnt either as it was or whole.
TEST_P(OutputFaults, EndsAndLeavesBackupWhole)
{
    fs::path folder = testFolder();
    writeBytes(folder / "backup.gnt", GOOD_FILE);
    SpawnRequest request = genota9(folder, oneExperiment("n"));
    request.output = GetParam().output;
    request.ignoreBrokenPipe = GetParam().ignoreBrokenPipe;
    SpawnEnd end = spawnAndWait(request);
    if (request.output == OutputTo::BROKEN_PIPE && !request.ignoreBrokenPipe)
        EXPECT_TRUE(end.status == 0 || end.status == BROKEN_PIPE_DEATH) << end.status;
    else
        EXPECT_EQ(end.status, 0);
    expectOnlyWholeSettingsFiles(folder, "backup.gnt ");
}

INSTANTIATE_TEST_SUITE_P(StandardOutput, OutputFaults, testing::ValuesIn(OUTPUT_FAULTS),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct SaveFault {
    const char* name;
    const char* saveName;  // as typed; a folder "plain" holds a plain file
    long fileSizeLimit;
};

const SaveFault SAVE_FAULTS[] = {
    {"under_a_plain_file", "plain/kept.gnt", -1},
    {"a_folder", "folder", -1},
    {"in_proc", "/proc/kept.gnt", -1},
    {"disk_full_at_once", "kept.gnt", 0},
    {"disk_full_midway", "kept.gnt", 100},
};

class SaveFaults : public testing::TestWithParam<SaveFault> {};

// A save that fails says so in one line, the experiment goes on, and a good
// file under that name keeps its bytes.
TEST_P(SaveFaults, SayItAndKeepTheOldFile)
{
    const SaveFault& fault = GetParam();
    fs::path folder = testFolder();
    fs::path outside = folder / "work";
    fs::create_directories(outside / "folder");
    writeBytes(outside / "plain", "x");
    writeBytes(outside / "kept.gnt", GOOD_FILE);
    SpawnRequest request = genota9(outside, oneExperiment(std::string("y") + fault.saveName + "\n"));
    request.fileSizeLimit = fault.fileSizeLimit;
    SpawnEnd end = spawnAndWait(request);
    EXPECT_EQ(end.status, 0);
    EXPECT_NE(end.output.find(std::string("Could not save <") + fault.saveName + ">\n"), std::string::npos)
        << end.output;
    EXPECT_NE(end.output.find("PRESS ANY KEY TO RESTART"), std::string::npos);
    EXPECT_EQ(readBytes(outside / "kept.gnt"), GOOD_FILE);
    std::string listing = folderListing(outside);
    // with a full disk backup.gnt cannot be written either, and is skipped
    EXPECT_TRUE(listing == "backup.gnt folder kept.gnt plain " || listing == "folder kept.gnt plain ") << listing;
    EXPECT_TRUE(fs::is_empty(outside / "folder"));
}

INSTANTIATE_TEST_SUITE_P(SaveFile, SaveFaults, testing::ValuesIn(SAVE_FAULTS),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// backup.gnt is a convenience: a directory that refuses it, or a disk that
// fills while it is written, changes nothing the user sees.
TEST(BackupFaults, AFullDiskKeepsTheOldBackupAndTheSessionUnchanged)
{
    fs::path folder = testFolder();
    SpawnEnd normal = spawnAndWait(genota9(folder, oneExperiment("n")));
    fs::path full = folder / "full";
    fs::create_directories(full);
    writeBytes(full / "backup.gnt", GOOD_FILE);
    SpawnRequest request = genota9(full, oneExperiment("n"));
    request.fileSizeLimit = 100;
    SpawnEnd end = spawnAndWait(request);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.output, normal.output);
    EXPECT_EQ(folderListing(full), "backup.gnt ");
    EXPECT_EQ(readBytes(full / "backup.gnt"), GOOD_FILE);
}

TEST(BackupFaults, AFolderThatRefusesFilesChangesNothingTheUserSees)
{
    fs::path folder = testFolder();
    SpawnEnd normal = spawnAndWait(genota9(folder, oneExperiment("n")));
    // no one, not even the superuser, creates files in /proc
    SpawnEnd end = spawnAndWait(genota9("/proc", oneExperiment("n")));
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.output, normal.output);
    EXPECT_FALSE(fs::exists("/proc/backup.gnt"));
}

TEST(BackupFaults, AFolderWithoutWritePermissionChangesNothingTheUserSees)
{
    fs::path folder = testFolder();
    SpawnEnd normal = spawnAndWait(genota9(folder, oneExperiment("n")));
    fs::path locked = folder / "locked";
    fs::create_directories(locked);
    chmod(locked.c_str(), 0555);
    if (access(locked.c_str(), W_OK) == 0) {
        chmod(locked.c_str(), 0755);
        GTEST_SKIP() << "permission bits do not stop this user (the superuser) from writing; "
                        "the folder in /proc covers a folder that refuses files";
    }
    SpawnEnd end = spawnAndWait(genota9(locked, oneExperiment("n")));
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.output, normal.output);
    EXPECT_TRUE(fs::is_empty(locked));
}

// A file named in the dialogue that is gone by the time it is read, or that
// is a folder, is "no such file"; the experiment goes on.
TEST(SettingsFileFaults, AFileThatIsGoneOrAFolderIsNoSuchFile)
{
    fs::path folder = testFolder();
    writeBytes(folder / "gone.gnt", GOOD_FILE);
    fs::remove(folder / "gone.gnt");
    fs::create_directories(folder / "folder.gnt");
    SpawnEnd end = spawnAndWait(genota9(folder, "ygone.gnt\n@\n"));
    EXPECT_EQ(end.status, 0);
    EXPECT_NE(end.output.find("No such file <gone.gnt>\n"), std::string::npos) << end.output;
    end = spawnAndWait(genota9(folder, "yfolder.gnt\n@\n"));
    EXPECT_EQ(end.status, 0);
    EXPECT_NE(end.output.find("No such file <folder.gnt>\n"), std::string::npos) << end.output;
}

TEST(SettingsFileFaults, ACommandLineFolderDoesNotExistAsAFile)
{
    fs::path folder = testFolder();
    SpawnRequest request = genota9(folder, "");
    request.arguments = {folder.string()};
    SpawnEnd end = spawnAndWait(request);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.output, "File <" + folder.string() + "> doesn't exist");
}

// /proc/self/mem opens but every read of it fails: the reader takes the
// failure as the end of the file, so the defaults stand and nothing breaks.
TEST(SettingsFileFaults, AFileWhoseReadsFailLeavesTheDefaults)
{
    fs::path folder = testFolder();
    // the run is aborted at its first key poll
    SpawnRequest request = genota9(folder, "nnAxn@\n");
    request.arguments = {"/proc/self/mem"};
    SpawnEnd end = spawnAndWait(request);
    EXPECT_EQ(end.status, 0);
    EXPECT_NE(end.output.find("Number of microbes  (<15998) [16] :Gene range (>1) [4] :"), std::string::npos)
        << end.output;
    expectOnlyWholeSettingsFiles(folder, "backup.gnt ");
}
