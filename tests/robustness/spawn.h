#pragma once

#include "support/test_files.h"

#include <filesystem>
#include <string>
#include <vector>

// A program of this project run as a child process under a fault of its
// surroundings: standard output closed, full or a pipe nobody reads, files
// limited in size.

enum class OutputTo { PIPE, CLOSED, FULL_DEVICE, BROKEN_PIPE };

struct SpawnRequest {
    std::string program;
    std::vector<std::string> arguments;
    std::filesystem::path folder;  // the current directory of the child
    std::string input;             // standard input: these bytes, then the end
    OutputTo output = OutputTo::PIPE;
    bool ignoreBrokenPipe = false; // the child starts with SIGPIPE ignored
    long fileSizeLimit = -1;       // bytes any file may grow to; -1: none
};

struct SpawnEnd {
    int status = -1;      // exit status, or 128 + signal; -1 when it had to be killed
    std::string output;   // standard output, with OutputTo::PIPE
};

SpawnEnd spawnAndWait(const SpawnRequest& request);

// A fresh empty folder for the running test.
std::filesystem::path testFolder();


// The names in a folder, sorted, joined with spaces.
std::string folderListing(const std::filesystem::path& folder);
