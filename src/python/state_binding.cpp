/*
 * Moves a world to and from the lab's state format. Saving holds the world's BusyGuard while the
 * run is turned into bytes without the interpreter lock. Loading fills a fresh handle from bytes
 * or a file, settles its rows, and then its lineage.
 */
#include "python/state_binding.h"

#include <string>

#include "lab/state_files.h"
#include "python/errors.h"
#include "python/settings_argument.h"
#include "python/world_lineage.h"
#include "state/run_record.h"

namespace py = pybind11;

py::bytes saveState(WorldHandle& handle)
{
    BusyGuard guard(handle);
    std::string bytes;
    {
        // a full store compresses for a while
        py::gil_scoped_release unlocked;
        // The result goes into a std::string first, because a Python bytes object may be made only
        // with the interpreter lock held again.
        bytes = runStateBytes(handle.run);
    }
    return py::bytes(bytes);
}

std::unique_ptr<WorldHandle> loadState(const py::object& source, const py::object& every, const py::object& lineage)
{
    const std::int32_t rowsEvery = every.is_none() ? 0 : static_cast<std::int32_t>(numberArgument(
        every, 1, INT32_MAX, "every wants a number from 1 to 2147483647, or None"));
    auto handle = std::make_unique<WorldHandle>();
    RunRecord& run = handle->run;
    if (py::isinstance<py::bytes>(source)) {
        if (!loadRun(run, std::string_view(source.cast<py::bytes>()), rowsEvery))
            raiseValueError(run.error);
    } else {
        std::string path = pathArgument(source, "load_state wants the bytes of a state or a state file's path");
        std::string error = readRunStateFile(path, *run.world, run.record, &run.lineage);
        if (!error.empty())
            raiseFileError(error, path);
        // loadRun is given the row spacing directly; after reading a file it is applied here, as a
        // separate step.
        takeLoadedRows(run, rowsEvery);
    }
    goOnWithLineage(run, lineage);
    return handle;
}
