/*
 * Guards an output folder so that one genota-lab at a time writes into it and no command mixes its
 * results with those of another. The guard has two halves: an advisory lock carried by an open
 * descriptor of the folder, and a record file that tells which command the results belong to. A
 * claim runs in a fixed order: create the folder, lock it, compare the record, write the new
 * record. Whatever fails after the lock gives the lock back before the error text is returned.
 * Readers take a shared lock on the same folder.
 */
#include "lab/output_folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "lab/output_files.h"
#include "lab/run_files.h"
#include "platform/printable_text.h"

namespace fs = std::filesystem;

// Files that only a genota-lab command leaves; a folder without a record that
// holds one of them holds results of a command that left no record.
static bool holdsUnrecordedResults(const std::string& dir, std::string& example)
{
    // A folder that cannot be opened for listing gives an empty loop, so it counts as holding no
    // results.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        std::string name = entry.path().filename().string();
        // The ending is 10 characters long; asking for more keeps the subtraction from wrapping
        // and demands a run name before it.
        bool result = name == "summary.csv" || name == "table.csv"
                      || (name.size() > 10 && name.compare(name.size() - 10, 10, "-final.png") == 0);
        if (result) {
            example = name;
            return true;
        }
    }
    return false;
}

FolderCheck checkFolder(const std::string& dir, const FolderRecord& record)
{
    FolderCheck check;
    std::string text;
    std::string example;
    if (!readWholeFile(dir + "/" + RECORD_NAME, text)) {
        if (holdsUnrecordedResults(dir, example)) {
            check.contents = FolderContents::otherCommand;
            check.why = example + " and no " + RECORD_NAME;
        }
        return check;
    }
    FolderRecord held;
    // A record that does not parse counts as another command's, so such a folder is refused unless
    // force is given.
    std::string error = parseRecord(text, held);
    if (!error.empty()) {
        check.contents = FolderContents::otherCommand;
        check.why = std::string(RECORD_NAME) + ": " + error;
        return check;
    }
    RecordDifference difference = recordDifference(held, record, true);
    if (difference.what.empty()) {
        check.contents = FolderContents::sameCommand;
        return check;
    }
    check.contents = FolderContents::otherCommand;
    check.why = difference.what + " " + shown(difference.first) + " there, " + shown(difference.second) + " now";
    return check;
}

static std::string systemReason(int error)
{
    return std::strerror(error);
}

static std::string openAndLock(const std::string& dir, int operation, int& lock)
{
    // O_DIRECTORY makes the open fail on anything but a folder, and O_CLOEXEC keeps a started
    // program from inheriting the descriptor and with it the lock.
    lock = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0)
        return "cannot open folder " + shown(dir) + ": " + systemReason(errno);
    if (::flock(lock, operation | LOCK_NB) != 0) {
        // Kept before the close, which may change errno.
        int error = errno;
        ::close(lock);
        lock = -1;
        if (error == EWOULDBLOCK)
            return shown(dir) + " is being written by another genota-lab";
        return "cannot lock folder " + shown(dir) + ": " + systemReason(error);
    }
    return "";
}

std::string claimOutputFolder(const std::string& dir, const FolderRecord& record, bool force, OutputFolder& folder)
{
    std::error_code error;
    if (fs::exists(dir, error) && !fs::is_directory(dir, error))
        return "cannot use " + shown(dir) + " as output folder: it is not a folder";
    fs::create_directories(dir, error);
    if (error)
        return "cannot create output folder " + shown(dir) + ": " + systemReason(error.value());
    // The lock comes before the check, so no other genota-lab can put results there between the
    // check and the new record.
    std::string failure = openAndLock(dir, LOCK_EX, folder.lock);
    if (!failure.empty())
        return failure;
    FolderCheck check = checkFolder(dir, record);
    if (check.contents == FolderContents::otherCommand && !force) {
        releaseOutputFolder(folder);
        return shown(dir) + " holds results of another command (" + check.why + "); --force writes over them";
    }
    if (!writeWholeFile(dir, RECORD_NAME, formatRecord(record))) {
        // Kept before the release, whose close may change errno.
        int reason = errno;
        releaseOutputFolder(folder);
        return "cannot write to output folder " + shown(dir) + ": " + systemReason(reason);
    }
    return "";
}

void removeLeftTemporaries(const std::string& dir)
{
    std::error_code error;
    std::vector<fs::path> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        std::string name;
        std::error_code kind;
        // is_regular_file follows links, hence the separate test for a symlink. ".a.csv.12-0.part"
        // yields "a.csv", an output name, and is removed; ".notes.txt.12-0.part" yields
        // "notes.txt" and stays.
        if (pendingFinalName(entry.path().filename().string(), name) && isOutputName(name)
            && entry.is_regular_file(kind) && !entry.is_symlink(kind))
            left.push_back(entry.path());
    }
    // removed once the listing is done, which a removal could disturb
    for (const fs::path& path : left)
        fs::remove(path, error);
}

// Closing the descriptor drops the lock. The -1 makes a second release do nothing, rather than
// close a number that may by then belong to another file.
void releaseOutputFolder(OutputFolder& folder)
{
    if (folder.lock >= 0)
        ::close(folder.lock);
    folder.lock = -1;
}

// Shared locks go together, so several readers can hold one folder at once, while a writer's
// exclusive lock excludes them.
std::string lockFolderForReading(const std::string& dir, OutputFolder& folder)
{
    return openAndLock(dir, LOCK_SH, folder.lock);
}
