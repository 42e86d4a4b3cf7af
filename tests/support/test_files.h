#pragma once

#include <filesystem>
#include <string>

std::string readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::string& bytes);

// An empty folder of the test that runs now, made afresh under the test
// temporary folder: group/<suite>.<test>, and below it sub when one is named.
std::filesystem::path freshTestFolder(const std::string& group, const std::string& sub = "");
