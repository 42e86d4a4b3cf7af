// genota-lab: the program's runs without a screen or keys, many at a time,
// written out as data and pictures.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "config/prompts.h"
#include "config/settings.h"
#include "config/settings_file.h"
#include "lab/inspect.h"
#include "lab/merge.h"
#include "lab/experiment.h"
#include "lab/option_values.h"
#include "platform/printable_text.h"
#include "lab/progress.h"
#include "lab/stop_signal.h"
#include "lab/sweep.h"
#include "platform/text_file.h"
#include "state/run_record.h"
#include "world/run.h"

// Prints the message on one line, turning newlines into spaces, and hands back the failing status
// so that callers can write return fail(...).
static int fail(const std::string& text)
{
    std::string line = text;
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    std::fprintf(stderr, "genota-lab: %s\n", line.c_str());
    return EXIT_USAGE;
}

// Starts from the defaults and applies the assignments in order, so the later of two for one key
// wins. All are parsed before the file is created, so a bad one leaves the path untouched.
static int writeSettings(const std::string& path, const std::vector<std::string>& assignments)
{
    std::int16_t settings[SETTING_SLOTS];
    resetSettingsTable(settings);
    for (const std::string& assignment : assignments) {
        int slot = 0;
        std::int16_t value = 0;
        std::string error = parseAssignment(assignment, slot, value);
        if (!error.empty())
            return fail(error);
        settings[slot] = value;
    }
    // Cleared so that a value found after a failure comes from the calls below; when they set
    // none, the message goes without a reason.
    errno = 0;
    TextFile* file = createTextFile(path.c_str());
    if (file == nullptr || !writeSettingsFile(file, settings))
        return fail("cannot write " + shown(path) + (errno == 0 ? "" : std::string(": ") + std::strerror(errno)));
    return EXIT_OK;
}

// These names must match the add_subcommand calls in main and the sentence below: checkSubcommand
// runs before the parser, so a subcommand missing here is refused although CLI11 knows it.
static const char* const SUBCOMMANDS[] = {"run", "resume", "merge", "inspect", "write-settings"};
static const char SUBCOMMAND_LIST[] = "run, resume, merge, inspect or write-settings";

// The first word names the subcommand; CLI11 would only say that one is
// required, not that the word given is none.
static std::string checkSubcommand(int argc, char** argv)
{
    if (argc < 2)
        return std::string("a subcommand is wanted: ") + SUBCOMMAND_LIST;
    std::string word = argv[1];
    // A word that starts with a dash is left to CLI11, which handles --help and --version. An
    // empty word matches no name and is refused.
    if (word.empty() || word[0] != '-') {
        for (const char* name : SUBCOMMANDS)
            if (word == name)
                return "";
        return shown(word) + " is not a subcommand: " + SUBCOMMAND_LIST;
    }
    return "";
}

// CLI11's own messages, made one printable line; the ones a user meets most
// in words of their own.
static std::string parseErrorText(const CLI::ParseError& error)
{
    std::string text = error.what();
    // For an option the message starts with its name and a colon; the part before the colon is
    // kept, giving "--turns needs a value". Messages about positionals do not start with two
    // dashes and go on to the general case.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        std::size_t colon = text.find(':');
        if (colon != std::string::npos && text.rfind("--", 0) == 0)
            return shown(text.substr(0, colon)) + " needs a value";
    }
    // CLI11 throws the same type for a missing option, so the text tells the two apart.
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && text.find("subcommand") != std::string::npos)
        return std::string("a subcommand is wanted first: ") + SUBCOMMAND_LIST;
    return shown(text);
}

// An option's value when it was given; its default stays otherwise.
static std::string takeNumber(const CLI::Option* option, const std::string& text, std::int64_t low,
                              std::int64_t high, std::int32_t& value)
{
    if (option->count() == 0)
        return "";
    // Read into 64 bits and checked against the range before the cast. The callers' limits all fit
    // in 32 bits, so the cast loses nothing, and on an error value keeps what it had.
    std::int64_t number = 0;
    std::string error = parseWholeNumber(option->get_name(), text, low, high, number);
    if (error.empty())
        value = static_cast<std::int32_t>(number);
    return error;
}

// --lineage extant|all.
static std::string parseLineageMode(const std::string& text, LineageMode& mode)
{
    if (text == "extant")
        mode = LineageMode::extant;
    else if (text == "all")
        mode = LineageMode::all;
    else
        return "--lineage wants extant or all, not " + shown(text);
    return "";
}

// --set KEY=VALUE of a resume: a key that a running world still reads.
static std::string takeChange(const std::string& text, SweepPlan& plan)
{
    int slot = 0;
    std::int16_t value = 0;
    std::string error = parseAssignment(text, slot, value);
    if (!error.empty())
        return "--set: " + error;
    // Such a key is refused here, before any state is continued.
    if (isSeedOnlyKey(slot))
        return "--set " + seedOnlyRefusal(slot);
    // The two lists go in step, one text for each change. The text is put together from the parsed
    // slot and value, not copied from what was typed.
    plan.changes.push_back(SettingChange{slot, value});
    plan.changeTexts.push_back(std::string(settingKeys[slot]) + "=" + std::to_string(value));
    return "";
}

int main(int argc, char** argv)
{
    // Past a file-size limit a write fails with EFBIG instead of killing the
    // program, so it is a failed write like a full disk: the file is dropped
    // and the error said in one line.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App app{"genota-lab: runs GENOTA experiments without a screen, many at a time"};
    // Exactly one subcommand is accepted, which is why the dispatch after parsing can take the
    // first that matches.
    app.require_subcommand(1);
    app.set_version_flag("--version", "genota-lab " GENOTA_VERSION, "print the version and exit");

    // an option given twice takes its last value, as in most programs
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    SweepPlan plan;
    // The help text of run's --turns names this number too, so they change together. resume
    // requires the option and does not use it.
    plan.turns = 10000;
    plan.jobs = defaultJobCount();
    // numbers are read as text and checked here, so that an error names the
    // option and its range in words
    std::string turns;
    std::string every;
    std::string pngEvery;
    std::string jobs;
    std::string seed;
    std::string seeds;
    std::string shard;
    // A subcommand copies the app's option defaults when it is added, so the take-last rule has to
    // be set before this line.
    CLI::App* run = app.add_subcommand("run", "run every settings file with every seed");
    run->add_option("FILE", plan.files, "settings files")->required();
    // The Option pointers are kept because takeNumber asks them whether the option was given; an
    // empty text alone would not tell that from an empty value.
    CLI::Option* turnsOption = run->add_option("--turns", turns, "turns per run at most (default 10000)")->type_name("N");
    // --plan writes nothing, so it needs no folder
    CLI::Option* runOutOption =
        run->add_option("--out", plan.outDir, "output folder, created when missing (not with --plan)")->type_name("DIR");
    CLI::Option* everyOption = run->add_option("--every", every, "a CSV row every K turns (default 1)")->type_name("K");
    const std::string seedHelp =
        "replace the files' seed (" + std::to_string(LOWEST_SEED) + " to " + std::to_string(HIGHEST_SEED) + ")";
    CLI::Option* seedOption = run->add_option("--seed", seed, seedHelp)->type_name("S");
    CLI::Option* seedsOption = run->add_option("--seeds", seeds, "run every seed A..B, as A-B, or one seed A")->type_name("A-B");
    // With both given, the parser reports an error, so at most one of the two seed blocks further
    // down runs.
    seedOption->excludes(seedsOption);
    CLI::Option* pngEveryOption =
        run->add_option("--png-every", pngEvery, "a picture every K turns as well")->type_name("K");
    run->add_flag("--plot", plan.plot, "SVG charts of every run and of the summary");
    CLI::Option* jobsOption =
        run->add_option("--jobs,-j", jobs, "worker threads, 1 to 1024 (default: every core)")->type_name("J");
    CLI::Option* shardOption =
        run->add_option("--shard", shard, "run only the runs whose index modulo N is I, as I/N")->type_name("I/N");
    run->add_flag("--force", plan.force, "write into a folder that holds results of another command");
    std::string checkpointEvery;
    CLI::Option* checkpointOption =
        run->add_option("--checkpoint-every", checkpointEvery, "a state file every C turns and at the end")
            ->type_name("C");
    run->add_flag(
        "--continue", plan.continueRun,
        "keep the finished runs of this command in the folder, resume the rest from their latest states");
    std::string lineage;
    CLI::Option* lineageOption =
        run->add_option("--lineage", lineage,
                        "each run's phylogeny, lines of descent and gene counts: of the living and their ancestors "
                        "(extant) or of every bug (all)")
            ->type_name("extant|all");
    // Each --vary adds an axis, so it overrides the take-last rule that holds for the other
    // options; --set of resume does the same to gather its changes.
    std::vector<std::string> varied;
    run->add_option("--vary", varied,
                    "run every file at every value of a settings key, V1,V2,... or FROM:TO:STEP; several make a grid")
        ->type_name("KEY=LIST")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    run->add_flag("--force-range", plan.forceRange, "run varied values outside their keys' dialogue ranges");
    bool planOnly = false;
    run->add_flag("--plan", planOnly, "print the runs the command would make and their count, and exit");
    std::string outcome;
    CLI::Option* outcomeOption =
        run->add_option("--outcome", outcome,
                        "what outcome.svg colours: extinct, population, gene0..gene5, size or straight (default)")
            ->type_name("NAME");

    std::vector<std::string> changes;
    // resume writes into the same text variables as run. Only one of the two can be parsed, but
    // each has its own Option objects, and main picks the right ones after parsing.
    CLI::App* resume = app.add_subcommand("resume", "continue state files for more turns, or branch them with --set");
    resume->add_option("STATE", plan.states, "state files")->required();
    CLI::Option* resumeTurnsOption =
        resume->add_option("--turns", turns, "turns more for each state, fewer when it dies out")->required()->type_name("N");
    resume->add_option("--out", plan.outDir, "output folder, created when missing")->required()->type_name("DIR");
    CLI::Option* resumeEveryOption = resume->add_option("--every", every, "a CSV row every K turns (default 1)")->type_name("K");
    CLI::Option* resumePngOption =
        resume->add_option("--png-every", pngEvery, "a picture every K turns as well")->type_name("K");
    CLI::Option* resumeCheckpointOption =
        resume->add_option("--checkpoint-every", checkpointEvery, "a state file every C turns and at the end")
            ->type_name("C");
    CLI::Option* resumePlotOption = resume->add_flag("--plot", plan.plot, "SVG charts of every run and of the summary");
    // History changes what the charts draw, so the parser refuses it without --plot.
    resume->add_flag("--history", plan.history, "the charts draw the rows each state carried, as a branch's do")
        ->needs(resumePlotOption);
    CLI::Option* resumeJobsOption =
        resume->add_option("--jobs,-j", jobs, "worker threads, 1 to 1024 (default: every core)")->type_name("J");
    resume->add_option("--set", changes, "a branch: the working value of a key from the first turn on")
        ->type_name("KEY=VALUE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    resume->add_flag("--force", plan.force, "write into a folder that holds results of another command");
    CLI::Option* resumeLineageOption =
        resume->add_option("--lineage", lineage,
                           "go on with each state's phylogeny, lines of descent and gene counts (a state without "
                           "them starts them with its bugs as founders)")
            ->type_name("extant|all");

    std::string inspectPath;
    CLI::App* inspect = app.add_subcommand("inspect", "print a state file's header and its gene and size means");
    inspect->add_option("STATE", inspectPath, "state file")->required();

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

    // Goes before the parser, so that a mistyped subcommand is named in this program's words.
    if (std::string error = checkSubcommand(argc, argv); !error.empty())
        return fail(error);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 throws for --help and --version too, with exit code 0; app.exit prints their text
        // and returns that code. Real errors go through fail as one line.
        if (error.get_exit_code() == 0)
            return app.exit(error);
        return fail(parseErrorText(error));
    }

    // A subcommand converts to true when it was on the command line. These three return here
    // because they use nothing of the sweep plan checked below.
    if (*write)
        return writeSettings(settingsPath, assignments);
    if (*merge)
        return runMerge(mergeDirs, mergeOut, mergePlot, mergeForce);
    if (*inspect)
        return runInspect(inspectPath);
    // From here on the shared names mean resume's options. Without the switch, run's pointers
    // would have a count of 0 and takeNumber would pass over what was typed. The seed, shard and
    // outcome options exist for run only and stay uncounted.
    if (*resume) {
        turnsOption = resumeTurnsOption;
        everyOption = resumeEveryOption;
        pngEveryOption = resumePngOption;
        checkpointOption = resumeCheckpointOption;
        jobsOption = resumeJobsOption;
        lineageOption = resumeLineageOption;
    }

    // The largest 32-bit signed value, since takeNumber stores into an int32_t.
    constexpr std::int64_t MOST = 2147483647;
    std::int32_t jobCount = plan.jobs;
    // Each check below runs only while error is empty, so the user hears of the first problem
    // alone and later values are not parsed. Turns may be 0; the intervals start at 1.
    std::string error = takeNumber(turnsOption, turns, 0, MOST, plan.turns);
    if (error.empty())
        error = takeNumber(everyOption, every, 1, MOST, plan.every);
    if (error.empty())
        error = takeNumber(pngEveryOption, pngEvery, 1, MOST, plan.pngEvery);
    // jobCount already holds the default, which stays when --jobs was not given.
    if (error.empty())
        error = takeNumber(jobsOption, jobs, 1, 1024, jobCount);
    if (error.empty())
        error = takeNumber(checkpointOption, checkpointEvery, 1, MOST, plan.checkpointEvery);
    for (std::size_t i = 0; error.empty() && i < changes.size(); ++i)
        error = takeChange(changes[i], plan);
    std::int32_t seedValue = 0;
    if (error.empty())
        error = takeNumber(seedOption, seed, LOWEST_SEED, HIGHEST_SEED, seedValue);
    // One seed is a range of length one: --seed 7 sets both ends to 7. seedsGiven tells a given
    // seed from the plan's initial values.
    if (error.empty() && *seedOption) {
        plan.seedsGiven = true;
        plan.firstSeed = plan.lastSeed = seedValue;
    }
    if (error.empty() && *seedsOption) {
        error = parseSeeds(seeds, plan.firstSeed, plan.lastSeed);
        plan.seedsGiven = true;
    }
    if (error.empty() && *shardOption)
        error = parseShard(shard, plan.shardIndex, plan.shardCount);
    if (error.empty() && *lineageOption)
        error = parseLineageMode(lineage, plan.lineage);
    // The axis is added first and filled in place. A failed parse may leave it half filled, but
    // main then returns before the plan is used.
    for (std::size_t i = 0; error.empty() && i < varied.size(); ++i) {
        plan.vary.emplace_back();
        error = parseVary(varied[i], plan.vary.back());
    }
    // Looks at the axes together, so it has to wait until every one has been parsed.
    if (error.empty())
        error = checkVaryKeys(plan.vary);
    if (error.empty() && *outcomeOption)
        error = parseOutcome(outcome, plan.outcome);
    if (!error.empty())
        return fail(error);
    plan.jobs = jobCount;
    SweepControl control;
    // The handlers go in only now, after the arguments are accepted; until then a signal acts as
    // it did at the start, apart from SIGXFSZ.
    control.stopFromOutside = &installStopHandlers();
    // Uses fail for its one-line form and drops the status, as the exit status of a sweep comes
    // from runSweep.
    control.report = [](const std::string& line) { fail(line); };
    // a file that is taken but may not say what its writer meant is told
    // once, before any run of it
    control.warning = [](const std::string& line) { std::fprintf(stderr, "genota-lab: %s\n", line.c_str()); };
    // Progress is shown only when standard error is a terminal. Otherwise the callback stays
    // unset, and a log file gets just the messages.
    if (isatty(STDERR_FILENO) == 1)
        control.progress = [](const SweepProgress& progress) {
            if (progress.ended)
                endProgress();
            else
                showProgress(progress.runsDone, progress.runsTotal, progress.turns, progress.turnsAtMost,
                             progress.seconds);
        };
    // Checked by hand because the parser cannot make --out depend on --plan. resume needs no such
    // test, its --out being required.
    if (*run && !planOnly && runOutOption->count() == 0)
        return fail("--out is required");
    // The plan's text is built whole before it is printed, so an error leaves standard output
    // empty. Returning here means that runSweep is not reached.
    if (planOnly) {
        std::string text;
        error = planText(plan, text, control);
        if (!error.empty())
            return fail(error);
        std::fputs(text.c_str(), stdout);
        return EXIT_OK;
    }
    return runSweep(plan, control);
}
