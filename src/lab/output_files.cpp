/*
 * Writes files under temporary names in their final folder and renames them when complete, so a
 * reader of the final name does not meet a half-written file. createPending opens a file and lists
 * it in the PendingFiles set; the caller writes and closes it, then ends the set with
 * commitPending or discardPending. writeWholeFile goes through these steps for a single file.
 */
#include "lab/output_files.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

// For "table.csv", process 412 and count 0 this gives ".table.csv.412-0.part". pendingFinalName
// takes such names apart and must change along with it.
std::string pendingName(const std::string& name, long pid, unsigned long count)
{
    return "." + name + "." + std::to_string(pid) + "-" + std::to_string(count) + ".part";
}

static bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool pendingFinalName(const std::string& temporary, std::string& name)
{
    std::string_view text = temporary;
    constexpr std::string_view suffix = ".part";
    if (text.size() < 1 + suffix.size() || text.front() != '.' || !text.ends_with(suffix))
        return false;
    text = text.substr(1, text.size() - 1 - suffix.size());
    // The last dot is the one before the numbers, since the name may hold dots itself:
    // "table.csv.412-0" splits into "table.csv" and "412-0".
    std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    std::string_view numbers = text.substr(dot + 1);
    std::size_t dash = numbers.find('-');
    // Both halves need at least one digit, and a second dash fails the digit test. name is set
    // only after all tests pass.
    if (dash == std::string_view::npos || !allDigits(numbers.substr(0, dash)) || !allDigits(numbers.substr(dash + 1)))
        return false;
    name = std::string(text.substr(0, dot));
    return true;
}

std::FILE* createPending(PendingFiles& pending, const std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        // the process id tells the names of two processes apart, the count
        // those of one set of files, and O_EXCL catches what is left: two
        // sets in one folder, another machine on a shared disk
        std::string temporary = pending.dir + "/" + pendingName(name, getpid(), pending.nextCount++);
        // mode 0666 under the umask, as any new file
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a taken name is worth another try, and the count has already moved on to a new one.
        // Other errors would repeat, so they end the loop at once.
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return nullptr;
        std::FILE* file = ::fdopen(fd, "wb");
        if (file == nullptr) {
            ::close(fd);
            ::unlink(temporary.c_str());
            return nullptr;
        }
        // The set holds names only; the open file belongs to the caller, who must close it before
        // the commit so that its buffered bytes are written.
        pending.files.push_back(PendingFile{temporary, name});
        return file;
    }
    return nullptr;
}

bool commitPending(PendingFiles& pending)
{
    bool all = true;
    // A failed rename does not stop the others, so after a false result some files may already
    // have their final names.
    for (const PendingFile& file : pending.files) {
        std::string to = pending.dir + "/" + file.name;
        if (std::rename(file.temporary.c_str(), to.c_str()) != 0) {
            std::remove(file.temporary.c_str());
            all = false;
        }
    }
    pending.files.clear();
    return all;
}

void discardPending(PendingFiles& pending)
{
    for (const PendingFile& file : pending.files)
        std::remove(file.temporary.c_str());
    pending.files.clear();
}

bool writeWholeFile(const std::string& dir, const std::string& name, const std::string& content)
{
    PendingFiles pending{dir, {}, 0};
    std::FILE* file = createPending(pending, name);
    if (file == nullptr)
        return false;
    bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    // Closing writes out what is still buffered, so a full disk may show only here.
    if (std::fclose(file) != 0)
        written = false;
    if (!written) {
        // the caller may give the reason of the failed write, not of the clean-up
        int reason = errno;
        discardPending(pending);
        errno = reason;
        return false;
    }
    return commitPending(pending);
}

bool readWholeFile(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    // An empty file sets the fail state of bytes, not of in, so it still reads as success with
    // empty content.
    bytes << in.rdbuf();
    content = bytes.str();
    return !in.bad();
}
