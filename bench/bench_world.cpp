/*
 * Finds files under REPOSITORY_DIR, reads a settings file into a table and starts a World from it.
 * startRun goes through readSettingsTable, so a bad file ends the program instead of letting a
 * benchmark time some other world.
 */
#include "bench_world.h"

#include <cstdio>
#include <cstdlib>

#include "config/settings.h"
#include "config/settings_file.h"
#include "platform/text_file.h"
#include "world/run.h"
#include "world/world.h"

std::string repositoryPath(const std::string& relative)
{
    return std::string(REPOSITORY_DIR) + "/" + relative;
}

void readSettingsTable(const std::string& settingsFile, std::int16_t settings[])
{
    resetSettingsTable(settings);
    TextFile* file = openTextFile(repositoryPath(settingsFile).c_str());
    // The null test comes first, so readSettingsFile is called only with an open file.
    if (file == nullptr || !readSettingsFile(file, settings).allKnown) {
        std::fprintf(stderr, "genota_bench: cannot read %s\n", settingsFile.c_str());
        std::exit(2);
    }
}

void startRun(World& world, const std::string& settingsFile, int mode)
{
    std::int16_t settings[SETTING_SLOTS];
    readSettingsTable(settingsFile, settings);
    startWorld(world, settings);
    // the colour mode is the c key's, which takes effect from the first turn
    world.colourMode = static_cast<std::int16_t>(mode);
}
