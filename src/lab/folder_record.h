#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every output folder holds command.txt, the command whose results it holds,
// so that a later command can tell whether it would mix its results with
// another's, and merge can tell the shards of one sweep. One "key: value" per
// line, a person can read it:
//
//   command: run
//   file: examples/default.gnt
//   file: examples/garden.gnt
//   seeds: 1-32
//   turns: 20000
//   every: 100
//   png-every: 0
//   plot: yes
//   shard: 0/4
//
// "seeds: from the files" when each file's own seed runs; a file name keeps
// its bytes but for a backslash, CR and LF, written \\, \r and \n. A run
// with state files has "checkpoint-every: C" too, and a resume (command:
// resume, a "file:" per state) a "set: KEY=VALUE" per change of its branch
// and "history: yes" when its charts draw the rows its states carried; a run
// with lineage files has "lineage: extant" or "lineage: all", and a grid of
// settings a "vary: KEY=V1,V2,..." per --vary, its values written out.
extern const char RECORD_NAME[];

struct FolderRecord {
    std::string command = "run";      // "run", or "merge" for a merged folder
    std::vector<std::string> files;
    bool seedsGiven = false;
    int firstSeed = 0;
    int lastSeed = 0;
    std::int32_t turns = 0;
    std::int32_t every = 1;
    std::int32_t pngEvery = 0;
    bool plot = false;
    int shardIndex = 0;
    int shardCount = 1;
    std::int32_t checkpointEvery = 0;
    std::vector<std::string> changes; // KEY=VALUE
    bool history = false;             // resume --history
    std::string lineage;              // "extant" or "all"; empty without --lineage
    std::vector<std::string> vary;    // KEY=V1,V2,... per varied key, in order
};

std::string formatRecord(const FolderRecord& record);

// Returns an error text, empty on success.
std::string parseRecord(const std::string& text, FolderRecord& record);

// Where two records part, in a user's words: the option and the two values.
struct RecordDifference {
    std::string what;    // "--turns"; empty when the records agree
    std::string first;
    std::string second;
};

// Every field compared; with shard false, the shard is left out (the shards
// of one sweep differ only there).
RecordDifference recordDifference(const FolderRecord& first, const FolderRecord& second, bool shard);

// The same command, so its results may go into the folder of the other.
bool sameCommand(const FolderRecord& first, const FolderRecord& second);

// Shards of the same sweep (any shards of it, the same or not).
bool sameSweep(const FolderRecord& first, const FolderRecord& second);
