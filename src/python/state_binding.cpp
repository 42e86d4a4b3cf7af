#include "python/state_binding.h"

#include <string>

#include "lab/state_files.h"
#include "python/errors.h"
#include "python/settings_argument.h"
#include "python/world_rows.h"
#include "state/world_state.h"
#include "world/measure.h"

namespace py = pybind11;

py::bytes saveState(WorldHandle& handle)
{
    BusyGuard guard(handle);
    // the rows as the lab's CSV would hold them if its run ended now
    WorldState state = handle.record;
    state.rows = rowsUntilNow(handle);
    const World& world = *handle.world;
    std::string bytes;
    {
        // a full store compresses for a while
        py::gil_scoped_release unlocked;
        bytes = encodeState(world, state);
    }
    return py::bytes(bytes);
}

std::unique_ptr<WorldHandle> loadState(const py::object& source, const py::object& every)
{
    auto handle = std::make_unique<WorldHandle>();
    WorldState& state = handle->record;
    if (py::isinstance<py::bytes>(source)) {
        std::string_view bytes(source.cast<py::bytes>());
        std::string error = decodeState(bytes, *handle->world, state);
        if (error.empty())
            error = stateTextProblem(state);
        if (!error.empty())
            raiseValueError(error);
    } else {
        std::string path = pathArgument(source, "load_state wants the bytes of a state or a state file's path");
        std::string error = readRunStateFile(path, *handle->world, state);
        if (!error.empty())
            raiseFileError(error, path);
    }
    if (every.is_none()) {
        keepRows(*handle, 0);
    } else {
        // the state's rows go on, or start with the row of now
        handle->every = static_cast<std::int32_t>(
            numberArgument(every, 1, INT32_MAX, "every wants a number from 1 to 2147483647, or None"));
        if (state.rows.empty() || state.rows.back().generation != handle->world->generation)
            state.rows.push_back(measureWorld(*handle->world));
    }
    return handle;
}
