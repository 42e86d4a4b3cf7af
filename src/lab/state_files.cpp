#include "lab/state_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "lab/output_files.h"
#include "lab/run_files.h"
#include "platform/printable_text.h"

std::string stateFileName(const std::string& run, std::int32_t generation)
{
    return run + "-g" + std::to_string(generation) + ".state";
}

std::string writeStateFile(const std::string& dir, const std::string& name, const World& world,
                           const WorldState& state)
{
    errno = 0;
    if (writeWholeFile(dir, name, encodeState(world, state)))
        return "";
    std::string text = "cannot write " + shown(dir + "/" + name);
    return errno == 0 ? text : text + ": " + std::strerror(errno);
}

std::string readStateFile(const std::string& path, World& world, WorldState& state)
{
    std::string bytes;
    errno = 0;
    if (!readWholeFile(path, bytes))
        return "cannot read " + shown(path) + (errno == 0 ? "" : std::string(": ") + std::strerror(errno));
    std::string error = decodeState(bytes, world, state);
    return error.empty() ? "" : shown(path) + ": " + error;
}

std::string readRunStateFile(const std::string& path, World& world, WorldState& state)
{
    std::string error = readStateFile(path, world, state);
    if (!error.empty())
        return error;
    error = stateTextProblem(state);
    return error.empty() ? "" : shown(path) + ": " + error;
}

// The generation of "<run>-g<generation>.state", or -1 for another name.
static long generationOfName(const std::string& name, const std::string& run)
{
    const std::string prefix = run + "-g";
    const std::string suffix = ".state";
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0
        || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0'))
        return -1;
    long generation = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        generation = generation * 10 + (c - '0');
    }
    return generation;
}

std::string latestStateFile(const std::string& dir, const std::string& run)
{
    std::error_code failure;
    long latest = -1;
    std::string path;
    for (const auto& entry : std::filesystem::directory_iterator(dir, failure)) {
        long generation = generationInName(entry.path().filename().string(), run, ".state");
        if (generation > latest) {
            latest = generation;
            path = entry.path().string();
        }
    }
    return path;
}
