#include "entries.h"

#include "config/settings.h"
#include "config/settings_file.h"
#include "driver/program.h"
#include "driver/run_state.h"
#include "driver/turn.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "screen/display_surface.h"
#include "screen/status_line.h"
#include "world/bug_store.h"

RunOutcome runSettingsBytes(std::string_view bytes, std::int32_t turnLimit, std::int64_t bugTurnLimit,
                            RunFlags flags)
{
    RunOutcome outcome;
    NullConsole quiet;
    console = &quiet;
    resetProgramState();

    SettingsReadResult read = readSettingsFile(openTextBytes(bytes));
    if (read.allKnown) {
        // with the skip-prompts flag nothing is read, so nothing can end the program
        takeSettingsAsWorkingValues();
        outcome.started = true;
    }
    if (outcome.started) {
        checkWorldBounds();
        generationDisplay = flags.generationDisplay;
        autoAverages = flags.autoAverages;
        colourMode = flags.colourMode;
        setUpGraphics();
        seedRun();
        std::int64_t bugTurns = 0;
        while (population > 0 && generation < turnLimit && (bugTurnLimit == 0 || bugTurns < bugTurnLimit)) {
            if (flags.autoAveragesUpTo > 0 && population > flags.autoAveragesUpTo)
                autoAverages = 0;
            bugTurns += population;
            runTurn();
            checkWorldBounds();
        }
        outcome.turns = generation;
    }
    console = nullptr;
    return outcome;
}
