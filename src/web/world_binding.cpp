// The exports that web/genota.js wraps: a mapping of the core's runs onto
// numbers JavaScript can hold, with no rule of its own. A world here is a
// RunRecord, so that a page's world saves the state the lab would save and
// goes on from one the lab saved. The runs, the last refusal and the bytes a
// call made belong to a table that genota.js opens once; a run is known by an
// id with a generation, so that an id kept past its world's free() is caught
// instead of reaching another world.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include <memory>
#include <span>
#include <vector>

#include "config/prompts.h"
#include "config/settings.h"
#include "config/settings_file.h"
#include "platform/printable_text.h"
#include "state/bounded_lineage_rows.h"
#include "state/clade_shares.h"
#include "state/lineage_files.h"
#include "state/csv_row.h"
#include "state/page_png.h"
#include "state/png_palette.h"
#include "state/run_clades.h"
#include "state/run_record.h"
#include "world/bug_pick.h"
#include "world/lineage.h"
#include "world/lineage_queries.h"
#include "world/measure.h"
#include "world/run.h"
#include "world/turn_shares.h"
#include "world/world.h"

namespace {

// The numbers the exports take, by the kind genota.js names when it asks
// for their range: it checks its arguments against these, and the exports
// bound them again, so that no number reaches a world outside its range.
enum ArgumentKind : int {
    ARGUMENT_TURNS, // turns of one step
    ARGUMENT_EVERY, // a CSV row at every multiple of this generation
    ARGUMENT_SEED, // a seed replacing the file's
    ARGUMENT_SETTING_VALUE, // a value of the settings table
};

struct ArgumentRange {
    std::int32_t lowest;
    std::int32_t highest;
};

constexpr std::int32_t MOST_INT32 = std::numeric_limits<std::int32_t>::max();

ArgumentRange argumentRange(int kind)
{
    switch (kind) {
    case ARGUMENT_TURNS:
        return {0, MOST_INT32};
    case ARGUMENT_EVERY:
        return {1, MOST_INT32};
    case ARGUMENT_SEED:
        // the dialogue's own range for the seed
        return {LOWEST_SEED, HIGHEST_SEED};
    case ARGUMENT_SETTING_VALUE:
        return {SETTING_VALUE_LOWEST, SETTING_VALUE_HIGHEST};
    default:
        return {0, -1};
    }
}

bool inRange(int kind, int value)
{
    ArgumentRange range = argumentRange(kind);
    return value >= range.lowest && value <= range.highest;
}

bool isSlot(int slot)
{
    return slot >= 0 && slot < settingCount;
}

// The runs of one page, worker or process, and what the calls on them say
// and make. A slot freed is taken again with its generation one on.
struct RunTable {
    struct Slot {
        std::unique_ptr<RunRecord> run;
        int generation = 0;
        RunClades clades; // of a run that tracks its lineage, for its live Muller plot
        bool boundsRows = false; // its lineage rows are bounded as it steps
    };
    std::vector<Slot> slots;
    std::string error;    // why the last call that failed refused
    std::string warnings; // the warning lines of the last settings read, each with its line end
    std::string made;     // the bytes the last call made
    char row[CSV_ROW_BYTES];
};

// An id is a slot's index in its low 16 bits and the slot's generation, 1 to
// 32767, above them: never 0, and always a positive number in JavaScript.
constexpr int INDEX_BITS = 16;
constexpr int MOST_SLOTS = 1 << INDEX_BITS;
constexpr int MOST_GENERATION = 32767;

RunTable::Slot* slotOf(RunTable* table, int id)
{
    if (table == nullptr || id <= 0)
        return nullptr;
    const auto index = static_cast<std::size_t>(id & (MOST_SLOTS - 1));
    if (index >= table->slots.size())
        return nullptr;
    RunTable::Slot& slot = table->slots[index];
    return slot.generation == (id >> INDEX_BITS) && slot.run != nullptr ? &slot : nullptr;
}

RunRecord* runOf(RunTable* table, int id)
{
    RunTable::Slot* slot = slotOf(table, id);
    return slot == nullptr ? nullptr : slot->run.get();
}

// The id of a new run in a free slot, 0 when every slot is taken.
int keep(RunTable& table, std::unique_ptr<RunRecord> run)
{
    std::size_t index = 0;
    while (index < table.slots.size() && table.slots[index].run != nullptr)
        ++index;
    if (index == table.slots.size()) {
        if (index == MOST_SLOTS) {
            table.error = "too many worlds at once: free some";
            return 0;
        }
        table.slots.emplace_back();
    }
    RunTable::Slot& slot = table.slots[index];
    slot.generation = slot.generation % MOST_GENERATION + 1;
    slot.run = std::move(run);
    slot.clades = RunClades{};
    slot.boundsRows = false;
    return (slot.generation << INDEX_BITS) | static_cast<int>(index);
}

// The message of a number refused by the core, as genota.js words its own.
bool refuseArgument(RunTable& table, const char* name, int kind, int value)
{
    ArgumentRange range = argumentRange(kind);
    table.error = std::string(name) + ": a whole number from " + std::to_string(range.lowest) + " to "
        + std::to_string(range.highest) + ", not " + std::to_string(value);
    return false;
}

bool takesLength(RunTable& table, int length)
{
    if (length >= 0)
        return true;
    table.error = "the file's length is less than 0";
    return false;
}

// The arguments every new world shares; false, with the message, for one
// out of its range.
bool takesNewWorld(RunTable& table, int length, int every)
{
    return takesLength(table, length)
        && (inRange(ARGUMENT_EVERY, every) || refuseArgument(table, "every", ARGUMENT_EVERY, every));
}

std::string_view bytesOf(const char* bytes, int length)
{
    return std::string_view(bytes, static_cast<std::size_t>(length));
}

// A row as text in the table's buffer, without its line end.
const char* rowText(RunTable& table, const RunRow& row)
{
    std::size_t length = formatCsvRow(row, table.row);
    if (length > 0 && table.row[length - 1] == '\n')
        --length;
    table.row[length] = '\0';
    return table.row;
}

// Reads settings bytes as readSettingsBytes does, keeping their warning
// lines in the table for gnWarnings.
std::string readSettingsInto(RunTable& table, std::string_view name, std::string_view bytes, std::int16_t settings[])
{
    std::vector<std::string> lines;
    std::string error = readSettingsBytes(name, bytes, settings, &lines);
    table.warnings.clear();
    for (const std::string& line : lines)
        table.warnings += line + '\n';
    return error;
}

int made(RunTable& table, std::string bytes)
{
    table.made = std::move(bytes);
    return static_cast<int>(table.made.size());
}

} // namespace

extern "C" {

// The range of one kind of number the exports take; lowest above highest for
// a kind there is not.
int gnArgumentLowest(int kind)
{
    return argumentRange(kind).lowest;
}

int gnArgumentHighest(int kind)
{
    return argumentRange(kind).highest;
}

RunTable* gnOpen()
{
    return new RunTable{};
}

void gnClose(RunTable* table)
{
    delete table;
}

// 1 while an id names a world of the table, 0 once it is freed.
int gnLive(RunTable* table, int id)
{
    return runOf(table, id) != nullptr ? 1 : 0;
}

// A world from settings-file bytes, seeded as the lab seeds a run; 0 when
// the file is refused (gnError says why).
int gnCreate(RunTable* table, const char* name, const char* bytes, int length, int replaceSeed, int seed, int every)
{
    if (!takesNewWorld(*table, length, every))
        return 0;
    if (replaceSeed != 0 && !inRange(ARGUMENT_SEED, seed)) {
        refuseArgument(*table, "seed", ARGUMENT_SEED, seed);
        return 0;
    }
    std::int16_t settings[SETTING_SLOTS];
    std::string error = readSettingsInto(*table, name, bytesOf(bytes, length), settings);
    if (!error.empty()) {
        table->error = error;
        return 0;
    }
    if (replaceSeed != 0)
        settings[SLOT_SEED] = static_cast<std::int16_t>(seed);
    auto run = std::make_unique<RunRecord>();
    startRun(*run, runNameOf(name), name, settings, every);
    return keep(*table, std::move(run));
}

// A world from the bytes of a state file, as genota-lab resume reads one;
// 0, with the lab's message, when they are not a world.
int gnLoadState(RunTable* table, const char* name, const char* bytes, int length, int every)
{
    if (!takesNewWorld(*table, length, every))
        return 0;
    auto run = std::make_unique<RunRecord>();
    if (!loadRun(*run, bytesOf(bytes, length), every)) {
        table->error = shown(name) + ": " + run->error;
        return 0;
    }
    const int id = keep(*table, std::move(run));
    // a state that carries a tree goes on with it; its plot starts here
    if (RunTable::Slot* slot = slotOf(table, id); slot != nullptr)
        startRunClades(slot->clades, *slot->run);
    return id;
}

int gnCopy(RunTable* table, int id)
{
    const RunRecord* original = runOf(table, id);
    if (original == nullptr)
        return 0;
    auto copy = std::make_unique<RunRecord>();
    copyRun(*copy, *original);
    RunClades clades = slotOf(table, id)->clades;
    const bool boundsRows = slotOf(table, id)->boundsRows;
    const int copied = keep(*table, std::move(copy));
    if (copied != 0) {
        slotOf(table, copied)->clades = std::move(clades);
        slotOf(table, copied)->boundsRows = boundsRows;
    }
    return copied;
}

void gnFree(RunTable* table, int id)
{
    if (RunTable::Slot* slot = slotOf(table, id); slot != nullptr) {
        slot->run.reset();
        slot->clades = RunClades{};
    }
}

// The state file of the world, as genota-lab writes it when a run ends
// here; its bytes are then at gnMadeBytes. Returns the length.
int gnSaveState(RunTable* table, int id)
{
    const RunRecord* run = runOf(table, id);
    return run == nullptr ? 0 : made(*table, runStateBytes(*run));
}

// The whole CSV of the run, header and line ends included, as gnSaveState's
// rows; its bytes are then at gnMadeBytes. Returns the length.
int gnCsv(RunTable* table, int id)
{
    const RunRecord* run = runOf(table, id);
    return run == nullptr ? 0 : made(*table, runCsvBytes(*run));
}

const char* gnMadeBytes(RunTable* table)
{
    return table->made.data();
}

const char* gnCsvHeader()
{
    return CSV_HEADER;
}

// The key of a slot, "" for none.
const char* gnSettingKey(int slot)
{
    return isSlot(slot) ? settingKeys[slot] : "";
}

// The slot of a settings key, -1 for none.
int gnSlotOfKey(const char* key)
{
    return settingSlotOfKey(key);
}

int gnSettingDefault(int slot)
{
    return isSlot(slot) ? SETTING_DEFAULTS[slot] : 0;
}

int gnIsSeedOnlyKey(int slot)
{
    return isSlot(slot) && isSeedOnlyKey(slot) ? 1 : 0;
}

const char* gnError(RunTable* table)
{
    return table->error.c_str();
}

// The warning lines of the last settings read, each with its line end.
const char* gnWarnings(RunTable* table)
{
    return table->warnings.c_str();
}

// Up to `turns` turns, fewer when every bug has died; returns how many ran.
int gnStep(RunTable* table, int id, int turns)
{
    RunTable::Slot* slot = slotOf(table, id);
    if (slot == nullptr || !inRange(ARGUMENT_TURNS, turns))
        return 0;
    const auto ran = static_cast<int>(stepRunWithClades(*slot->run, slot->clades, turns));
    if (slot->boundsRows && slot->run->lineage != nullptr)
        boundLineageRows(*slot->run->lineage, slot->run->every);
    return ran;
}

int gnGeneration(RunTable* table, int id)
{
    const RunRecord* run = runOf(table, id);
    return run == nullptr ? 0 : run->world->generation;
}

int gnPopulation(RunTable* table, int id)
{
    const RunRecord* run = runOf(table, id);
    return run == nullptr ? 0 : run->world->population;
}

// The rows the world has made, and one of them, as gnCsvRow gives a row;
// "" for an index past them.
int gnRowCount(RunTable* table, int id)
{
    const RunRecord* run = runOf(table, id);
    return run == nullptr ? 0 : static_cast<int>(run->record.rows.size());
}

const char* gnRow(RunTable* table, int id, int index)
{
    const RunRecord* run = runOf(table, id);
    if (run == nullptr || index < 0 || index >= static_cast<int>(run->record.rows.size()))
        return "";
    return rowText(*table, run->record.rows[static_cast<std::size_t>(index)]);
}

// The CSV row of the world as it stands, without its line end.
const char* gnCsvRow(RunTable* table, int id)
{
    const RunRecord* run = runOf(table, id);
    return run == nullptr ? "" : rowText(*table, measureWorld(*run->world));
}

const std::uint8_t* gnPage(RunTable* table, int id)
{
    const RunRecord* run = runOf(table, id);
    return run == nullptr ? nullptr : &run->world->surface.pixels[0][0][0];
}

// Page 0 as the lab's PNG of it; its bytes are then at gnMadeBytes. Returns
// the length, -1 when deflate failed.
int gnPagePng(RunTable* table, int id)
{
    const RunRecord* run = runOf(table, id);
    if (run == nullptr)
        return -1;
    int length = made(*table, encodePagePng(run->world->surface.pixels[0]));
    return length == 0 ? -1 : length;
}

// A branch's change of one working value, taken as a run's start takes its
// settings; 1, with the lab's reason, for a key read only at seeding, and
// with a message for a slot or value out of range.
int gnSet(RunTable* table, int id, int slot, int value)
{
    RunRecord* run = runOf(table, id);
    if (run == nullptr) {
        table->error = "this world has been freed";
        return 1;
    }
    if (!isSlot(slot)) {
        table->error = "not a setting: slot " + std::to_string(slot);
        return 1;
    }
    if (!inRange(ARGUMENT_SETTING_VALUE, value)) {
        refuseArgument(*table, settingKeys[slot], ARGUMENT_SETTING_VALUE, value);
        return 1;
    }
    const SettingChange change{slot, static_cast<std::int16_t>(value)};
    if (!branchRun(*run, std::span(&change, 1))) {
        table->error = run->error;
        return 1;
    }
    return 0;
}

// What the status line of the field shows as the world runs: 1 when it
// writes the generation after every turn (the t key), when every birth and
// death refreshes its gene averages (the g key), and when the bugs are
// coloured by age rather than energy (the c key); 0 otherwise.
int gnShowsGeneration(RunTable* table, int id)
{
    const RunRecord* run = runOf(table, id);
    return run != nullptr && run->world->generationDisplay == 1 ? 1 : 0;
}

int gnRefreshesAverages(RunTable* table, int id)
{
    const RunRecord* run = runOf(table, id);
    return run != nullptr && run->world->autoAverages == 1 ? 1 : 0;
}

int gnColoursByAge(RunTable* table, int id)
{
    const RunRecord* run = runOf(table, id);
    return run != nullptr && run->world->colourMode != 0 ? 1 : 0;
}

// A value of the settings table the run was started from, as a state of it
// records them and a resume of that state takes them; 0 for a slot out of range.
int gnRunSetting(RunTable* table, int id, int slot)
{
    const RunRecord* run = runOf(table, id);
    return run != nullptr && isSlot(slot) ? run->record.settings[slot] : 0;
}

// The dialogue's question for a key, as genota9 prints it before its range
// and default; "" for no key.
const char* gnPromptText(int slot)
{
    return isSlot(slot) ? PROMPTS[slot].text : "";
}

// The 16 colours as 8-bit red, green and blue, as the lab's pictures have them.
void gnPalette(std::uint8_t* out)
{
    std::uint8_t levels[COLOUR_COUNT][3];
    pngPalette(levels);
    for (int colour = 0; colour < COLOUR_COUNT; ++colour)
        for (int channel = 0; channel < 3; ++channel)
            out[colour * 3 + channel] = levels[colour][channel];
}

// The run keys that change what a run shows: g, c and t.
void gnKey(RunTable* table, int id, int code)
{
    RunRecord* run = runOf(table, id);
    if (run != nullptr)
        applyRunKey(*run->world, code);
}

// The 21 values of a settings file read over the defaults, into `values`;
// 0, or 1 when refused.
int gnReadSettings(RunTable* table, const char* name, const char* bytes, int length, std::int16_t* values)
{
    if (!takesLength(*table, length))
        return 1;
    std::int16_t settings[SETTING_SLOTS];
    std::string error = readSettingsInto(*table, name, bytesOf(bytes, length), settings);
    if (!error.empty()) {
        table->error = error;
        return 1;
    }
    for (int slot = 0; slot < settingCount; ++slot)
        values[slot] = settings[slot];
    return 0;
}

// The settings file of 21 values, as write-settings writes it; its bytes are
// then at gnMadeBytes. Returns the length.
int gnWriteSettings(RunTable* table, const std::int16_t* values)
{
    std::int16_t settings[SETTING_SLOTS];
    resetSettingsTable(settings);
    for (int slot = 0; slot < settingCount; ++slot)
        settings[slot] = values[slot];
    return made(*table, settingsFileBytes(settings));
}

// The dialogue's accepted range of a key, given the values answered before
// it (maxenergy bounds several), as out[0]..out[1]; 0, or 1 for a slot out
// of range.
int gnPromptBounds(int slot, const std::int16_t* values, std::int16_t* out)
{
    if (!isSlot(slot))
        return 1;
    PromptBounds bounds = promptBounds(slot, values[SLOT_MAXENERGY]);
    out[0] = bounds.lowest;
    out[1] = bounds.highest;
    return 0;
}

// 1 when the dialogue asks a key, given the answers to the keys before it.
int gnPromptAsked(int slot, const std::int16_t* values)
{
    if (!isSlot(slot))
        return 0;
    return isPromptAsked(slot, values) ? 1 : 0;
}

} // extern "C"

// Who descends from whom, for the page's inspector, Muller plot, gene chart
// and lineage files. An organism's id passes as a double, whole and exact to
// 2^53, since JavaScript holds no 64-bit integer as a number.
namespace {

enum LineageFile : int {
    LINEAGE_FILE_PHYLOGENY, // <run>-phylogeny.csv
    LINEAGE_FILE_LINEAGE,   // <run>-lineage.csv
    LINEAGE_FILE_GENES,     // <run>-genes.csv
};

// So many picked rows a live Muller plot draws at most: its canvas is a few
// hundred pixels wide, and the whole plot goes to the page several times a second.
constexpr int MOST_MULLER_COLUMNS = 300;

const LineageTracker* trackerOf(const RunRecord* run)
{
    return run == nullptr || run->lineage == nullptr ? nullptr : &run->lineage->tracker;
}

std::int64_t organismId(double id)
{
    return id >= 1 && id <= 9007199254740992.0 ? static_cast<std::int64_t>(id) : 0;
}

void appendNumbers(std::string& json, const std::int16_t* values, int count)
{
    json += '[';
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            json += ',';
        json += std::to_string(values[k]);
    }
    json += ']';
}

// A fraction of the plot's height, to the thousandth of a per cent.
void appendShare(std::string& json, double share)
{
    json += std::to_string(static_cast<long long>(share * 100000 + 0.5));
}

void appendOrganism(std::string& json, const Organism& organism)
{
    json += "{\"id\":" + std::to_string(organism.id) + ",\"origin\":" + std::to_string(organism.origin)
        + ",\"destruction\":" + (organism.destruction < 0 ? "null" : std::to_string(organism.destruction))
        + ",\"depth\":" + std::to_string(organism.depth) + ",\"size\":" + std::to_string(organism.size)
        + ",\"genes\":";
    appendNumbers(json, organism.genes, GENE_COUNT);
    json += '}';
}

} // namespace

extern "C" {

// Tracks the world's lineage from now on, keeping the living and their
// ancestors, as genota-lab run --lineage extant does: its live bugs become
// founders at this generation. 0, or 1 for a freed world.
int gnTrackLineage(RunTable* table, int id)
{
    RunTable::Slot* slot = slotOf(table, id);
    if (slot == nullptr)
        return 1;
    startRunLineage(*slot->run, false);
    startRunClades(slot->clades, *slot->run);
    return 0;
}

// Tracks no lineage from now on, the tree, its rows and its clades dropped,
// as a run without --lineage goes on; the world runs as it did. 0, or 1 for
// a freed world.
int gnStopLineage(RunTable* table, int id)
{
    RunTable::Slot* slot = slotOf(table, id);
    if (slot == nullptr)
        return 1;
    stopRunLineage(*slot->run);
    slot->clades = RunClades{};
    return 0;
}

// From now on the lineage rows and gene counts are bounded as the world
// steps (bounded_lineage_rows.h), for a run that may go on for hours. 0, or 1
// for a freed world.
int gnBoundLineageRows(RunTable* table, int id)
{
    RunTable::Slot* slot = slotOf(table, id);
    if (slot == nullptr)
        return 1;
    slot->boundsRows = true;
    if (slot->run->lineage != nullptr)
        boundLineageRows(*slot->run->lineage, slot->run->every);
    return 0;
}

// 1 while the world tracks its lineage.
int gnTracksLineage(RunTable* table, int id)
{
    return trackerOf(runOf(table, id)) != nullptr ? 1 : 0;
}

// The state file of the world as a run without --lineage writes it, the tree
// left out; its bytes are then at gnMadeBytes. Returns the length.
int gnSaveStateWithoutLineage(RunTable* table, int id)
{
    RunRecord* run = runOf(table, id);
    if (run == nullptr)
        return 0;
    std::unique_ptr<RunLineage> lineage = std::move(run->lineage);
    const int length = made(*table, runStateBytes(*run));
    run->lineage = std::move(lineage);
    return length;
}

// One of the lineage files, as genota-lab writes it when the run ends now;
// its bytes are then at gnMadeBytes. Returns the length, 0 for a world that
// tracks no lineage.
int gnLineageFile(RunTable* table, int id, int which)
{
    const RunRecord* run = runOf(table, id);
    if (run == nullptr)
        return 0;
    switch (which) {
    case LINEAGE_FILE_PHYLOGENY:
        return made(*table, runPhylogenyCsvBytes(*run));
    case LINEAGE_FILE_LINEAGE:
        return made(*table, runLineageCsvBytes(*run));
    case LINEAGE_FILE_GENES:
        return made(*table, runGeneCountsCsvBytes(*run));
    default:
        return 0;
    }
}

// The lines of the gene file kept so far from the `from`-th on, as its
// "generation,trait,value,count" text; their bytes are then at gnMadeBytes.
// Returns the length.
int gnGeneRows(RunTable* table, int id, int from)
{
    const RunRecord* run = runOf(table, id);
    if (run == nullptr || run->lineage == nullptr || from < 0)
        return 0;
    const std::vector<GeneCount>& counts = run->lineage->counts;
    std::string text;
    for (auto at = static_cast<std::size_t>(from); at < counts.size(); ++at)
        appendGeneCountText(text, counts[at]);
    return made(*table, std::move(text));
}

// The lines of the gene file kept so far of generations after `generation`,
// as gnGeneRows gives them, for a reader of rows that bounding may take out
// from under its count of lines. Returns the length.
int gnGeneRowsAfter(RunTable* table, int id, int generation)
{
    const RunRecord* run = runOf(table, id);
    if (run == nullptr || run->lineage == nullptr)
        return 0;
    const std::vector<GeneCount>& counts = run->lineage->counts;
    auto from = std::upper_bound(counts.begin(), counts.end(), generation,
                                 [](std::int32_t after, const GeneCount& count) { return after < count.generation; });
    std::string text;
    for (; from != counts.end(); ++from)
        appendGeneCountText(text, *from);
    return made(*table, std::move(text));
}

// The organism of the living bug a click at a point of page 0 means; 0 for none.
double gnPick(RunTable* table, int id, int pageX, int pageY)
{
    const RunRecord* run = runOf(table, id);
    const LineageTracker* lineage = trackerOf(run);
    if (lineage == nullptr)
        return 0;
    const int slot = bugAtPoint(*run->world, pageX, pageY);
    return slot == 0 ? 0 : static_cast<double>(lineage->traits[static_cast<std::size_t>(lineage->slotNode[slot])].id);
}

// The living bug after (direction 1) or before (-1) an organism in id order,
// going round; 0 when none lives.
double gnNextBug(RunTable* table, int id, double organism, int direction)
{
    const RunRecord* run = runOf(table, id);
    const LineageTracker* lineage = trackerOf(run);
    return lineage == nullptr ? 0 : static_cast<double>(nextLivingId(*lineage, *run->world, organismId(organism), direction));
}

// The innermost clade of the Muller plot that holds the organism; 0 for one not kept.
double gnDrawnClade(RunTable* table, int id, double organism)
{
    RunTable::Slot* slot = slotOf(table, id);
    const LineageTracker* lineage = trackerOf(slot == nullptr ? nullptr : slot->run.get());
    if (lineage == nullptr)
        return 0;
    return static_cast<double>(drawnCladeOf(slot->clades.shares, *lineage, nodeOfId(*lineage, organismId(organism))));
}

// What the inspector shows of a kept organism, as JSON: its id, genes, size,
// origin and destruction, the share of its turns that go each way, and, while
// it lives, its slot, energy and age; with `withLine`, its line from itself up
// to its founder. Its bytes are then at gnMadeBytes; 0 for one not kept.
int gnInspect(RunTable* table, int id, double organism, int withLine)
{
    const RunRecord* run = runOf(table, id);
    const LineageTracker* lineage = trackerOf(run);
    if (lineage == nullptr)
        return 0;
    const std::int32_t node = nodeOfId(*lineage, organismId(organism));
    if (node < 0)
        return 0;
    const Organism kept = organismAt(*lineage, node);
    std::string json = "{\"organism\":";
    appendOrganism(json, kept);
    double shares[GENE_COUNT];
    turnShares(kept.genes, shares);
    json += ",\"turns\":[";
    for (int k = 0; k < GENE_COUNT; ++k) {
        if (k > 0)
            json += ',';
        appendShare(json, shares[k]);
    }
    json += ']';
    const World& world = *run->world;
    const int slot = kept.destruction < 0 ? slotOfId(*lineage, world, kept.id) : 0;
    json += ",\"slot\":" + std::to_string(slot);
    if (slot > 0)
        json += ",\"energy\":" + std::to_string(world.bugs.energy[slot]) + ",\"age\":"
            + std::to_string(world.bugs.age[slot]);
    json += ",\"generation\":" + std::to_string(world.generation);
    if (withLine != 0) {
        json += ",\"line\":[";
        bool first = true;
        for (std::int32_t up : lineOfDescent(*lineage, node)) {
            if (!first)
                json += ',';
            first = false;
            appendOrganism(json, organismAt(*lineage, up));
        }
        json += ']';
    }
    json += '}';
    return made(*table, std::move(json));
}

// The squares of the living bugs of an organism's clade on page 0, as 16-bit
// left, top and side, three to a bug; their bytes are then at gnMadeBytes.
// Returns the number of bugs.
int gnClade(RunTable* table, int id, double organism)
{
    const RunRecord* run = runOf(table, id);
    const LineageTracker* lineage = trackerOf(run);
    if (lineage == nullptr)
        return 0;
    const World& world = *run->world;
    const std::vector<int> slots = cladeSlots(*lineage, world, nodeOfId(*lineage, organismId(organism)));
    std::vector<std::int16_t> squares;
    squares.reserve(slots.size() * 3);
    for (int slot : slots) {
        squares.push_back(static_cast<std::int16_t>(world.surface.originX + world.bugs.x[slot]));
        squares.push_back(static_cast<std::int16_t>(world.surface.originY + world.bugs.y[slot]));
        squares.push_back(static_cast<std::int16_t>(world.bugs.size[slot] + 1));
    }
    std::string bytes(squares.size() * sizeof(std::int16_t), '\0');
    if (!squares.empty())
        std::memcpy(bytes.data(), squares.data(), bytes.size());
    made(*table, std::move(bytes));
    return static_cast<int>(slots.size());
}

// The Muller plot of the rows so far, as the lab lays out and colours its
// bands, at most `columns` rows of them, as JSON: the rows' generations and
// populations, and each band's id, parent band, founder lines pooled, origin,
// colour and edges at each row in hundred-thousandths of the height. Its
// bytes are then at gnMadeBytes; 0 for a world that tracks no lineage.
int gnMuller(RunTable* table, int id, int columns)
{
    RunTable::Slot* slot = slotOf(table, id);
    if (slot == nullptr || trackerOf(slot->run.get()) == nullptr || slot->clades.shares.generations.empty())
        return 0;
    const CladeShares& shares = slot->clades.shares;
    const auto most = static_cast<std::size_t>(columns < 2 ? 2 : columns > MOST_MULLER_COLUMNS ? MOST_MULLER_COLUMNS : columns);
    const std::vector<std::size_t> rows = pickedRows(shares.generations.size(), most);
    const std::vector<MullerBand> bands = mullerBands(shares, rows, 1.0);
    const BandColours colours = mullerBandColours(bands, 1.0);
    std::string json = "{\"generations\":[";
    for (std::size_t k = 0; k < rows.size(); ++k)
        json += (k > 0 ? "," : "") + std::to_string(shares.generations[rows[k]]);
    json += "],\"populations\":[";
    for (std::size_t k = 0; k < rows.size(); ++k)
        json += (k > 0 ? "," : "") + std::to_string(shares.populations[rows[k]]);
    json += "],\"bands\":[";
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const MullerBand& band = bands[b];
        json += (b > 0 ? ",{\"id\":" : "{\"id\":") + std::to_string(band.id) + ",\"parent\":" + std::to_string(band.parent)
            + ",\"pooled\":" + std::to_string(band.pooled) + ",\"origin\":" + std::to_string(band.origin)
            + ",\"fill\":\"" + colours.fill[b] + "\",\"top\":[";
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (k > 0)
                json += ',';
            appendShare(json, band.top[k]);
        }
        json += "],\"bottom\":[";
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (k > 0)
                json += ',';
            appendShare(json, band.bottom[k]);
        }
        json += "]}";
    }
    json += "]}";
    return made(*table, std::move(json));
}

} // extern "C"
