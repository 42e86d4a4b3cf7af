/*
 * Wraps encoding and decoding of a world's state in file access, with each failure turned into one
 * error text that shows the path in printable form. Reading goes in steps, first the bytes, then
 * the decoding, then for a run to be continued a check of the decoded state, and the first step
 * that fails gives the text.
 */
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
                           const WorldState& state, const RunLineage* lineage)
{
    // Cleared first, so that a failure that sets no errno is reported without a reason left over
    // from an earlier call.
    errno = 0;
    if (writeWholeFile(dir, name, encodeState(world, state, lineage)))
        return "";
    std::string text = "cannot write " + shown(dir + "/" + name);
    return errno == 0 ? text : text + ": " + std::strerror(errno);
}

std::string readStateFile(const std::string& path, World& world, WorldState& state,
                          std::unique_ptr<RunLineage>* lineage)
{
    std::string bytes;
    errno = 0;
    if (!readWholeFile(path, bytes))
        return "cannot read " + shown(path) + (errno == 0 ? "" : std::string(": ") + std::strerror(errno));
    std::string error = decodeState(bytes, world, state, lineage);
    return error.empty() ? "" : shown(path) + ": " + error;
}

std::string readRunStateFile(const std::string& path, World& world, WorldState& state,
                             std::unique_ptr<RunLineage>* lineage)
{
    std::string error = readStateFile(path, world, state, lineage);
    if (!error.empty())
        return error;
    // Checked only after a successful read, as it looks into the decoded state; on an error here
    // the arguments have already been filled.
    error = stateTextProblem(state);
    return error.empty() ? "" : shown(path) + ": " + error;
}

