#include "bench_world.h"

#include <cstdio>
#include <cstdlib>

#include "config/dialogue.h"
#include "config/settings.h"
#include "config/settings_file.h"
#include "driver/run_state.h"
#include "driver/turn.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "screen/display_surface.h"
#include "screen/status_line.h"
#include "world/bug_store.h"

thread_local NullConsole quietConsole;

std::string repositoryPath(const std::string& relative)
{
    return std::string(REPOSITORY_DIR) + "/" + relative;
}

void startRun(const std::string& settingsFile, int mode)
{
    console = &quietConsole;
    resetSettings();
    clearBugStore();
    generation = 0;
    generationDisplay = 0;
    skipPrompts = 0;
    colourMode = 0;
    autoAverages = 0;
    leaveGraphics();
    TextFile* file = openTextFile(repositoryPath(settingsFile).c_str());
    if (file == nullptr || !readSettingsFile(file).allKnown) {
        std::fprintf(stderr, "genota_bench: cannot read %s\n", settingsFile.c_str());
        std::exit(2);
    }
    loadPromptDefaults();
    skipPrompts = 1;
    runDialogue();
    colourMode = static_cast<std::int16_t>(mode);
    setUpGraphics();
    seedRun();
}
