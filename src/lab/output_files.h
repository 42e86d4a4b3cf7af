#pragma once

#include <string>
#include <vector>

// Output is written under a hidden temporary name beside its final name and
// takes the final name only when its run is complete, so a failed or stopped
// run never leaves a file that looks finished.
std::string temporaryName(const std::string& dir, const std::string& name);

// The files of one run still under their temporary names.
struct PendingFiles {
    std::string dir;
    std::vector<std::string> names; // final names inside dir
};

// The temporary path of a new pending file, remembered for commit or discard.
std::string addPending(PendingFiles& pending, const std::string& name);

// Renames every pending file to its final name; false if any rename failed.
bool commitPending(PendingFiles& pending);

// Removes every pending file.
void discardPending(PendingFiles& pending);

// Creates the output folder when it is missing and proves it writable.
// Returns an error text, empty on success.
std::string prepareOutputDir(const std::string& dir);

// Writes a whole small file under a temporary name and renames it.
bool writeWholeFile(const std::string& dir, const std::string& name, const std::string& content);

// Reads a whole file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& content);
