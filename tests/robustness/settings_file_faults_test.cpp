// The settings reader and writer on files that fail under them. A write cut
// short at any byte (a full disk) leaves the good file as it was and nothing
// beside it; a read that fails, or a file removed while it is read, never
// breaks the reader.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "config/settings.h"
#include "config/settings_file.h"
#include "platform/text_file.h"
#include "spawn.h"
#include "support/case_names.h"

namespace fs = std::filesystem;

namespace {

const std::string GOOD_FILE = readBytes(fs::path(EXAMPLES_FOLDER) / "garden.gnt");

// Any file may grow only to the limit while the object lives, as on a disk
// with that much room left; the write then fails without a signal.
struct FileSizeLimit {
    rlimit saved{};
    void (*savedHandler)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
    }
};

} // namespace

class FullDisk : public testing::TestWithParam<int> {};

TEST_P(FullDisk, ACutWriteNeverReplacesAGoodFile)
{
    fs::path folder = testFolder();
    fs::path name = folder / "kept.gnt";
    writeBytes(name, GOOD_FILE);
    std::int16_t settingValues[SETTING_SLOTS];
    resetSettingsTable(settingValues);
    settingValues[SLOT_NOOFBUGS] = 12345;
    bool written;
    {
        FileSizeLimit limit(static_cast<rlim_t>(GetParam()));
        written = writeSettingsFile(createTextFile(name.c_str()), settingValues);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(readBytes(name), GOOD_FILE);
    EXPECT_EQ(folderListing(folder), "kept.gnt ");
}

// No room at all, one byte, within the first line, one byte short of whole.
INSTANTIATE_TEST_SUITE_P(Limits, FullDisk, testing::Values(0, 1, 9, 100, 313),
                         [](const testing::TestParamInfo<int>& param) { return "bytes" + nameNumber(param.param); });

TEST(FullDisk, AWriteWithRoomEnoughReplacesTheFile)
{
    fs::path folder = testFolder();
    fs::path name = folder / "kept.gnt";
    writeBytes(name, GOOD_FILE);
    std::int16_t settingValues[SETTING_SLOTS];
    resetSettingsTable(settingValues);
    settingValues[SLOT_NOOFBUGS] = 12345;
    bool written;
    {
        FileSizeLimit limit(4096);
        written = writeSettingsFile(createTextFile(name.c_str()), settingValues);
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(readBytes(name).substr(0, 17), "noofbugs: 12345\r\n");
    EXPECT_EQ(folderListing(folder), "kept.gnt ");
}

TEST(UnreadableSettingsFile, AReadThatFailsEndsTheFileAndKeepsTheDefaults)
{
    TextFile* file = openTextFile("/proc/self/mem");
    if (file == nullptr)
        GTEST_SKIP() << "/proc/self/mem cannot be opened here";
    std::int16_t settingValues[SETTING_SLOTS];
    resetSettingsTable(settingValues);
    SettingsReadResult read = readSettingsFile(file, settingValues);
    EXPECT_TRUE(read.allKnown);
    for (int slot = 0; slot < settingCount; ++slot)
        EXPECT_EQ(settingValues[slot], SETTING_DEFAULTS[slot]) << settingKeys[slot];
}

TEST(UnreadableSettingsFile, AFileRemovedWhileOpenIsStillReadWhole)
{
    fs::path folder = testFolder();
    fs::path name = folder / "gone.gnt";
    writeBytes(name, "noofbugs: 77\r\nseed: 5\r\n");
    TextFile* file = openTextFile(name.c_str());
    ASSERT_NE(file, nullptr);
    fs::remove(name);
    std::int16_t settingValues[SETTING_SLOTS];
    resetSettingsTable(settingValues);
    EXPECT_TRUE(readSettingsFile(file, settingValues).allKnown);
    EXPECT_EQ(settingValues[SLOT_NOOFBUGS], 77);
    EXPECT_EQ(settingValues[SLOT_SEED], 5);
    EXPECT_EQ(openTextFile(name.c_str()), nullptr);
}
