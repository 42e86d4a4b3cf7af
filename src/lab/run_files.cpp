/*
 * Builds and recognises the names of a run's files, and works out from a folder's names which file
 * of a run is missing. A folder is listed once into a sorted set, heldRunFiles picks one run's
 * files out of it, and the two missing-file checks compare these with what the run's shape calls
 * for. Only names are looked at, never contents. The generation lists must be ascending, which the
 * search for gaps and the binary search both rely on.
 */
#include "lab/run_files.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "lab/folder_record.h"
#include "lab/state_files.h"

std::string pictureFileName(const std::string& run, std::int32_t generation)
{
    return run + "-g" + std::to_string(generation) + ".png";
}

std::string finalPictureName(const std::string& run)
{
    return run + "-final.png";
}

long generationInName(const std::string& name, const std::string& run, const std::string& suffix)
{
    const std::string prefix = run + "-g";
    // Demands at least one character between prefix and suffix, so the two cannot overlap and the
    // length taken below cannot wrap.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0
        || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // INT32_MAX has ten digits, so longer numbers are out at once. Leading zeros are refused to
    // give each generation a single name: "a-g0.png" is 0, but "a-g07.png" is -1.
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0'))
        return -1;
    long generation = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        generation = generation * 10 + (c - '0');
    }
    return generation <= INT32_MAX ? generation : -1;
}

// A run's name ends before "-g<digits><suffix>", the longest such ending.
static bool hasGenerationEnding(const std::string& name, const std::string& suffix)
{
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    // The last "-g" counts, as a run's own name may hold one: "a-g1-g20.png" is generation 20 of
    // run "a-g1". A marker at 0 would leave the run without a name.
    std::size_t marker = name.rfind("-g", name.size() - suffix.size());
    return marker != std::string::npos && marker > 0
           && generationInName(name, name.substr(0, marker), suffix) >= 0;
}

bool isOutputName(const std::string& name)
{
    std::string_view text = name;
    if (name == RECORD_NAME || name == "summary.csv" || name == "table.csv" || name == "summary.svg")
        return true;
    // A bare ".csv" is no output name, as something must stand before the ending. Other PNG names
    // need a generation: "x-g5.png" passes and "x.png" does not.
    for (std::string_view ending : {".csv", "-final.png", ".svg"})
        if (text.size() > ending.size() && text.ends_with(ending))
            return true;
    return hasGenerationEnding(name, ".png") || hasGenerationEnding(name, ".state");
}

// With no names from an unreadable folder, every file of a run will look missing.
std::set<std::string> folderNames(const std::string& dir)
{
    std::set<std::string> names;
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(dir, failure))
        names.insert(entry.path().filename().string());
    return names;
}

HeldRunFiles heldRunFiles(const std::set<std::string>& names, const std::string& run)
{
    HeldRunFiles held;
    held.csv = names.count(run + ".csv") > 0;
    held.finalPicture = names.count(finalPictureName(run)) > 0;
    held.chart = names.count(run + ".svg") > 0;
    held.muller = names.count(run + "-muller.svg") > 0;
    held.geneStrips = names.count(run + "-genes.svg") > 0;
    held.lineageFiles = names.count(run + "-phylogeny.csv") > 0 && names.count(run + "-lineage.csv") > 0
                        && names.count(run + "-genes.csv") > 0;
    const std::string prefix = run + "-g";
    // Names with a common prefix are neighbours in the set, so the walk stops at the first without
    // it. For run "a" it also meets "a-genes.csv" and "a-g1-g20.png"; generationInName gives -1
    // for both.
    for (auto name = names.lower_bound(prefix); name != names.end() && name->starts_with(prefix); ++name) {
        if (long generation = generationInName(*name, run, ".png"); generation >= 0)
            held.pictures.push_back(static_cast<std::int32_t>(generation));
        if (long generation = generationInName(*name, run, ".state"); generation >= 0)
            held.states.push_back(static_cast<std::int32_t>(generation));
    }
    // names sort as text, generations as numbers
    std::sort(held.pictures.begin(), held.pictures.end());
    std::sort(held.states.begin(), held.states.end());
    return held;
}

// The first multiple of `every` in 1..last that is not held, or -1 when all
// are (or every is 0).
static std::int64_t firstMissingMultiple(const std::vector<std::int32_t>& held, std::int32_t every, std::int64_t last)
{
    if (every <= 0)
        return -1;
    // Held in 64 bits, so that stepping past a last generation near INT32_MAX does not overflow.
    std::int64_t expected = every;
    for (std::int32_t generation : held) {
        if (expected > last)
            break;
        // Skips generations off the grid and those before the first multiple, such as 0. With
        // every 10 and 10, 20, 25, 40 held, 25 is passed over and 40 shows that 30 is missing.
        if (generation % every != 0 || generation < expected)
            continue;
        if (generation != expected)
            return expected;
        expected += every;
    }
    return expected <= last ? expected : -1;
}

// The earlier missing file of the pictures and states up to their limits.
static std::string firstMissing(const HeldRunFiles& held, const RunShape& shape, const std::string& run,
                                std::int64_t lastPicture, std::int64_t lastState)
{
    std::int64_t picture = firstMissingMultiple(held.pictures, shape.pngEvery, lastPicture);
    std::int64_t state = firstMissingMultiple(held.states, shape.checkpointEvery, lastState);
    // At the same generation the picture is named before the state.
    if (picture >= 0 && (state < 0 || picture <= state))
        return pictureFileName(run, static_cast<std::int32_t>(picture));
    if (state >= 0)
        return stateFileName(run, static_cast<std::int32_t>(state));
    return "";
}

std::string missingOfEnded(const HeldRunFiles& held, const RunShape& shape, const std::string& run, std::int32_t end)
{
    std::string missing = firstMissing(held, shape, run, end, end);
    if (!missing.empty())
        return missing;
    // A run that ended between checkpoints still needs a state at its end: with one every 10 and
    // an end at 25, firstMissing covers 10 and 20, and this covers 25.
    bool endState = std::binary_search(held.states.begin(), held.states.end(), end);
    if (shape.checkpointEvery > 0 && !endState)
        return stateFileName(run, end);
    if (!held.finalPicture)
        return finalPictureName(run);
    if (shape.plot && !held.chart)
        return run + ".svg";
    // The three files share one flag, so the text names them all without telling which is gone.
    if (shape.lineage && !held.lineageFiles)
        return run + "-phylogeny.csv, -lineage.csv or -genes.csv";
    if (shape.plot && shape.lineage && !held.muller)
        return run + "-muller.svg";
    if (shape.plot && shape.lineage && !held.geneStrips)
        return run + "-genes.svg";
    if (!held.csv)
        return run + ".csv";
    return "";
}

std::string missingBeforeState(const HeldRunFiles& held, const RunShape& shape, const std::string& run,
                               std::int32_t generation)
{
    // The state gone on from is left out of the search, but the picture of its generation is not:
    // at 20, with both every 10, pictures 10 and 20 and state 10 are needed.
    return firstMissing(held, shape, run, generation, std::int64_t{generation} - 1);
}
