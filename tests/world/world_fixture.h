#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "config/settings.h"
#include "screen/display_surface.h"
#include "world/status_line.h"
#include "world/bug_store.h"
#include "world/random.h"
#include "world/run.h"
#include "world/working_values.h"
#include "world/world.h"
#include "world/world_constants.h"

// An independent copy of the generator's rule, so that tests can say which
// values the world must have drawn without asking the world.
struct Lcg {
    std::uint32_t state;
    int next()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }
};

// The generator state after n more draws from `state`.
inline std::uint32_t advanced(std::uint32_t state, int n)
{
    Lcg lcg{state};
    for (int k = 0; k < n; ++k)
        lcg.next();
    return lcg.state;
}

// The first generator state from which the coming draws satisfy `wanted`;
// lets a test force a mutation outcome or a turn.
inline std::uint32_t stateWhere(const std::function<bool(Lcg&)>& wanted)
{
    for (std::uint32_t state = 0;; ++state) {
        Lcg lcg{state};
        if (wanted(lcg))
            return state;
    }
}

// Every key at its default as the working value, as a first experiment that
// takes every prompt default would leave it.
inline void useDefaultWorkingValues(World& world)
{
    for (int slot = 1; slot < settingCount; ++slot)
        setWorkingValue(world, slot, SETTING_DEFAULTS[slot]);
    world.working.colourStep = computeColourStep(world.working.maxenergy);
    world.working.gardenCount = computeGardenCount(world.working.gardenxsz, world.working.gardenysz);
}

// A world of its own for each test, in graphics with the world origin and the
// default working values, and no bug. The members named after the world's
// parts let a test say bugs.x[1] or population as the world code does.
struct WorldTest : ::testing::Test {
    std::unique_ptr<World> owned = std::make_unique<World>();
    World& world = *owned;
    BugStore& bugs = world.bugs;
    std::int16_t& population = world.population;
    DisplaySurface& surface = world.surface;
    WorkingValues& working = world.working;
    std::uint32_t& randomState = world.randomState;
    std::int32_t& generation = world.generation;
    std::int16_t& colourMode = world.colourMode;
    std::int16_t& autoAverages = world.autoAverages;

    void SetUp() override
    {
        resetWorld(world);
        enterGraphics(surface);
        setOrigin(surface, 4, 16);
        useDefaultWorkingValues(world);
    }

    void placeBug(int slot, int x, int y, int size, int energy, int heading,
                  std::initializer_list<int> genes = {0, 0, 0, 0, 0, 0})
    {
        int k = 0;
        for (int gene : genes)
            bugs.genes[slot][k++] = static_cast<std::int16_t>(gene);
        bugs.x[slot] = static_cast<std::int16_t>(x);
        bugs.y[slot] = static_cast<std::int16_t>(y);
        bugs.size[slot] = static_cast<std::int16_t>(size);
        bugs.energy[slot] = static_cast<std::int16_t>(energy);
        bugs.heading[slot] = static_cast<std::int16_t>(heading);
        bugs.age[slot] = 0;
    }

    // Pixels of one colour in a logical rectangle, both corners included.
    int countPixels(int x1, int y1, int x2, int y2, int colour) const
    {
        int count = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                count += pixelAt(surface, x, y) == colour;
        return count;
    }

    int countWorldPixels(int colour) const { return countPixels(0, 0, WORLD_WIDTH, WORLD_HEIGHT, colour); }

    // The logical rectangle is entirely one colour.
    bool boxIs(int x1, int y1, int x2, int y2, int colour) const
    {
        return countPixels(x1, y1, x2, y2, colour) == (x2 - x1 + 1) * (y2 - y1 + 1);
    }

    void plotColour(int x, int y, int colour)
    {
        setDrawColour(surface, colour);
        plot(surface, x, y);
    }
};
