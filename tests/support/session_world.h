#pragma once

#include <cstdint>
#include <memory>

#include "driver/session.h"
#include "config/settings.h"
#include "world/run.h"
#include "world/world.h"

// A session and a world of the test's own, at program start, with members
// named after the parts they hold so that a test can say settingValues or
// working as the program's code does.
struct SessionWorld {
    Session session{};
    std::unique_ptr<World> owned = std::make_unique<World>();
    World& world = *owned;
    std::int16_t (&settingValues)[SETTING_SLOTS] = session.settingValues;
    std::int16_t (&promptDefaults)[settingCount] = session.promptDefaults;
    std::int16_t& skipPrompts = session.skipPrompts;
    WorkingValues& working = world.working;
    std::int16_t& population = world.population;

    SessionWorld() { resetProgramStart(nullptr); }

    // Program start of both, the session talking to the given console.
    void resetProgramStart(Console* console)
    {
        resetSession(session, console);
        resetWorld(world);
    }
};
