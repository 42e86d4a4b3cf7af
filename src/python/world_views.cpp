/*
 * Wraps a world's own arrays as NumPy views without copying: passing an owner as base makes
 * pybind11 point at the memory and keep the owner alive.
 */
#include "python/world_views.h"

#include <cstdint>

#include "world/world.h"

namespace py = pybind11;

py::array readOnly(py::array array)
{
    // This bars writes through this array only; the world may still change the memory beneath it.
    array.attr("setflags")(py::arg("write") = false);
    return array;
}

py::array pageView(const World& world, py::handle owner)
{
    const std::uint8_t* page = &world.surface.pixels[0][0][0];
    return readOnly(py::array_t<std::uint8_t>({SCREEN_HEIGHT, SCREEN_WIDTH}, page, owner));
}

template <typename Value>
static py::array column(const Value* slots, py::ssize_t count, py::handle owner)
{
    // slot 0 is no bug
    return readOnly(py::array_t<Value>({count}, slots + 1, owner));
}

BugViews bugViews(const World& world, py::handle owner)
{
    const BugStore& bugs = world.bugs;
    py::ssize_t count = world.population;
    BugViews views;
    // Genes start at row 1 for the same reason that column skips slot 0.
    views.genes = readOnly(py::array_t<std::int16_t>({count, py::ssize_t{GENE_COUNT}}, &bugs.genes[1][0], owner));
    views.size = column(bugs.size, count, owner);
    views.energy = column(bugs.energy, count, owner);
    views.x = column(bugs.x, count, owner);
    views.y = column(bugs.y, count, owner);
    views.heading = column(bugs.heading, count, owner);
    views.age = column(bugs.age, count, owner);
    return views;
}
