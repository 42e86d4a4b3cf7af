#include "python/state_binding.h"

#include <cstring>
#include <string>

#include "lab/state_files.h"
#include "python/errors.h"
#include "python/settings_argument.h"
#include "state/world_state.h"

namespace py = pybind11;

py::bytes saveState(WorldHandle& handle)
{
    BusyGuard guard(handle);
    WorldState state;
    state.run = handle.name;
    state.file = handle.file;
    std::memcpy(state.settings, handle.settings, sizeof state.settings);
    state.changes = handle.changes;
    std::string bytes;
    {
        // a full store compresses for a while
        py::gil_scoped_release unlocked;
        bytes = encodeState(*handle.world, state);
    }
    return py::bytes(bytes);
}

std::unique_ptr<WorldHandle> loadState(const py::object& source)
{
    auto handle = std::make_unique<WorldHandle>();
    WorldState state;
    if (py::isinstance<py::bytes>(source)) {
        std::string_view bytes(source.cast<py::bytes>());
        std::string error = decodeState(bytes, *handle->world, state);
        if (!error.empty())
            raiseValueError(error);
    } else {
        std::string path = pathArgument(source, "load_state wants the bytes of a state or a state file's path");
        std::string error = readStateFile(path, *handle->world, state);
        if (!error.empty())
            raiseFileError(error, path);
    }
    handle->name = state.run;
    handle->file = state.file;
    std::memcpy(handle->settings, state.settings, sizeof handle->settings);
    handle->changes = state.changes;
    return handle;
}
