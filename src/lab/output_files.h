#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Output is written under a hidden temporary name beside its final name and
// takes the final name only when its run is complete, so a failed or stopped
// run never leaves a file that looks finished. Temporary names are unique to
// the process and the file (created exclusively), so two writers never share
// one.
struct PendingFile {
    std::string temporary; // the path written
    std::string name;      // the final name inside the folder
};

// The files of one run still under their temporary names.
struct PendingFiles {
    std::string dir;
    std::vector<PendingFile> files;
    unsigned long nextCount = 0; // of the next temporary name
};

// The temporary name of a file that takes `name` when complete:
// ".<name>.<pid>-<count>.part".
std::string pendingName(const std::string& name, long pid, unsigned long count);

// The final name inside a temporary name of that form; false for any other
// name.
bool pendingFinalName(const std::string& temporary, std::string& name);

// Creates a new pending file for writing, remembered for commit or discard;
// nullptr when it cannot be created.
std::FILE* createPending(PendingFiles& pending, const std::string& name);

// Renames every pending file to its final name; false if any rename failed.
bool commitPending(PendingFiles& pending);

// Removes every pending file.
void discardPending(PendingFiles& pending);

// Writes a whole small file under a temporary name and renames it; on
// failure errno says why.
bool writeWholeFile(const std::string& dir, const std::string& name, const std::string& content);

// Reads a whole file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& content);
