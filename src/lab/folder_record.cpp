/*
 * Turns a command's record into "key: value" lines and back, and finds the first place where two
 * records part. Writing and reading are a pair: a line that formatRecord leaves out reads back as
 * the default, because parseRecord starts from a fresh FolderRecord, and texts escaped on the way
 * out are unescaped on the way in. The comparison uses the same seed and shard texts as the
 * writing, so records with the same seeds line agree on their seeds. A new field needs its place
 * in formatRecord, parseField and recordDifference alike.
 */
#include "lab/folder_record.h"

#include "lab/option_values.h"
#include "lab/settings_grid.h"
#include "state/escaped_line.h"
#include "state/whole_number.h"

const char RECORD_NAME[] = "command.txt";

// Without given seeds the two numbers are ignored, here and so in the comparison too. A range of
// one seed is written as that seed: 5 to 5 gives "5", while 1 to 32 gives "1-32".
static std::string seedsText(const FolderRecord& record)
{
    if (!record.seedsGiven)
        return "from the files";
    if (record.firstSeed == record.lastSeed)
        return std::to_string(record.firstSeed);
    return std::to_string(record.firstSeed) + "-" + std::to_string(record.lastSeed);
}

static std::string shardText(const FolderRecord& record)
{
    return std::to_string(record.shardIndex) + "/" + std::to_string(record.shardCount);
}

std::string formatRecord(const FolderRecord& record)
{
    std::string text = "command: " + record.command + "\n";
    for (const std::string& file : record.files)
        text += "file: " + escapedLine(file) + "\n";
    text += "seeds: " + seedsText(record) + "\n";
    text += "turns: " + std::to_string(record.turns) + "\n";
    text += "every: " + std::to_string(record.every) + "\n";
    text += "png-every: " + std::to_string(record.pngEvery) + "\n";
    text += std::string("plot: ") + (record.plot ? "yes" : "no") + "\n";
    text += "shard: " + shardText(record) + "\n";
    // From here on a line is written only when it says something: a missing one reads back as the
    // 0, false or empty text it would have stood for.
    if (record.checkpointEvery > 0)
        text += "checkpoint-every: " + std::to_string(record.checkpointEvery) + "\n";
    for (const std::string& change : record.changes)
        text += "set: " + escapedLine(change) + "\n";
    if (record.history)
        text += "history: yes\n";
    if (!record.lineage.empty())
        text += "lineage: " + record.lineage + "\n";
    for (const std::string& axis : record.vary)
        text += "vary: " + axis + "\n";
    return text;
}

// A whole decimal number in 0..limit.
static bool parseWhole(const std::string& text, long limit, long& value)
{
    // The limit callers pass, 2147483647, has ten digits, so a longer text is refused unread.
    // 9999999999 gets past this test and fails on the limit below.
    if (text.size() > 10)
        return false;
    WholeNumber read = readWholeNumber(text, false);
    // Set even when the number is refused, so it counts only after a true return.
    value = static_cast<long>(read.value);
    return read.good && read.value <= limit;
}

// The seeds and the shard as their options take them, so a record reads
// back whatever a command that wrote it was given.
static bool parseRecordSeeds(const std::string& text, FolderRecord& record)
{
    record.seedsGiven = text != "from the files";
    return !record.seedsGiven || parseSeeds(text, record.firstSeed, record.lastSeed).empty();
}

// Takes one line's value into the record and says whether it was acceptable. Some values are
// stored before they are checked, so after false the record may hold a refused one. A repeated
// file, set or vary line adds an entry in order, a repeat of another key replaces the earlier
// value, and an unknown key is an error.
static bool parseField(const std::string& key, const std::string& value, FolderRecord& record)
{
    long number = 0;
    if (key == "command") {
        record.command = value;
        return value == "run" || value == "merge" || value == "resume";
    }
    if (key == "file") {
        // The entry is made first so that unescapedLine can write straight into it.
        record.files.emplace_back();
        return unescapedLine(value, record.files.back());
    }
    if (key == "seeds")
        return parseRecordSeeds(value, record);
    if (key == "turns" || key == "every" || key == "png-every" || key == "checkpoint-every") {
        if (!parseWhole(value, 2147483647, number))
            return false;
        // The limit above is the largest std::int32_t, so the cast into the chosen field loses
        // nothing.
        std::int32_t& field = key == "turns"       ? record.turns
                              : key == "every"     ? record.every
                              : key == "png-every" ? record.pngEvery
                                                   : record.checkpointEvery;
        field = static_cast<std::int32_t>(number);
        return true;
    }
    if (key == "plot") {
        record.plot = value == "yes";
        return value == "yes" || value == "no";
    }
    if (key == "history") {
        record.history = value == "yes";
        return value == "yes" || value == "no";
    }
    if (key == "lineage") {
        record.lineage = value;
        return value == "extant" || value == "all";
    }
    if (key == "shard")
        return parseShard(value, record.shardIndex, record.shardCount).empty();
    if (key == "vary") {
        // Parsed only to check the text; the record keeps the text itself, which is what gets
        // written and compared.
        VaryAxis axis;
        record.vary.push_back(value);
        return parseVary(value, axis).empty();
    }
    if (key == "set") {
        record.changes.emplace_back();
        return unescapedLine(value, record.changes.back());
    }
    return false;
}

// Stops at the first bad line and names it, counting from 1; the record then holds what came
// before it.
std::string parseRecord(const std::string& text, FolderRecord& record)
{
    record = FolderRecord{};
    std::size_t start = 0;
    int line = 0;
    while (start < text.size()) {
        ++line;
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline; start then passes the end of the text and the loop
        // stops.
        if (end == std::string::npos)
            end = text.size();
        std::string content = text.substr(start, end - start);
        start = end + 1;
        // Only the first ": " splits the line, so "file: a: b.gnt" has the key "file" and the
        // value "a: b.gnt". An empty line has no separator and is refused.
        std::size_t colon = content.find(": ");
        if (colon == std::string::npos || !parseField(content.substr(0, colon), content.substr(colon + 2), record))
            return "line " + std::to_string(line) + " is not a part of a command";
    }
    if (line == 0 || record.files.empty())
        return "it names no settings file";
    return "";
}

// For display only: "a b" with "c" joins to the same text as "a" with "b c", so recordDifference
// compares the lists themselves.
static std::string filesText(const std::vector<std::string>& files)
{
    std::string text;
    for (const std::string& file : files)
        text += (text.empty() ? "" : " ") + file;
    return text;
}

// Reports the first difference in the order of these checks, not the later ones. Lists also differ
// when they hold the same entries in another order.
RecordDifference recordDifference(const FolderRecord& first, const FolderRecord& second, bool shard)
{
    auto numbers = [](const char* what, long a, long b) {
        return RecordDifference{what, std::to_string(a), std::to_string(b)};
    };
    if (first.command != second.command)
        return {"the command", first.command, second.command};
    if (first.files != second.files)
        return {"the settings files", filesText(first.files), filesText(second.files)};
    if (seedsText(first) != seedsText(second))
        return {"the seeds", seedsText(first), seedsText(second)};
    if (first.turns != second.turns)
        return numbers("--turns", first.turns, second.turns);
    if (first.every != second.every)
        return numbers("--every", first.every, second.every);
    if (first.pngEvery != second.pngEvery)
        return numbers("--png-every", first.pngEvery, second.pngEvery);
    if (first.plot != second.plot)
        return {"--plot", first.plot ? "yes" : "no", second.plot ? "yes" : "no"};
    if (shard && shardText(first) != shardText(second))
        return {"--shard", shardText(first), shardText(second)};
    if (first.checkpointEvery != second.checkpointEvery)
        return numbers("--checkpoint-every", first.checkpointEvery, second.checkpointEvery);
    if (first.changes != second.changes)
        return {"--set", filesText(first.changes), filesText(second.changes)};
    if (first.history != second.history)
        return {"--history", first.history ? "yes" : "no", second.history ? "yes" : "no"};
    if (first.vary != second.vary)
        return {"--vary", filesText(first.vary), filesText(second.vary)};
    if (first.lineage != second.lineage)
        return {"--lineage", first.lineage.empty() ? "none" : first.lineage,
                second.lineage.empty() ? "none" : second.lineage};
    // The empty `what` is how sameCommand and sameSweep learn that nothing differs.
    return {};
}

bool sameCommand(const FolderRecord& first, const FolderRecord& second)
{
    return recordDifference(first, second, true).what.empty();
}

bool sameSweep(const FolderRecord& first, const FolderRecord& second)
{
    return recordDifference(first, second, false).what.empty();
}
