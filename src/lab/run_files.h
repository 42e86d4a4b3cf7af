#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The files a run leaves in its output folder, by name, and what a folder
// holds of them, so that --continue can tell a finished run from one that
// lost a file, and find the newest state that a run can go on from.

// "<run>-g<generation>.png", a picture on the way
std::string pictureFileName(const std::string& run, std::int32_t generation);

// "<run>-final.png"
std::string finalPictureName(const std::string& run);

// The generation in "<run>-g<generation><suffix>", or -1 for another name.
long generationInName(const std::string& name, const std::string& run, const std::string& suffix);

// Whether a genota-lab gives a file this name in an output folder: the
// folder's record, summary and table, or a run's CSV, pictures, chart or
// states.
bool isOutputName(const std::string& name);

// The names in a folder; none when it cannot be read.
std::set<std::string> folderNames(const std::string& dir);

// Which files a run writes beside its CSV and its final picture.
struct RunShape {
    std::int32_t pngEvery = 0;        // 0: no pictures on the way
    std::int32_t checkpointEvery = 0; // 0: no states
    bool plot = false;                // its chart
    bool lineage = false;             // its three lineage files, and with plot its Muller plot and gene strips
};

// What a folder holds of one run's files.
struct HeldRunFiles {
    bool csv = false;
    bool finalPicture = false;
    bool chart = false;
    bool muller = false;
    bool geneStrips = false;
    bool lineageFiles = false; // its phylogeny, lineage and genes files, all three
    std::vector<std::int32_t> pictures; // the generations of its pictures, ascending
    std::vector<std::int32_t> states;   // the generations of its states, ascending
};

HeldRunFiles heldRunFiles(const std::set<std::string>& names, const std::string& run);

// The first file that a run which ended at generation `end` wrote and the
// folder lacks; empty when it holds them all.
std::string missingOfEnded(const HeldRunFiles& held, const RunShape& shape, const std::string& run, std::int32_t end);

// The first file written before the run's state of generation `generation`
// (its pictures up to that generation, its states before it) that the folder
// lacks; empty when it holds them all, so that the run can go on from there
// and end with every file.
std::string missingBeforeState(const HeldRunFiles& held, const RunShape& shape, const std::string& run,
                               std::int32_t generation);
