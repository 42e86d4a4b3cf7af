#pragma once

#include <string>
#include <string_view>

// A text that must keep to one line of a file (a name or a branch's changes
// in a state's header or an output folder's record): a backslash, CR and LF
// are written \\, \r and \n, every other byte as itself, so any text reads
// back as the bytes it was.
std::string escapedLine(std::string_view text);

// The text back from its line; false for a backslash that starts no escape.
bool unescapedLine(std::string_view line, std::string& text);
