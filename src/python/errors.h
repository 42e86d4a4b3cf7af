#pragma once

#include <string>
#include <vector>

// The lab's errors as Python exceptions: what is wrong with settings or
// arguments is a ValueError with the lab's message, a file that cannot be read
// or written an OSError (FileNotFoundError and its kin, by errno).
[[noreturn]] void raiseValueError(const std::string& message);
[[noreturn]] void raiseOsError(int error, const std::string& message, const std::string& path);

// Turns the lab's error text for a settings or state file into the exception
// it stands for: an OSError when the file cannot be opened, else a ValueError.
[[noreturn]] void raiseFileError(const std::string& message, const std::string& path);

// Each line as a UserWarning from the Python line that called; raises when a
// warnings filter makes it an error.
void warnSettings(const std::vector<std::string>& lines);
