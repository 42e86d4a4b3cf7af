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

// Starts genota-lab without waiting; standard error goes to the file.
int startLab(const std::vector<std::string>& arguments, const std::string& errorFile);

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
