#include "platform/text_file.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int CTRL_Z = 0x1A;
constexpr int NO_BYTE = -2;
constexpr std::size_t BUFFER_BYTES = 4096;
constexpr char SUFFIX_DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";

} // namespace

struct TextFile {
    int fd = -1;
    bool writing = false;
    bool failed = false;  // writing: something was lost; reading: a read error
    bool ended = false;   // reading: end of file or Ctrl-Z seen
    bool fromMemory = false;
    std::string memory;
    std::size_t memoryAt = 0;
    unsigned char buffer[BUFFER_BYTES];
    std::size_t bufferAt = 0;
    std::size_t bufferEnd = 0;
    int heldByte = NO_BYTE;  // the byte looked at after a CR
    std::string name;       // writing: the name the file takes when closed
    std::string temporaryName;
};

namespace {

// A raw byte of the file, or END_OF_FILE; read errors count as the end.
int nextByte(TextFile* file)
{
    if (file->fromMemory) {
        if (file->memoryAt >= file->memory.size())
            return END_OF_FILE;
        return static_cast<unsigned char>(file->memory[file->memoryAt++]);
    }
    if (file->bufferAt == file->bufferEnd) {
        ssize_t got;
        do
            got = ::read(file->fd, file->buffer, sizeof file->buffer);
        while (got < 0 && errno == EINTR);
        if (got <= 0) {
            file->failed = got < 0;
            return END_OF_FILE;
        }
        file->bufferAt = 0;
        file->bufferEnd = static_cast<std::size_t>(got);
    }
    return file->buffer[file->bufferAt++];
}

bool writeAll(int fd, const unsigned char* bytes, std::size_t count)
{
    while (count > 0) {
        ssize_t put = ::write(fd, bytes, count);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

bool flushBuffer(TextFile* file)
{
    if (!file->failed && file->bufferEnd > 0 && !writeAll(file->fd, file->buffer, file->bufferEnd))
        file->failed = true;
    file->bufferEnd = 0;
    return !file->failed;
}

void putByte(TextFile* file, unsigned char byte)
{
    if (file->bufferEnd == sizeof file->buffer)
        flushBuffer(file);
    file->buffer[file->bufferEnd++] = byte;
}

// The temporary lives beside the name so that the final rename stays within
// one file system and replaces the old file in a single step.
int createTemporary(const std::string& name, std::string& temporaryName)
{
    unsigned long mix = static_cast<unsigned long>(::getpid()) * 2654435761UL;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long value = mix + static_cast<unsigned long>(attempt) * 40503UL;
        std::string suffix(6, '0');
        for (char& digit : suffix) {
            digit = SUFFIX_DIGITS[value % 36];
            value /= 36;
        }
        temporaryName = name + "." + suffix;
        // O_EXCL with mode 0666 creates it as any new file, under the umask.
        int fd = ::open(temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// The rename is only durable once the directory entry is on disk; a failure
// here loses nothing, the new file already stands under its name.
void syncDirectoryOf(const std::string& name)
{
    std::string::size_type slash = name.rfind('/');
    std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool finishCreatedFile(TextFile* file)
{
    bool ok = flushBuffer(file);
    ok = ok && ::fsync(file->fd) == 0;
    ok = (::close(file->fd) == 0) && ok;
    ok = ok && ::rename(file->temporaryName.c_str(), file->name.c_str()) == 0;
    if (!ok) {
        ::unlink(file->temporaryName.c_str());
        return false;
    }
    syncDirectoryOf(file->name);
    return true;
}

} // namespace

TextFile* openTextFile(const char* name)
{
    if (name == nullptr)
        return nullptr;
    auto file = std::make_unique<TextFile>();
    int fd;
    do
        fd = ::open(name, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return nullptr;
    struct stat status;
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    file->fd = fd;
    return file.release();
}

TextFile* openTextBytes(std::string_view bytes)
{
    auto file = std::make_unique<TextFile>();
    file->fromMemory = true;
    file->memory.assign(bytes);
    return file.release();
}

TextFile* createTextFile(const char* name)
{
    if (name == nullptr || *name == '\0')
        return nullptr;
    auto file = std::make_unique<TextFile>();
    file->writing = true;
    file->name = name;
    file->fd = createTemporary(file->name, file->temporaryName);
    if (file->fd < 0)
        return nullptr;
    return file.release();
}

int readTextChar(TextFile* file)
{
    if (file == nullptr || file->writing || file->ended)
        return END_OF_FILE;
    int byte = file->heldByte;
    file->heldByte = NO_BYTE;
    if (byte == NO_BYTE)
        byte = nextByte(file);
    if (byte == END_OF_FILE || byte == CTRL_Z) {
        file->ended = true;
        return END_OF_FILE;
    }
    if (byte == '\r') {
        // CR LF is one line end; a lone CR, as some editors save, is one too,
        // and what followed it is read next
        int after = nextByte(file);
        if (after != '\n')
            file->heldByte = after;
        return '\n';
    }
    return byte;
}

bool writeTextString(TextFile* file, std::string_view text)
{
    if (file == nullptr || !file->writing)
        return false;
    for (char c : text) {
        if (c == '\n')
            putByte(file, '\r');
        putByte(file, static_cast<unsigned char>(c));
    }
    return !file->failed;
}

bool closeTextFile(TextFile* file)
{
    if (file == nullptr)
        return false;
    bool ok = true;
    if (file->writing)
        ok = finishCreatedFile(file);
    else if (file->fd >= 0)
        ::close(file->fd);
    delete file;
    return ok;
}
