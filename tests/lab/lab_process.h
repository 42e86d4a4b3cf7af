#pragma once

#include "support/test_files.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// What a genota-lab process left behind.
struct LabExit {
    int status;         // exit status, or 128 + signal
    std::string errors; // everything it wrote on standard error
};

// Runs genota-lab with the arguments and waits for it.
LabExit runLab(const std::vector<std::string>& arguments);

// The same under a limit on the size of any file it writes (as ulimit -f
// sets), with SIGXFSZ as the shell leaves it.
LabExit runLabWithFileLimit(const std::vector<std::string>& arguments, long bytes);

// Starts genota-lab without waiting; standard error goes to the file. A
// file-size limit of -1 is none.
int startLab(const std::vector<std::string>& arguments, const std::string& errorFile, long fileSizeLimit = -1);

// Waits for a started process.
int waitLab(int pid);

// A fresh empty folder for one test.
std::filesystem::path freshFolder(const std::string& name);

// Every regular file of a folder (hidden ones included) by name, with its bytes.
std::map<std::string, std::string> folderFiles(const std::filesystem::path& folder);


// The lines of a text without their line ends.
std::vector<std::string> textLines(const std::string& text);

// summary.csv with the seconds column cut off, the one figure that differs
// between two identical sweeps.
std::string withoutSeconds(const std::string& summary);

// xmllint with the arguments (none holding a single quote): what it printed,
// trailing blanks cut, or "xmllint failed: " and its messages.
std::string xmllint(const std::vector<std::string>& arguments);

// False when the build found no xmllint.
bool haveXmllint();
