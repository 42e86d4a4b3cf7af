#pragma once

#include <cstdint>
#include <string>

struct World;

// The path of a file of the repository, from its root.
std::string repositoryPath(const std::string& relative);

// Reads a settings file of the repository into a settings table (SETTING_SLOTS
// entries); exits when it cannot.
void readSettingsTable(const std::string& settingsFile, std::int16_t settings[]);

// Starts a run of a settings file in the world the way genota-lab starts one,
// in the given colour mode, up to and including the seeding.
void startRun(World& world, const std::string& settingsFile, int mode);
