/*
 * Checks how text files are read and written, first from bytes in memory and then in a temporary
 * directory. Reading turns CR, LF or CR LF into one newline and ends at Ctrl-Z; writing turns a
 * newline into CR LF. New content takes its final name only when closeTextFile succeeds, so the
 * disk tests look at the old file before the close and search the directory listing for leftovers
 * after it.
 */
#include <gtest/gtest.h>

#include "support/test_files.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text_file.h"

namespace fs = std::filesystem;

namespace {

// Reads up to the end but leaves the file open, so the caller still has to close it.
std::string readAll(TextFile* file)
{
    std::string text;
    // c is an int so that byte 0xff, read as 255, stays apart from END_OF_FILE.
    for (int c; (c = readTextChar(file)) != END_OF_FILE;)
        text += static_cast<char>(c);
    return text;
}

TEST(TextFileReading, TurnsLineEndsIntoNewlinesAndStopsAtCtrlZ)
{
    // The literal "ab\x1A" "cd" is split because a hex escape takes in every hex digit that
    // follows, and c and d are such digits.
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\nb", "a\nb"},
        {"a\rb\r", "a\nb\n"},        // lone CRs, the last byte one of them
        {"a\r\r\nb", "a\n\nb"},     // a lone CR, then CR LF
        {"a\n\rb", "a\n\nb"},        // LF CR is two line ends, not one
        {"\n\r\n\n", "\n\n\n"},
        {"ab\x1A" "cd\r\n", "ab"},
        {"\r\x1A" "x", "\n"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\xff\x80", "\xff\x80"},
    };
    for (const Case& c : cases) {
        TextFile* file = openTextBytes(c.bytes);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(readAll(file), c.text) << testing::PrintToString(c.bytes);
        EXPECT_EQ(readTextChar(file), END_OF_FILE) << "the end stays the end";
        EXPECT_TRUE(closeTextFile(file));
    }
}

TEST(TextFileReading, BytesAboveSevenBitsComeBackAsPositiveCodes)
{
    TextFile* file = openTextBytes("\xe9");
    EXPECT_EQ(readTextChar(file), 0xe9);
    closeTextFile(file);
}

TEST(TextFileReading, NullFileReadsAsEndAndDoesNotClose)
{
    // The null of a failed open may be passed on: it reads as an empty file, and the close reports
    // failure.
    EXPECT_EQ(readTextChar(nullptr), END_OF_FILE);
    EXPECT_FALSE(writeTextString(nullptr, "x"));
    EXPECT_FALSE(closeTextFile(nullptr));
}

TEST(TextFileReading, AFileOpenedForReadingCannotBeWritten)
{
    TextFile* file = openTextBytes("abc");
    EXPECT_FALSE(writeTextString(file, "x"));
    EXPECT_EQ(readAll(file), "abc");
    closeTextFile(file);
}

struct TextFileOnDisk : testing::Test {
    fs::path directory;

    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer;
        // afterwards pattern holds the real name.
        std::string pattern = (fs::temp_directory_path() / "genota-text-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
    }

    void TearDown() override
    {
        fs::permissions(directory, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(directory);
    }

    std::string path(const char* name) const { return (directory / name).string(); }

    // Names in the directory, so that a test sees a temporary left behind.
    std::string listing() const
    {
        std::string names;
        for (const auto& entry : fs::directory_iterator(directory))
            names += entry.path().filename().string() + " ";
        return names;
    }
};

TEST_F(TextFileOnDisk, WritesCrLfLineEndsAndReadsThemBack)
{
    TextFile* file = createTextFile(path("out.gnt").c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(writeTextString(file, "seed: 33\n"));
    // A CR is written unchanged but reads back as a line end, so "a\rb" returns as "a\nb".
    EXPECT_TRUE(writeTextString(file, "a\rb\n\n"));
    EXPECT_TRUE(closeTextFile(file));
    EXPECT_EQ(readBytes(path("out.gnt")), "seed: 33\r\na\rb\r\n\r\n");
    EXPECT_EQ(listing(), "out.gnt ");

    TextFile* again = openTextFile(path("out.gnt").c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(readAll(again), "seed: 33\na\nb\n\n");
    EXPECT_TRUE(closeTextFile(again));
}

TEST_F(TextFileOnDisk, ReplacesAnOldFileAndCreatesUnderTheUmask)
{
    writeBytes(path("out.gnt"), "a much longer old content that must not survive\r\n");
    // The umask belongs to the whole process, so it is put back right after the creation. 0666
    // without the bits of 027 gives the 0640 expected below.
    mode_t saved = umask(027);
    TextFile* file = createTextFile(path("out.gnt").c_str());
    umask(saved);
    ASSERT_NE(file, nullptr);
    writeTextString(file, "new\n");
    EXPECT_TRUE(closeTextFile(file));
    EXPECT_EQ(readBytes(path("out.gnt")), "new\r\n");
    struct stat status;
    ASSERT_EQ(stat(path("out.gnt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(TextFileOnDisk, TheOldFileStandsUntilTheNewOneIsClosed)
{
    writeBytes(path("out.gnt"), "old\r\n");
    TextFile* file = createTextFile(path("out.gnt").c_str());
    ASSERT_NE(file, nullptr);
    writeTextString(file, std::string(10000, 'x'));
    EXPECT_EQ(readBytes(path("out.gnt")), "old\r\n");
    EXPECT_TRUE(closeTextFile(file));
    EXPECT_EQ(readBytes(path("out.gnt")), std::string(10000, 'x'));
}

TEST_F(TextFileOnDisk, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    writeBytes(path("out.gnt"), "old\r\n");
    // a file-size limit makes the write fail the way a full disk would
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default kills the process; when it is
    // ignored, the write fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit drops, since an ordinary process may raise it again up to the untouched
    // hard limit.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    // No ASSERT may stand between here and the restore: it would return early and leave the limit
    // in force for later tests.
    TextFile* file = createTextFile(path("out.gnt").c_str());
    bool written = file != nullptr && writeTextString(file, std::string(20000, 'y'));
    bool closed = closeTextFile(file);

    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(written && closed);
    EXPECT_FALSE(closed);
    EXPECT_EQ(readBytes(path("out.gnt")), "old\r\n");
    EXPECT_EQ(listing(), "out.gnt ");
}

TEST_F(TextFileOnDisk, ARenameThatFailsRemovesTheTemporary)
{
    // A file cannot be renamed over a directory, so the creation succeeds and the failure shows
    // only at the close.
    fs::create_directory(path("taken"));
    TextFile* file = createTextFile(path("taken").c_str());
    ASSERT_NE(file, nullptr);
    writeTextString(file, "x\n");
    EXPECT_FALSE(closeTextFile(file));
    EXPECT_TRUE(fs::is_directory(path("taken")));
    EXPECT_EQ(listing(), "taken ");
}

TEST_F(TextFileOnDisk, NamesThatCannotBeOpenedGiveNull)
{
    // plain is a regular file, so plain/below fails because its parent is no directory.
    writeBytes(path("plain"), "x");
    EXPECT_EQ(openTextFile(path("missing").c_str()), nullptr);
    EXPECT_EQ(openTextFile(directory.string().c_str()), nullptr);
    EXPECT_EQ(openTextFile(nullptr), nullptr);
    EXPECT_EQ(createTextFile(path("no/such/dir").c_str()), nullptr);
    EXPECT_EQ(createTextFile(path("plain/below").c_str()), nullptr);
    EXPECT_EQ(createTextFile(""), nullptr);
    EXPECT_EQ(createTextFile(nullptr), nullptr);
    EXPECT_EQ(listing(), "plain ");
}

TEST_F(TextFileOnDisk, AnUnwritableDirectoryGivesNull)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    fs::create_directory(path("locked"));
    // Without write permission no entry can be created in the directory.
    fs::permissions(path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(createTextFile(path("locked/out.gnt").c_str()), nullptr);
    fs::permissions(path("locked"), fs::perms::owner_all);
}

TEST_F(TextFileOnDisk, ALineEndSplitAcrossReadsIsStillOneNewline)
{
    // the reader fetches the file in pieces; put the CR LF on every boundary
    // a power-of-two piece size could have
    std::string bytes;
    std::string text;
    // The CR falls on offsets 1023, 2047 and so on, the LF on the byte after. 70000 bytes reach
    // past 65536, so even a piece size of 64 KB meets one split.
    while (bytes.size() < 70000) {
        bool lineEnd = bytes.size() % 1024 == 1023; // CR last in a piece, LF first in the next
        bytes += lineEnd ? "\r\n" : "a";
        text += lineEnd ? "\n" : "a";
    }
    writeBytes(path("big"), bytes);
    TextFile* file = openTextFile(path("big").c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readAll(file), text);
    closeTextFile(file);
}

} // namespace
