// genota-lab: the program's runs without a screen or keys, many at a time,
// written out as data and pictures.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "config/settings.h"
#include "config/settings_file.h"
#include "lab/merge.h"
#include "lab/stop_signal.h"
#include "lab/sweep.h"
#include "platform/text_file.h"

static int fail(const std::string& text)
{
    std::string line = text;
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    std::fprintf(stderr, "genota-lab: %s\n", line.c_str());
    return EXIT_USAGE;
}

// "A-B" with 0 <= A <= B <= 32767.
static bool parseSeedRange(const std::string& text, int& first, int& last)
{
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%d-%d%n", &first, &last, &consumed) != 2
        || consumed != static_cast<int>(text.size()))
        return false;
    return first >= 0 && first <= last && last <= 32767;
}

// "I/N" with 0 <= I < N.
static bool parseShard(const std::string& text, int& index, int& count)
{
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%d/%d%n", &index, &count, &consumed) != 2
        || consumed != static_cast<int>(text.size()))
        return false;
    return count >= 1 && index >= 0 && index < count;
}

// A value for write-settings: the 16-bit range of a slot.
static bool parseSlotValue(const std::string& text, std::int16_t& value)
{
    char* end = nullptr;
    long number = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || number < -32768 || number > 32767)
        return false;
    value = static_cast<std::int16_t>(number);
    return true;
}

static int writeSettings(const std::string& path, const std::vector<std::string>& assignments)
{
    resetSettings();
    for (const std::string& assignment : assignments) {
        std::size_t equals = assignment.find('=');
        std::string key = assignment.substr(0, equals);
        int slot = 0;
        while (slot < settingCount && key != settingKeys[slot])
            ++slot;
        std::int16_t value = 0;
        if (equals == std::string::npos || slot == settingCount
            || !parseSlotValue(assignment.substr(equals + 1), value))
            return fail("not a KEY=VALUE of a known key: " + assignment);
        settingValues[slot] = value;
    }
    TextFile* file = createTextFile(path.c_str());
    if (file == nullptr || !writeSettingsFile(file))
        return fail("cannot write " + path);
    return EXIT_OK;
}

int main(int argc, char** argv)
{
    // Past a file-size limit a write fails with EFBIG instead of killing the
    // program, so it is a failed write like a full disk: the file is dropped
    // and the error said in one line.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App app{"genota-lab: runs GENOTA experiments without a screen, many at a time"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "genota-lab " GENOTA_VERSION, "print the version and exit");

    SweepPlan plan;
    plan.turns = 10000;
    plan.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int seed = 0;
    std::string seeds;
    std::string shard;
    CLI::App* run = app.add_subcommand("run", "run every settings file with every seed");
    run->add_option("FILE", plan.files, "settings files")->required();
    run->add_option("--turns", plan.turns, "turns per run at most (default 10000)")->check(CLI::NonNegativeNumber);
    run->add_option("--out", plan.outDir, "output folder, created when missing")->required();
    run->add_option("--every", plan.every, "a CSV row every K turns (default 1)")->check(CLI::PositiveNumber);
    CLI::Option* seedOption =
        run->add_option("--seed", seed, "replace the files' seed")->check(CLI::Range(0, 32767));
    CLI::Option* seedsOption = run->add_option("--seeds", seeds, "run every seed A..B, as A-B");
    seedOption->excludes(seedsOption);
    run->add_option("--png-every", plan.pngEvery, "a picture every K turns as well")->check(CLI::PositiveNumber);
    run->add_flag("--plot", plan.plot, "SVG charts of every run and of the summary");
    run->add_option("--jobs,-j", plan.jobs, "worker threads (default: every core)")->check(CLI::PositiveNumber);
    run->add_option("--shard", shard, "run only the runs whose index modulo N is I, as I/N");
    run->add_flag("--force", plan.force, "write into a folder that holds results of another command");

    std::vector<std::string> mergeDirs;
    std::string mergeOut;
    bool mergePlot = false;
    bool mergeForce = false;
    CLI::App* merge = app.add_subcommand("merge", "join the summaries and tables of shard folders");
    merge->add_option("DIR", mergeDirs, "sweep folders")->required();
    merge->add_option("--out", mergeOut, "folder for the joined summary.csv and table.csv")->required();
    merge->add_flag("--plot", mergePlot, "summary.svg as well");
    merge->add_flag("--force", mergeForce, "write into a folder that holds results of another command");

    std::string settingsPath;
    std::vector<std::string> assignments;
    CLI::App* write = app.add_subcommand("write-settings", "write a settings file: the defaults with KEY=VALUE changes");
    write->add_option("FILE", settingsPath, "settings file to write")->required();
    write->add_option("KEY=VALUE", assignments, "keys to change");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0)
            return app.exit(error);
        return fail(error.what());
    }

    if (*write)
        return writeSettings(settingsPath, assignments);
    if (*merge)
        return runMerge(mergeDirs, mergeOut, mergePlot, mergeForce);

    if (*seedOption) {
        plan.seedsGiven = true;
        plan.firstSeed = plan.lastSeed = seed;
    }
    if (*seedsOption) {
        if (!parseSeedRange(seeds, plan.firstSeed, plan.lastSeed))
            return fail("--seeds wants A-B with 0 <= A <= B <= 32767, not " + seeds);
        plan.seedsGiven = true;
    }
    if (!shard.empty() && !parseShard(shard, plan.shardIndex, plan.shardCount))
        return fail("--shard wants I/N with 0 <= I < N, not " + shard);
    plan.progress = isatty(STDERR_FILENO) == 1;
    installStopHandlers();
    return runSweep(plan);
}
