/*
 * Gives Python the World class, its Bugs views and load_state, all resting on a WorldHandle that
 * owns one run. makeWorld builds the settings table, starts the run and then its lineage; the
 * methods work on that run afterwards. Stepping, copying, key presses and setting changes hold a
 * BusyGuard, so a second thread that tries one of them meanwhile gets an error instead of waiting.
 * step gives up the interpreter lock while turns run and takes it back between batches to look for
 * signals.
 */
#include "python/world_binding.h"

#include <span>
#include <string>

#include <pybind11/numpy.h>

#include "config/prompts.h"
#include "state/csv_row.h"
#include "platform/printable_text.h"
#include "python/errors.h"
#include "python/settings_argument.h"
#include "python/state_binding.h"
#include "python/world_handle.h"
#include "python/world_lineage.h"
#include "python/world_pickle.h"
#include "python/world_rows.h"
#include "python/world_views.h"
#include "world/measure.h"
#include "world/run.h"

namespace py = pybind11;

// Claims the world for the guard's lifetime without ever waiting. Waiting could deadlock: the
// holder may need the interpreter lock that this thread has.
BusyGuard::BusyGuard(WorldHandle& held) : handle(held)
{
    // exchange sets the flag and returns its old value in one atomic step, so of two threads
    // arriving together only one sees false. When this throws, the destructor does not run, and
    // the flag stays set for the thread that holds the world.
    if (handle.busy.exchange(true))
        throw std::runtime_error("this world is in use by another thread");
}

BusyGuard::~BusyGuard()
{
    // Runs on every way out of the guarded scope, exceptions included, so a step stopped by Ctrl-C
    // leaves the world usable.
    handle.busy.store(false);
}

namespace {

// None: no rows; else a row every that many turns.
std::int32_t rowsEvery(const py::object& every)
{
    // 0 can stand for no rows because numberArgument accepts nothing below 1.
    if (every.is_none())
        return 0;
    return static_cast<std::int32_t>(numberArgument(every, 1, INT32_MAX, "every wants a number from 1 to 2147483647, or None"));
}

std::unique_ptr<WorldHandle> makeWorld(const py::object& settings, const py::object& seed, const py::object& every,
                                       const py::object& lineage)
{
    // Held by a unique_ptr from the start, so a bad setting, seed or spacing that raises further
    // down frees the half-made world.
    auto handle = std::make_unique<WorldHandle>();
    std::int16_t table[SETTING_SLOTS];
    SettingsOrigin origin = settingsTableFrom(settings, table);
    // the lab's --seed takes the same range
    if (!seed.is_none()) {
        const std::string seedMessage =
            "seed wants a number from " + std::to_string(LOWEST_SEED) + " to " + std::to_string(HIGHEST_SEED);
        // Written into the table before startRun, so the run starts from the replaced seed rather
        // than the one in the settings.
        table[SLOT_SEED] = static_cast<std::int16_t>(numberArgument(seed, LOWEST_SEED, HIGHEST_SEED, seedMessage));
    }
    std::int32_t rows = rowsEvery(every);
    startRun(handle->run, origin.run, origin.file, table, rows);
    // Comes after startRun, since a lineage is started for a run that already has its bugs.
    startLineageOf(handle->run, lineage);
    return handle;
}

std::unique_ptr<WorldHandle> copyWorld(WorldHandle& original)
{
    // Only the original needs guarding, as no other thread can know the new handle yet. The guard
    // keeps a step in another thread from changing the run halfway through the copy.
    BusyGuard guard(original);
    auto copy = std::make_unique<WorldHandle>();
    copyRun(copy->run, original.run);
    return copy;
}

// Ctrl-C is looked for this often by a step in the main thread, which is the
// only thread Python gives signals to; the turns run so far stay run.
constexpr std::int64_t TURNS_BETWEEN_SIGNAL_CHECKS = 1024;

bool inMainThread()
{
    // Asks Python's threading module, so the caller must hold the interpreter lock; step calls
    // this before releasing it.
    py::module_ threading = py::module_::import("threading");
    return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

// Runs turns in batches and returns how many were really run, which is less than asked when the
// bugs die out. The guard is held across all batches, so no other guarded call can slip in between
// two of them.
std::int64_t step(WorldHandle& handle, std::int64_t turns)
{
    if (turns < 0)
        raiseValueError("step wants a number of turns of at least 0");
    BusyGuard guard(handle);
    RunRecord& run = handle.run;
    const bool interruptible = inMainThread();
    // In the main thread step(3000) runs batches of 1024, 1024 and 952 turns. Any other thread
    // runs all its turns in one batch, since it has no signals to look for.
    const std::int64_t batch = interruptible ? TURNS_BETWEEN_SIGNAL_CHECKS : turns;
    std::int64_t done = 0;
    // A world without bugs runs no turns, so step returns 0 for it, as it does for zero turns.
    while (done < turns && run.world->population > 0) {
        std::int64_t ran;
        {
            py::gil_scoped_release unlocked;
            // The smaller of the two keeps the last batch from running past the number asked for.
            // Nothing in this block may touch Python objects, because the interpreter lock is
            // released.
            ran = stepRun(run, std::min(batch, turns - done));
        }
        done += ran;
        // PyErr_CheckSignals needs the interpreter lock, so it comes after the unlocked block.
        // There is no check after the last batch: the turns asked for are done and their count is
        // returned. The exception is already set in Python, and error_already_set carries it to
        // the caller.
        if (interruptible && done < turns && PyErr_CheckSignals() != 0)
            throw py::error_already_set();
    }
    return done;
}

py::dict row(const WorldHandle& handle)
{
    return rowDict(measureWorld(*handle.run.world));
}

std::string csvRow(const WorldHandle& handle)
{
    char text[CSV_ROW_BYTES];
    std::size_t length = formatCsvRow(measureWorld(*handle.run.world), text);
    // Takes off the line end whether it is one character or two; the length test keeps the index
    // from going below zero on an empty text.
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length;
    return std::string(text, length);
}

void pressKey(WorldHandle& handle, const std::string& key)
{
    // Only these one-letter strings pass, so key[0] below exists and is the whole key. The empty
    // string is refused here too.
    if (key != "g" && key != "c" && key != "t")
        raiseValueError("key wants one of the run keys \"g\", \"c\" or \"t\", not \"" + shown(key) + "\"");
    BusyGuard guard(handle);
    applyRunKey(*handle.run.world, key[0]);
}

// A branch's change, by the lab's rule for resume --set; a state saved later
// records it among the branch's changes.
void setKey(WorldHandle& handle, const std::string& key, const py::object& value)
{
    // Braces evaluate from left to right, so an unknown key is reported before a bad value. Both
    // are checked before the guard is taken, and a refused argument leaves the world untouched.
    const SettingChange change{settingSlot(key), settingValue(key, value)};
    BusyGuard guard(handle);
    // The change is passed as a list of one. On refusal the reason is left in the run's error
    // field, which becomes the exception's message.
    if (!branchRun(handle.run, std::span(&change, 1)))
        raiseValueError(handle.run.error);
}

// Takes the Python object rather than a WorldHandle reference, because bugViews wants that object
// beside the world it reads.
BugViews bugsOf(py::object self)
{
    const RunRecord& run = self.cast<const WorldHandle&>().run;
    BugViews views = bugViews(*run.world, self);
    // The ids and ancestors are filled in separately, since they come from the run and its lineage
    // and not from the world alone.
    views.id = bugIds(run);
    views.ancestor = bugAncestors(run);
    return views;
}

void bindBugs(py::module_& module)
{
    // No constructor is registered, so Python code cannot make a Bugs itself and gets one from
    // World.bugs. def_readonly keeps a caller from putting another array in a field.
    py::class_<BugViews>(module, "Bugs", R"(Read-only views of a world's live bugs, slot by slot.

genes (int16, n x 6), size, energy, x, y, heading (int16, n) and age (int32,
n). They show the store as it is when read, and keep the length n they were
made with; take copies to keep them.)")
        .def_readonly("genes", &BugViews::genes, "Gene k weighs turning by k sixths of a full turn; n x 6.")
        .def_readonly("size", &BugViews::size, "Each bug feeds on the size x size pixels from (x, y).")
        .def_readonly("energy", &BugViews::energy, "Below 1 the bug dies.")
        .def_readonly("x", &BugViews::x,
                      "The square's top-left corner on the field; on the page it is 4 pixels further right.")
        .def_readonly("y", &BugViews::y,
                      "The square's top-left corner on the field, downward; on the page 16 pixels lower.")
        .def_readonly("heading", &BugViews::heading, "0..5: down, then a sixth of a full turn further for each step.")
        .def_readonly("age", &BugViews::age, "Turns lived since the bug was seeded or born.")
        .def_readonly("id", &BugViews::id,
                      "With lineage: each bug's organism id, as the lab's phylogeny gives it (int64); else None. "
                      "A copy of when the bugs were read.")
        .def_readonly("ancestor", &BugViews::ancestor,
                      "With lineage: the id of the organism each bug split from, 0 for a founder (int64); else None.")
        .def("__len__", [](const BugViews& views) { return views.size.shape(0); });
}

std::string describe(const WorldHandle& handle)
{
    // A run named garden gives, for example, <genota.World garden generation=12 population=40>.
    return "<genota.World " + handle.run.record.run + " generation=" + std::to_string(handle.run.world->generation)
           + " population=" + std::to_string(handle.run.world->population) + ">";
}

} // namespace

void bindWorld(py::module_& module)
{
    // Bugs is registered ahead of World so that the signatures pybind11 writes into the docstrings
    // can name it by its Python name.
    bindBugs(module);
    py::class_<WorldHandle> world(module, "World", R"(One GENOTA world: its bugs, its two pages and its generator.

World(settings, seed=None) starts a run as genota-lab run does: settings is a
settings file's path, the bytes of a settings file, or a dict of keys and
values over the built-in defaults ({"garden": 1, "noofbugs": 200}); seed, when
given, replaces the settings' seed (0..32767). With every, the world keeps the
CSV rows that genota-lab run --every makes, and its saved states are the lab's
checkpoints byte for byte; without, it keeps none and steps a little faster.
With lineage (True or "extant": the living and their ancestors; "all": every
organism), it follows who descends from whom as genota-lab run --lineage
does: world.phylogeny(), world.lineage(), world.gene_counts(), and
world.bugs.id and .ancestor; its saved states carry the tree.
Bad settings raise ValueError with the lab's message, a file that cannot be
read OSError.

A World pickles through its state, so it goes to and from the processes of
multiprocessing and concurrent.futures pools and goes on there exactly.)");
    // The factory's unique_ptr hands the new world over to the Python object, which then owns it.
    // copy, __copy__ and __deepcopy__ all lead to copyWorld; the memo that deepcopy passes is not
    // used.
    world.def(py::init(&makeWorld), py::arg("settings"), py::arg("seed") = py::none(), py::arg("every") = py::none(),
              py::arg("lineage") = false)
        .def("step", &step, py::arg("n") = 1,
             R"(Runs up to n turns, fewer when every bug has died; returns the turns run.

The interpreter lock is released meanwhile, so worlds stepped in several
threads run at once. One world is stepped by one thread at a time: a second
thread gets RuntimeError. Ctrl-C stops a step of the main thread between two
turns with KeyboardInterrupt; the world goes on from there as if never
stopped.)")
        .def_property_readonly(
            "generation", [](const WorldHandle& handle) { return handle.run.world->generation; },
            "Turns completed since the run started.")
        .def_property_readonly(
            "population", [](const WorldHandle& handle) { return handle.run.world->population; },
            "Bugs alive now.")
        .def("row", &row,
             R"(The lab's CSV row now, as a dict: generation, population, gene0..gene5,
size, bacteria. The means are the numbers the CSV prints (four decimals), NaN
when no bug lives.)")
        .def("csv_row", &csvRow, "The lab's CSV line now, without its line end.")
        .def_property_readonly(
            "page", [](py::object self) { return pageView(*self.cast<const WorldHandle&>().run.world, self); },
            R"(Page 0 as a read-only view: uint8, 350 x 640, one colour index a pixel.

PALETTE[world.page] is the RGB picture. The view follows the world: after a
step it shows the new page; take a copy to keep one.)")
        .def_property_readonly("bugs", &bugsOf, "Read-only views of the live bugs: a genota.Bugs.")
        .def("key", &pressKey, py::arg("key"),
             R"(Presses a run key: "g" shows the gene averages and switches their refresh
at every birth and death, "c" switches the bugs' colouring between energy and
age, "t" switches the generation display.)")
        .def("set", &setKey, py::arg("key"), py::arg("value"),
             R"(Changes one setting from the next turn on: a branch, as genota-lab resume
--set makes one. The working values become those a run started with the
changed settings would take (the colour scale from maxenergy, the garden's
bacteria from its flag and sizes); a state saved later records the change.
Keys read only when a world is seeded (noofbugs, range, ininumber, seed,
initialenergy, startsize) are refused with ValueError, as are unknown keys
and values outside 16 bits.)")
        .def("save_state", &saveState,
             R"(The world in the lab's state format, as bytes: genota-lab resume goes on
from it (write the bytes to a .state file), genota.load_state reads it back.
The state names the run (the settings file's stem, else "python"), its file,
its settings and a branch's changes, and carries the CSV rows the world keeps:
none, unless it was made with every.)")
        .def("copy", &copyWorld, "An independent copy: a branch in memory.")
        .def("__copy__", &copyWorld)
        .def("__deepcopy__", [](WorldHandle& handle, const py::object&) { return copyWorld(handle); })
        .def("__repr__", &describe)
        .def(py::pickle(&pickledWorld, &unpickledWorld));
    // These two add further members to the World class made above, so they take the class object
    // and not the module.
    bindRows(world);
    bindLineage(world);
    // A function of the module and not a method, since it makes a new World. It is registered
    // after the class so that its signature can name the type it returns.
    module.def("load_state", &loadState, py::arg("state"), py::arg("every") = py::none(), py::arg("lineage") = false,
               R"(A World from the bytes of a state or from a state file's path, as genota-lab
run --checkpoint-every and World.save_state write them; it goes on exactly as
the run it was saved from. With every, the state's CSV rows are kept and go on
at that spacing, as genota-lab resume --every goes on; without, they are left
out. A state of a lineage world goes on with its tree; with lineage (True,
"extant" or "all"), a state without one starts one with its bugs as founders
at its generation, as genota-lab resume --lineage does, and a state whose
tree is of the other mode raises ValueError. A state that is no world raises ValueError with the lab's message, a
file that cannot be read OSError.

A World pickles through its state, so it goes to and from the processes of
multiprocessing and concurrent.futures pools and goes on there exactly.)");
}
