#pragma once

#include <string>
#include <string_view>

// Text taken from a file or the command line, made safe to print in a message:
// a byte that a terminal could take as a command (a control character, DEL, a
// byte that is not part of well-formed UTF-8, a UTF-8 C1 control) shows as
// \xNN, and a text wider than PRINTABLE_TEXT_COLUMNS is cut and ends in "...".
// Printable ASCII and well-formed UTF-8 characters pass unchanged. The result
// is a fixed record, so messages need no allocation.
constexpr int PRINTABLE_TEXT_COLUMNS = 200;

struct PrintableText {
    // Every column is at most four bytes (an escape or a UTF-8 character).
    char text[PRINTABLE_TEXT_COLUMNS * 4 + 1];
};

PrintableText printableText(std::string_view bytes);

// A name or value from the user or a file as a message may print it.
inline std::string shown(std::string_view text)
{
    return printableText(text).text;
}
// True when every byte would pass printableText unchanged (whatever the
// width): text with nothing in it a terminal could take as a command.
bool printsAsItself(std::string_view bytes);

// The same escapes over the whole text, never cut, for a tool that shows a
// file's texts in full.
std::string printableWhole(std::string_view bytes);
