#include "bench_world.h"

#include <cstdio>
#include <cstdlib>

#include "config/settings.h"
#include "config/settings_file.h"
#include "driver/program.h"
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
    resetProgramState();
    TextFile* file = openTextFile(repositoryPath(settingsFile).c_str());
    if (file == nullptr || !readSettingsFile(file).allKnown) {
        std::fprintf(stderr, "genota_bench: cannot read %s\n", settingsFile.c_str());
        std::exit(2);
    }
    takeSettingsAsWorkingValues();
    colourMode = static_cast<std::int16_t>(mode);
    setUpGraphics();
    seedRun();
}
