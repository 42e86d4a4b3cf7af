#pragma once

#include <string_view>

// Sequential text files as the settings files need them. Reading turns CR LF,
// a lone LF and a lone CR into '\n' and stops at a Ctrl-Z byte; writing turns '\n' into
// CR LF. A file created for writing is written beside its name and takes the
// name only when it is closed complete, so a failed write never leaves a
// truncated file in place of a good one.
struct TextFile;

constexpr int END_OF_FILE = -1;

// nullptr when the file cannot be opened.
TextFile* openTextFile(const char* name);

// Reads from bytes in memory, as if they were a file.
TextFile* openTextBytes(std::string_view bytes);

// nullptr when the file cannot be created.
TextFile* createTextFile(const char* name);

// The next character, '\n' for a line end; END_OF_FILE at the end or at Ctrl-Z.
int readTextChar(TextFile* file);

// False once anything could not be written.
bool writeTextString(TextFile* file, std::string_view text);

// Closes the file and frees it. For a created file: true only when every
// byte reached the disk and the file now stands under its name; otherwise the
// old file, if any, is untouched.
bool closeTextFile(TextFile* file);
