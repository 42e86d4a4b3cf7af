#include "python/world_rows.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "config/settings.h"
#include "state/csv_row.h"
#include "python/errors.h"

namespace py = pybind11;

namespace {

// A mean as the CSV holds it: the number its "%.4f" text stands for, NaN
// where the text is empty, as pandas reads it.
double csvMean(std::int64_t sum, std::int32_t count)
{
    char text[32];
    formatMean(sum, count, text);
    return text[0] == '\0' ? std::nan("") : std::strtod(text, nullptr);
}

// The rows until now of a world that keeps rows; raises ValueError for one
// that keeps none.
std::vector<RunRow> keptRowsOf(WorldHandle& handle)
{
    if (handle.run.every <= 0)
        raiseValueError("this world keeps no rows: make it with every=K, or load its state with every=K");
    BusyGuard guard(handle);
    return closedRows(handle.run);
}

py::bytes csvBytes(WorldHandle& handle)
{
    return py::bytes(csvText(keptRowsOf(handle)));
}

// A frame read from the CSV's own bytes, so that its columns and numbers are
// those pandas reads from the lab's file; a list of dicts without pandas.
py::object keptRows(WorldHandle& handle)
{
    std::vector<RunRow> rows = keptRowsOf(handle);
    if (py::object frame = pandasFrame(csvText(rows)); !frame.is_none())
        return frame;
    py::list dicts;
    for (const RunRow& row : rows)
        dicts.append(rowDict(row));
    return dicts;
}

py::dict settingsOf(const WorldHandle& handle)
{
    py::dict values;
    for (int slot = 0; slot < settingCount; ++slot)
        values[settingKeys[slot]] = handle.run.record.settings[slot];
    return values;
}

} // namespace

py::object pandasFrame(const std::string& csv)
{
    py::object pandas;
    try {
        pandas = py::module_::import("pandas");
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_ImportError))
            throw;
        return py::none();
    }
    return pandas.attr("read_csv")(py::module_::import("io").attr("BytesIO")(py::bytes(csv)));
}

py::dict rowDict(const RunRow& row)
{
    py::dict fields;
    fields["generation"] = row.generation;
    fields["population"] = row.population;
    for (int gene = 0; gene < GENE_COUNT; ++gene)
        fields[("gene" + std::to_string(gene)).c_str()] = csvMean(row.geneSums[gene], row.population);
    fields["size"] = csvMean(row.sizeSum, row.population);
    fields["bacteria"] = row.bacteria;
    return fields;
}

void bindRows(py::class_<WorldHandle>& world)
{
    world
        .def("rows", &keptRows,
             R"(The rows the world keeps (made or loaded with every=K), as the lab's CSV of
genota-lab run --every K would hold them if the run ended now: a row at
every multiple of K and the row of now. A pandas.DataFrame of the CSV's
columns when pandas can be imported, else a list of dicts as row() gives.
Raises ValueError for a world that keeps no rows.)")
        .def("csv", &csvBytes,
             R"(The same rows as the bytes of the lab's CSV file, header and line ends
included. Raises ValueError for a world that keeps no rows.)")
        .def_property_readonly("settings", &settingsOf,
                               R"(The 21 settings the world runs by, as a dict keyed by the settings file's keys:
its file's or dict's values, the seed given, and a branch's changes.)");
}
