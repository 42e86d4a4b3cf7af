// import genota: GENOTA's worlds and sweeps from Python, at native speed.
#include <cstdint>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "python/sweep_binding.h"
#include "python/world_binding.h"
#include "python/world_views.h"
#include "state/png_palette.h"

namespace py = pybind11;

namespace {

// The picture's 16 colours as 8-bit levels, the same as the lab's PNGs carry.
py::array paletteArray()
{
    // One row for each colour and one column for each channel, so indexing the palette with a 350
    // x 640 page of colour numbers gives a 350 x 640 x 3 picture.
    py::array_t<std::uint8_t> palette({COLOUR_COUNT, 3});
    std::uint8_t levels[COLOUR_COUNT][3];
    pngPalette(levels);
    auto out = palette.mutable_unchecked<2>();
    for (int colour = 0; colour < COLOUR_COUNT; ++colour)
        for (int channel = 0; channel < 3; ++channel)
            out(colour, channel) = levels[colour][channel];
    // The levels must all be written before this call, since what it returns is meant for reading
    // only and is shared by everyone who uses the module.
    return readOnly(palette);
}

} // namespace

PYBIND11_MODULE(genota, module)
{
    module.doc() = R"(GENOTA, an artificial-life world, as a library.

Bugs with six turning genes live on a 628 x 330 field, eat bacteria (pixels of
colour 15), starve, and split with mutation. A World here is the very world
that genota9 and genota-lab run: the same settings and seed give the same
turns, bit for bit.

    world = genota.World("examples/garden.gnt", seed=5)
    world.step(20000)            # runs without the interpreter lock
    world.row()                  # the lab's CSV row as a dict
    picture = genota.PALETTE[world.page]    # 350 x 640 x 3 RGB

    frame = genota.sweep(["examples/default.gnt"], range(1, 9), 20000, every=100)

Errors in settings or arguments raise ValueError with the lab's message;
files that cannot be read or written raise OSError. A settings file that is
taken but holds no settings, or a value that is not a number, gives a
UserWarning with the lab's message.)";

    // Built once, when the module is imported; reading the attribute later gives the same array
    // again.
    module.attr("PALETTE") = paletteArray();
    module.attr("SCREEN_HEIGHT") = SCREEN_HEIGHT;
    module.attr("SCREEN_WIDTH") = SCREEN_WIDTH;
    // World, Bugs and load_state come from this call, points and sweep from the next. The sweep
    // functions take and return plain Python objects, so they need none of the types registered
    // here.
    bindWorld(module);
    bindSweep(module);
}
