#pragma once

#include <string>

// A file of the repository by its path from the top, found from where this
// header lies, so that a test reads the examples wherever it is built.
inline std::string repositoryPath(const std::string& relative)
{
    const std::string here = __FILE__;
    return here.substr(0, here.rfind("/tests/support/")) + "/" + relative;
}
