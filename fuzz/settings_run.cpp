/*
 * Plays one settings file as a bounded run and reports how far it got. Settings with an unknown
 * part return early, with started false and the world untouched; otherwise the bounds are checked
 * before seeding and after each turn.
 */
#include "entries.h"

#include "world/working_values.h"
#include "config/settings.h"
#include "config/settings_file.h"
#include "platform/text_file.h"
#include "world/run.h"
#include "world/world.h"

RunOutcome runSettingsBytes(World& world, std::string_view bytes, std::int32_t turnLimit, std::int64_t bugTurnLimit,
                            RunFlags flags)
{
    RunOutcome outcome;
    std::int16_t settings[SETTING_SLOTS];
    resetSettingsTable(settings);
    if (!readSettingsFile(openTextBytes(bytes), settings).allKnown)
        return outcome;
    // the working values alone first, so that their bounds are checked before
    // the seeding uses them
    resetWorld(world);
    takeWorkingValues(world, settings);
    checkWorldBounds(world);
    startWorld(world, settings);
    outcome.started = true;
    world.generationDisplay = flags.generationDisplay;
    world.autoAverages = flags.autoAverages;
    world.colourMode = flags.colourMode;
    std::int64_t bugTurns = 0;
    // The limit is tested before a turn is charged, so the last turn may pass it: with a limit of
    // 1000 and a steady 400 bugs, three turns run and the count ends at 1200.
    while (world.population > 0 && world.generation < turnLimit && (bugTurnLimit == 0 || bugTurns < bugTurnLimit)) {
        if (flags.autoAveragesUpTo > 0 && world.population > flags.autoAveragesUpTo)
            world.autoAverages = 0;
        bugTurns += world.population;
        runTurn(world);
        checkWorldBounds(world);
    }
    outcome.turns = world.generation;
    return outcome;
}
