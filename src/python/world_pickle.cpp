#include "python/world_pickle.h"

#include "python/errors.h"
#include "python/state_binding.h"
#include "python/world_rows.h"

namespace py = pybind11;

py::tuple pickledWorld(WorldHandle& handle)
{
    bool rowOfNowAdded;
    {
        BusyGuard guard(handle);
        rowOfNowAdded = rowsUntilNow(handle).size() != handle.record.rows.size();
    }
    py::object every = handle.every > 0 ? py::object(py::int_(handle.every)) : py::object(py::none());
    return py::make_tuple(saveState(handle), every, rowOfNowAdded);
}

std::unique_ptr<WorldHandle> unpickledWorld(const py::tuple& pickled)
{
    if (pickled.size() != 3 || !py::isinstance<py::bytes>(pickled[0]) || !py::isinstance<py::bool_>(pickled[2]))
        raiseValueError("a pickled genota.World is its state's bytes, its every and a flag");
    std::unique_ptr<WorldHandle> handle = loadState(pickled[0], pickled[1]);
    if (pickled[2].cast<bool>() && handle->record.rows.size() > 1)
        handle->record.rows.pop_back();
    return handle;
}
