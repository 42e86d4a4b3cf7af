#pragma once

#include <string>

struct World;

// The path of a file of the repository, from its root.
std::string repositoryPath(const std::string& relative);

// Starts a run of a settings file in the world the way genota-lab starts one,
// in the given colour mode, up to and including the seeding.
void startRun(World& world, const std::string& settingsFile, int mode);
