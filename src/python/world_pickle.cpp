/*
 * Packs a world into a tuple of state bytes, row spacing and a flag, and rebuilds it through
 * loadState.
 */
#include "python/world_pickle.h"

#include "python/errors.h"
#include "python/state_binding.h"

namespace py = pybind11;

py::tuple pickledWorld(WorldHandle& handle)
{
    bool rowOfNowAdded;
    {
        // The inner block lets go of the busy flag before saveState gets the same handle.
        BusyGuard guard(handle);
        rowOfNowAdded = closedRows(handle.run).size() != handle.run.record.rows.size();
    }
    const std::int32_t every = handle.run.every;
    py::object rowsEvery = every > 0 ? py::object(py::int_(every)) : py::object(py::none());
    return py::make_tuple(saveState(handle), rowsEvery, rowOfNowAdded);
}

std::unique_ptr<WorldHandle> unpickledWorld(const py::tuple& pickled)
{
    if (pickled.size() != 3 || !py::isinstance<py::bytes>(pickled[0]) || !py::isinstance<py::bool_>(pickled[2]))
        raiseValueError("a pickled genota.World is its state's bytes, its every and a flag");
    std::unique_ptr<WorldHandle> handle = loadState(pickled[0], pickled[1]);
    std::vector<RunRow>& rows = handle->run.record.rows;
    // The first row is never dropped, even when the flag is set.
    if (pickled[2].cast<bool>() && rows.size() > 1) {
        rows.pop_back();
        // Lineage rows go in step with the run's rows.
        if (handle->run.lineage != nullptr)
            dropLastLineageRows(*handle->run.lineage);
    }
    return handle;
}
