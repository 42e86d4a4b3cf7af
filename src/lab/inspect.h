#pragma once

#include <string>

// genota-lab inspect STATE: the state's header as it stands in the file, then
// the gene and size means of its bugs. Returns the exit status; a bad state
// is one line on standard error.
int runInspect(const std::string& path);
