#pragma once

#include <string>

#include "lab/folder_record.h"

// An output folder taken for writing: created when missing, locked against
// other genota-labs for as long as it is held (an advisory lock on the folder
// itself, so no lock file is left behind), and holding no results but those
// of this command.
struct OutputFolder {
    int lock = -1; // the open folder that carries the lock
};

// What a folder holds, against the command that would write into it.
enum class FolderContents {
    nothing,       // no results, whatever other files it holds
    sameCommand,   // results of this very command, which it may write again
    otherCommand,  // results of another command, or a record that cannot be read
};

struct FolderCheck {
    FolderContents contents = FolderContents::nothing;
    std::string why; // for otherCommand: what differs, in a user's words
};

// Reads the folder's record and compares it with the command's.
FolderCheck checkFolder(const std::string& dir, const FolderRecord& record);

// Creates the folder when missing, locks it, refuses the results of another
// command unless force, and records the command. Returns an error text, empty
// on success; on failure nothing is held and nothing written.
std::string claimOutputFolder(const std::string& dir, const FolderRecord& record, bool force, OutputFolder& folder);

// Removes the temporary files that genota-labs stopped by a kill or a crash
// left in a folder: those of the names a genota-lab writes there under its
// own temporary names, and no other file. Only for a folder held, so that no
// genota-lab is writing them.
void removeLeftTemporaries(const std::string& dir);

// Lets other genota-labs write into the folder again.
void releaseOutputFolder(OutputFolder& folder);

// Holds a folder that is read (a shard being merged) against a writer.
// Returns an error text (another genota-lab is writing it, or it cannot be
// opened), empty on success; the lock is released with the folder.
std::string lockFolderForReading(const std::string& dir, OutputFolder& folder);
