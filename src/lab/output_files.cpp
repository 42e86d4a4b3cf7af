#include "lab/output_files.h"

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

// Makes each temporary name of this process new; the process id tells the
// names of two processes apart, and O_EXCL catches what is left (another
// machine on a shared disk).
static std::atomic<unsigned long> temporaryCount{0};

std::FILE* createPending(PendingFiles& pending, const std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = pending.dir + "/." + name + "." + std::to_string(getpid()) + "-"
                                + std::to_string(temporaryCount.fetch_add(1)) + ".part";
        // mode 0666 under the umask, as any new file
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
        pending.files.push_back(PendingFile{temporary, name});
        return file;
    }
    return nullptr;
}

bool commitPending(PendingFiles& pending)
{
    bool all = true;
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
    PendingFiles pending{dir, {}};
    std::FILE* file = createPending(pending, name);
    if (file == nullptr)
        return false;
    bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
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
    bytes << in.rdbuf();
    content = bytes.str();
    return !in.bad();
}
