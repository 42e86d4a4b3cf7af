#pragma once

#include <string>

// The path of a file of the repository, from its root.
std::string repositoryPath(const std::string& relative);

// Sets up this thread's world the way genota-lab starts a run of a settings
// file, in the given colour mode, up to and including the seeding.
void startRun(const std::string& settingsFile, int mode);
