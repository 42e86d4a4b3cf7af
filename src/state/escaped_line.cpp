/*
 * Turns text into a single line and back, escaping backslash, line feed and carriage return.
 */
#include "state/escaped_line.h"

std::string escapedLine(std::string_view text)
{
    std::string line;
    for (char c : text) {
        // Doubled, so that a backslash and an n in the text do not come back as a line feed.
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else
            line += c;
    }
    return line;
}

bool unescapedLine(std::string_view line, std::string& text)
{
    text.clear();
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            text += line[i];
            continue;
        }
        // A lone backslash at the end is refused; text then holds the part already decoded.
        if (++i == line.size())
            return false;
        if (line[i] == '\\')
            text += '\\';
        else if (line[i] == 'n')
            text += '\n';
        else if (line[i] == 'r')
            text += '\r';
        else
            return false;
    }
    return true;
}
