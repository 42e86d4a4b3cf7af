/*
 * Gives a Python World its ancestry: it turns the lineage argument into tracking on a run, then
 * reads the tree back as NumPy ids, CSV bytes or frames. The CSV methods share one path: check
 * that the run tracks a lineage, and keeps rows where the table needs them, hold the busy flag
 * while the CSV is made, and return those bytes or hand them to frameOf. A frame and its _csv twin
 * therefore come from the same text. The checks come before the flag is taken, and the run is only
 * read on this path.
 */
#include "python/world_lineage.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <pybind11/numpy.h>

#include "lab/experiment.h"
#include "python/errors.h"
#include "python/world_rows.h"
#include "python/world_views.h"
#include "state/run_record.h"

namespace py = pybind11;

// -1: no lineage; else whether every organism is kept.
static int keepAllOf(const py::object& lineage)
{
    // False is caught here together with None, so that any bool reaching the next test is True.
    if (lineage.is_none() || (py::isinstance<py::bool_>(lineage) && !lineage.cast<bool>()))
        return -1;
    // Only True gets this far, and it means the same as "extant".
    if (py::isinstance<py::bool_>(lineage))
        return 0;
    if (py::isinstance<py::str>(lineage)) {
        const std::string mode = lineage.cast<std::string>();
        if (mode == "extant" || mode == "all")
            return mode == "all" ? 1 : 0;
    }
    // An unknown string such as "living" falls through to the same error as a wrong type such as
    // the integer 1, which is not a Python bool.
    raiseValueError("lineage wants True, False, \"extant\" or \"all\"");
}

void startLineageOf(RunRecord& run, const py::object& lineage)
{
    // The argument is judged before the run is touched, so a bad value raises with the run
    // unchanged.
    const int keepAll = keepAllOf(lineage);
    if (keepAll >= 0)
        startRunLineage(run, keepAll == 1);
}

void goOnWithLineage(RunRecord& run, const py::object& lineage)
{
    // With -1 nothing was asked for, and a tree that came with the state is left as it is.
    const int keepAll = keepAllOf(lineage);
    if (keepAll < 0)
        return;
    // the lab's rule for resume --lineage
    const std::string problem =
        stateLineageProblem(run.lineage.get(), keepAll == 1 ? LineageMode::all : LineageMode::extant);
    if (!problem.empty())
        raiseValueError(problem);
    // Only a run without a tree starts one here; a tree that passed the check above keeps its
    // history.
    if (run.lineage == nullptr)
        startRunLineage(run, keepAll == 1);
}

namespace {

// up: the organism the slot's bug is, or the one it split from
py::object slotIds(const RunRecord& run, bool up)
{
    if (run.lineage == nullptr)
        return py::none();
    const LineageTracker& tracker = run.lineage->tracker;
    const py::ssize_t count = run.world->population;
    // The array owns its memory, so the ids stay those of the moment of the call, unlike the views
    // of the world's own pages and bugs.
    py::array_t<std::int64_t> ids(count);
    auto out = ids.mutable_unchecked<1>();
    for (py::ssize_t slot = 1; slot <= count; ++slot) {
        // A slot leads to a node index, which serves both traits and links; the id is read from
        // the node, since the index itself is not what Python is shown.
        const auto node = static_cast<std::size_t>(tracker.slotNode[static_cast<std::size_t>(slot)]);
        std::int64_t id = tracker.traits[node].id;
        if (up) {
            const std::int32_t parent = tracker.links[node].parent;
            // A negative parent index marks a founder and must not be used as an index, so it
            // becomes 0.
            id = parent < 0 ? 0 : tracker.traits[static_cast<std::size_t>(parent)].id;
        }
        // Slots count from 1 and the array from 0: slot 1 fills element 0.
        out(slot - 1) = id;
    }
    return readOnly(ids);
}

const RunRecord& trackingRun(WorldHandle& handle)
{
    if (handle.run.lineage == nullptr)
        raiseValueError("this world tracks no lineage: make it with lineage=True or lineage=\"all\"");
    return handle.run;
}

const RunRecord& trackingRunWithRows(WorldHandle& handle)
{
    const RunRecord& run = trackingRun(handle);
    if (run.every <= 0)
        raiseValueError("this world keeps no rows: make it with every=K, or load its state with every=K");
    return run;
}

std::string phylogenyBytes(WorldHandle& handle, bool extant)
{
    // This must come first: it raises when there is no lineage, which the next test dereferences.
    const RunRecord& run = trackingRun(handle);
    // A run that does not keep all organisms cannot list every one of them, so extant=False is
    // refused rather than answered with a partial tree.
    if (!extant && !run.lineage->tracker.keepAll)
        raiseValueError("this world keeps only the living and their ancestors: make it with lineage=\"all\"");
    BusyGuard guard(handle);
    return extant ? runExtantPhylogenyCsvBytes(run) : runPhylogenyCsvBytes(run);
}

std::string lineageBytes(WorldHandle& handle)
{
    // Both tables have a line per kept row, so tracking alone is not enough and the spacing must
    // be positive too.
    const RunRecord& run = trackingRunWithRows(handle);
    BusyGuard guard(handle);
    return runLineageCsvBytes(run);
}

std::string geneCountBytes(WorldHandle& handle)
{
    const RunRecord& run = trackingRunWithRows(handle);
    BusyGuard guard(handle);
    return runGeneCountsCsvBytes(run);
}

// A field as pandas reads it: a whole number, a decimal, NaN when empty,
// else the text.
py::object fieldValue(std::string_view text)
{
    if (text.empty())
        return py::float_(std::nan(""));
    // A leading minus is skipped before the digits are tested. A lone "-" leaves no digits, so
    // whole and decimal both start false and it stays text.
    std::size_t digits = text[0] == '-' ? 1 : 0;
    bool whole = digits < text.size();
    bool decimal = whole;
    for (std::size_t k = digits; k < text.size(); ++k) {
        const bool digit = text[k] >= '0' && text[k] <= '9';
        whole = whole && digit;
        decimal = decimal && (digit || text[k] == '.');
    }
    // Whole is asked first because every whole number also passes as decimal: "-12" becomes an
    // int, "3.5" a float, and "[NONE]" fails both and stays text.
    if (whole)
        return py::int_(std::stoll(std::string(text)));
    if (decimal)
        return py::float_(std::stod(std::string(text)));
    return py::str(std::string(text));
}

// A frame read from the file's own bytes, as pandas reads the lab's file; a
// list of dicts without pandas.
py::object frameOf(const std::string& csv)
{
    if (py::object frame = pandasFrame(csv); !frame.is_none())
        return frame;
    auto fieldsOf = [](std::string_view line) {
        std::vector<std::string_view> fields;
        for (std::size_t start = 0;;) {
            // Without a further comma, find gives npos and min turns it into the line's end, so
            // the last field is kept too. "7,,2" gives "7", "" and "2", the empty one later
            // becoming NaN.
            const std::size_t comma = std::min(line.find(',', start), line.size());
            fields.push_back(line.substr(start, comma - start));
            if (comma == line.size())
                return fields;
            start = comma + 1;
        }
    };
    // The header and field views point into csv, which outlives them here; text is copied only as
    // it becomes a Python object.
    const std::string_view text(csv);
    const std::size_t headerEnd = text.find('\n');
    const std::vector<std::string_view> columns = fieldsOf(text.substr(0, headerEnd));
    py::list dicts;
    // A final line end leaves at equal to the text's size, so it adds no empty row; a last line
    // without one still ends at the text's size.
    for (std::size_t at = headerEnd + 1; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::vector<std::string_view> fields = fieldsOf(text.substr(at, end - at));
        at = end + 1;
        py::dict row;
        // Stops at the shorter of header and line, so a short line gives a dict without the
        // missing keys.
        for (std::size_t k = 0; k < columns.size() && k < fields.size(); ++k)
            row[py::str(std::string(columns[k]))] = fieldValue(fields[k]);
        dicts.append(row);
    }
    return dicts;
}

} // namespace

py::object bugIds(const RunRecord& run)
{
    return slotIds(run, false);
}

py::object bugAncestors(const RunRecord& run)
{
    return slotIds(run, true);
}

void bindLineage(py::class_<WorldHandle>& world)
{
    // The _csv methods wrap their text in py::bytes because pybind11 would otherwise turn a
    // std::string into a Python str.
    world
        .def(
            "phylogeny", [](WorldHandle& handle, bool extant) { return frameOf(phylogenyBytes(handle, extant)); },
            py::arg("extant") = true,
            R"(The world's tree as genota-lab run --lineage writes <run>-phylogeny.csv now:
one row per organism in id order, columns id, ancestor_list ("[NONE]" or
"[parent]"), origin_time, destruction_time (NaN while it lives), gene0..gene5
and size. With extant, the living and all their ancestors; without, every
organism of the run, which a world made with lineage="all" alone keeps. A
pandas.DataFrame when pandas can be imported, else a list of dicts. Raises
ValueError for a world that tracks no lineage.)")
        .def(
            "lineage", [](WorldHandle& handle) { return frameOf(lineageBytes(handle)); },
            R"(The lab's <run>-lineage.csv now, a row per CSV row: generation, lineages (the
founder lines with a living descendant), mrca_time (the origin of the last
common ancestor of the living, NaN unless one line survives) and mean_depth.
A DataFrame, or dicts without pandas. Raises ValueError for a world that
tracks no lineage or keeps no rows.)")
        .def(
            "gene_counts", [](WorldHandle& handle) { return frameOf(geneCountBytes(handle)); },
            R"(The lab's <run>-genes.csv now: per CSV row, trait (gene0..gene5, size) and
value, the number of living bugs with it. A DataFrame, or dicts without
pandas. Raises ValueError as lineage() does.)")
        .def(
            "phylogeny_csv", [](WorldHandle& handle, bool extant) { return py::bytes(phylogenyBytes(handle, extant)); },
            py::arg("extant") = true, "phylogeny() as the bytes of the lab's file.")
        .def(
            "lineage_csv", [](WorldHandle& handle) { return py::bytes(lineageBytes(handle)); },
            "lineage() as the bytes of the lab's file.")
        .def(
            "gene_counts_csv", [](WorldHandle& handle) { return py::bytes(geneCountBytes(handle)); },
            "gene_counts() as the bytes of the lab's file.");
}
