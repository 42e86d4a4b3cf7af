/*
 * Carries a run from its start or a loaded state through its turns and branches to the bytes of
 * its files. The CSV rows in the record and the rows of the lineage follow one cadence, `every`,
 * and are started, continued and closed by the same rules, so that they end at the same
 * generation. Writing leaves the run untouched: a row that closes a file is made in a copy or in
 * the text, so a run can be saved midway and go on with its own rows.
 */
#include "state/run_record.h"

#include "config/settings.h"
#include "config/settings_file.h"
#include "config/settings_warnings.h"
#include "platform/printable_text.h"
#include "platform/text_file.h"
#include "state/csv_row.h"
#include "world/run.h"

// The world is assigned into the one the copy already holds, which must exist and stays at its
// address. The lineage is cloned, so that neither run turns the other's tree.
void copyRun(RunRecord& copy, const RunRecord& original)
{
    *copy.world = *original.world;
    copy.record = original.record;
    copy.every = original.every;
    copy.error = original.error;
    copy.lineage = original.lineage == nullptr ? nullptr : std::make_unique<RunLineage>(*original.lineage);
}

std::string readSettingsBytes(std::string_view fileName, std::string_view bytes, std::int16_t table[],
                              std::vector<std::string>* warnings)
{
    // The reset comes first so that a key the file leaves out has its default. The table is
    // overwritten even when an unknown key brings a refusal, and the warnings are filled in then
    // too.
    resetSettingsTable(table);
    SettingsReadResult read = readSettingsFile(openTextBytes(bytes), table);
    if (warnings != nullptr)
        *warnings = settingsWarnings(read, fileName);
    if (read.allKnown)
        return "";
    return unknownKeyInFile(fileName, read.unknownKey);
}

std::string runNameOf(std::string_view fileName)
{
    // The folder goes first, so that a dot in its name is not taken for the extension's:
    // "v1.2/garden" gives "garden". Only the last extension is cut, so "a.b.gnt" gives "a.b".
    std::size_t slash = fileName.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    // as a path's stem: a leading dot starts the name rather than an
    // extension, and ".." is a name of its own
    std::size_t dot = base.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || base == "..")
        return std::string(base);
    return std::string(base.substr(0, dot));
}

// The lineage rows of now, when the run keeps rows.
static void keepLineageRowsFromNow(RunRecord& run)
{
    RunLineage& lineage = *run.lineage;
    lineage.rows.clear();
    lineage.counts.clear();
    // Passing the flag its own value empties the shares and leaves the choice as it was.
    keepCladeShares(lineage, lineage.keepsClades);
    if (run.every > 0)
        keepLineageRows(lineage, *run.world);
}

void keepRowsFromNow(RunRecord& run, std::int32_t every)
{
    run.every = every;
    std::vector<RunRow>& rows = run.record.rows;
    rows.clear();
    if (every > 0)
        rows.push_back(measureWorld(*run.world));
    if (run.lineage != nullptr)
        keepLineageRowsFromNow(run);
}

void startRun(RunRecord& run, const std::string& name, const std::string& file, const std::int16_t settings[],
              std::int32_t every)
{
    WorldState& record = run.record;
    for (int slot = 0; slot < SETTING_SLOTS; ++slot)
        record.settings[slot] = settings[slot];
    record.run = name;
    record.file = file;
    record.changes.clear();
    startWorld(*run.world, record.settings);
    // The founders are the new world's bugs, so this must follow startWorld. The tracker is handed
    // its own keepAll so that the choice outlives the restart; the old lineage rows go in
    // keepRowsFromNow.
    if (run.lineage != nullptr)
        startLineage(run.lineage->tracker, *run.world, run.lineage->tracker.keepAll);
    keepRowsFromNow(run, every);
    run.error.clear();
}

bool loadRun(RunRecord& run, std::string_view stateBytes, std::int32_t every)
{
    // Decoding fills locals, which are moved into the run only once both checks have passed;
    // decoding straight into the run could leave it half replaced.
    WorldState record;
    auto world = std::make_unique<World>();
    std::unique_ptr<RunLineage> lineage;
    std::string error = decodeState(stateBytes, *world, record, &lineage);
    // a state whose texts cannot name the run's files is no run to go on with
    if (error.empty())
        error = stateTextProblem(record);
    if (!error.empty()) {
        run.error = error;
        return false;
    }
    run.world = std::move(world);
    run.record = std::move(record);
    run.lineage = std::move(lineage);
    takeLoadedRows(run, every);
    run.error.clear();
    return true;
}

// A run with rows every 100 turns that is saved at generation 250 carries its rows up to 200 and
// the closing one of 250. Loading it with the same cadence adds none, and the next row comes at
// 300.
void takeLoadedRows(RunRecord& run, std::int32_t every)
{
    run.every = every;
    std::vector<RunRow>& rows = run.record.rows;
    if (every <= 0)
        rows.clear();
    else if (rows.empty() || rows.back().generation != run.world->generation)
        rows.push_back(measureWorld(*run.world));
    if (run.lineage == nullptr)
        return;
    RunLineage& lineage = *run.lineage;
    if (every <= 0) {
        lineage.rows.clear();
        lineage.counts.clear();
        keepCladeShares(lineage, lineage.keepsClades);
    } else if (lineage.rows.empty() || lineage.rows.back().generation != run.world->generation) {
        keepLineageRows(lineage, *run.world);
    }
}

std::int64_t stepRun(RunRecord& run, std::int64_t turns, const std::atomic<bool>* stop)
{
    World& world = *run.world;
    std::vector<RunRow>& rows = run.record.rows;
    RunLineage* lineage = run.lineage.get();
    LineageTracker* tracker = lineage == nullptr ? nullptr : &lineage->tracker;
    std::int64_t done = 0;
    while (done < turns && world.population > 0) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            break;
        // The stop flag is read before a turn and not within it, so a turn once begun is finished
        // and its row kept.
        runTurn(world, tracker);
        ++done;
        if (isRowGeneration(world.generation, run.every)) {
            rows.push_back(measureWorld(world));
            if (lineage != nullptr)
                keepLineageRows(*lineage, world);
        }
    }
    return done;
}

std::vector<RunRow> closedRows(const RunRecord& run)
{
    if (run.every <= 0)
        return {};
    // A copy, since a closing row kept in the run itself would stay among its rows at a generation
    // off the cadence.
    std::vector<RunRow> rows = run.record.rows;
    if (rows.empty() || rows.back().generation != run.world->generation)
        rows.push_back(measureWorld(*run.world));
    return rows;
}

std::string seedOnlyRefusal(int slot)
{
    return std::string(settingKeys[slot]) + ": the key is read only when a world is seeded";
}

bool branchRun(RunRecord& run, std::span<const SettingChange> changes)
{
    // The check is a pass of its own: refusing in the loop that applies the values would leave
    // half a branch behind.
    for (const SettingChange& change : changes)
        if (isSeedOnlyKey(change.slot)) {
            run.error = seedOnlyRefusal(change.slot);
            return false;
        }
    takeBranch(*run.world, run.record, changes);
    run.error.clear();
    return true;
}

std::string changesText(std::string_view before, std::span<const SettingChange> changes)
{
    std::string text(before);
    for (const SettingChange& change : changes) {
        // An empty list gets no leading space: "" with a=1 and b=2 gives "a=1 b=2", and adding c=3
        // to that gives "a=1 b=2 c=3".
        if (!text.empty())
            text += ' ';
        text += settingKeys[change.slot];
        text += '=';
        text += std::to_string(change.value);
    }
    return text;
}

// A key given twice is listed twice, and its later value is the one left in the table. The world
// takes the table only after the loop, so it never works with part of a branch.
void takeBranch(World& world, WorldState& record, std::span<const SettingChange> changes)
{
    record.changes = changesText(record.changes, changes);
    for (const SettingChange& change : changes)
        record.settings[change.slot] = change.value;
    takeBranchSettings(world, record.settings);
}

std::string runStateBytes(const RunRecord& run)
{
    WorldState record = run.record;
    record.rows = closedRows(run);
    if (run.lineage == nullptr)
        return encodeState(*run.world, record);
    // The lineage is copied whole so that its closing row does not stay in the run. The test
    // matches that of closedRows, so both sets of rows in the state end at the world's generation.
    RunLineage lineage = *run.lineage;
    if (run.every > 0 && (lineage.rows.empty() || lineage.rows.back().generation != run.world->generation))
        keepLineageRows(lineage, *run.world);
    return encodeState(*run.world, record, &lineage);
}

std::string runCsvBytes(const RunRecord& run)
{
    return csvText(closedRows(run));
}

void startRunLineage(RunRecord& run, bool keepAll, bool clades)
{
    // A tree tracked before is dropped here, and its rows with it.
    run.lineage = std::make_unique<RunLineage>();
    startRunLineage(*run.lineage, *run.world, keepAll);
    // This must come before the first row is kept, or that row would have no shares.
    run.lineage->keepsClades = clades;
    keepLineageRowsFromNow(run);
}

void stopRunLineage(RunRecord& run)
{
    run.lineage.reset();
}

// Needs no closing row and so does not look at `every`: the text comes from the tree, not from the
// kept rows.
std::string runPhylogenyCsvBytes(const RunRecord& run)
{
    return run.lineage == nullptr ? "" : phylogenyCsvBytes(*run.lineage);
}

std::string runExtantPhylogenyCsvBytes(const RunRecord& run)
{
    return run.lineage == nullptr ? "" : extantPhylogenyCsv(run.lineage->tracker, *run.world);
}

// The rows of now close the files as closedRows closes the CSV: only in a
// run that keeps rows.
std::string runLineageCsvBytes(const RunRecord& run)
{
    return run.lineage == nullptr ? "" : lineageCsvBytes(*run.lineage, *run.world, run.every > 0);
}

// With `every` at 0 the text is the header alone, while a run without lineage gives no bytes at
// all.
std::string runGeneCountsCsvBytes(const RunRecord& run)
{
    return run.lineage == nullptr ? "" : geneCountsCsvBytes(*run.lineage, *run.world, run.every > 0);
}
