#include "lab/output_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

std::string temporaryName(const std::string& dir, const std::string& name)
{
    return dir + "/." + name + ".part";
}

std::string addPending(PendingFiles& pending, const std::string& name)
{
    pending.names.push_back(name);
    return temporaryName(pending.dir, name);
}

bool commitPending(PendingFiles& pending)
{
    bool all = true;
    for (const std::string& name : pending.names) {
        std::string from = temporaryName(pending.dir, name);
        std::string to = pending.dir + "/" + name;
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            std::remove(from.c_str());
            all = false;
        }
    }
    pending.names.clear();
    return all;
}

void discardPending(PendingFiles& pending)
{
    for (const std::string& name : pending.names)
        std::remove(temporaryName(pending.dir, name).c_str());
    pending.names.clear();
}

std::string prepareOutputDir(const std::string& dir)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!std::filesystem::is_directory(dir, error))
        return "cannot create output folder " + dir;
    std::string probe = temporaryName(dir, "probe-" + std::to_string(getpid()));
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr)
        return "cannot write to output folder " + dir;
    std::fclose(file);
    std::remove(probe.c_str());
    return "";
}

bool writeWholeFile(const std::string& dir, const std::string& name, const std::string& content)
{
    PendingFiles pending{dir, {}};
    std::string path = addPending(pending, name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    if (std::fclose(file) != 0)
        written = false;
    if (!written) {
        discardPending(pending);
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
