// The exports that web/genota.js wraps: a mapping of the core's runs onto
// numbers JavaScript can hold, with no rule of its own. A world here is a
// RunRecord, so that a page's world saves the state the lab would save and
// goes on from one the lab saved. The runs, the last refusal and the bytes a
// call made belong to a table that genota.js opens once; a run is known by an
// id with a generation, so that an id kept past its world's free() is caught
// instead of reaching another world.
#include <cstdint>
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
#include "state/csv_row.h"
#include "state/page_png.h"
#include "state/png_palette.h"
#include "state/run_record.h"
#include "world/measure.h"
#include "world/run.h"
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

RunRecord* runOf(RunTable* table, int id)
{
    if (table == nullptr || id <= 0)
        return nullptr;
    const auto index = static_cast<std::size_t>(id & (MOST_SLOTS - 1));
    if (index >= table->slots.size())
        return nullptr;
    RunTable::Slot& slot = table->slots[index];
    return slot.generation == (id >> INDEX_BITS) ? slot.run.get() : nullptr;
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
    return keep(*table, std::move(run));
}

int gnCopy(RunTable* table, int id)
{
    const RunRecord* original = runOf(table, id);
    if (original == nullptr)
        return 0;
    auto copy = std::make_unique<RunRecord>();
    copyRun(*copy, *original);
    return keep(*table, std::move(copy));
}

void gnFree(RunTable* table, int id)
{
    if (runOf(table, id) != nullptr)
        table->slots[static_cast<std::size_t>(id & (MOST_SLOTS - 1))].run.reset();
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
    RunRecord* run = runOf(table, id);
    if (run == nullptr || !inRange(ARGUMENT_TURNS, turns))
        return 0;
    return static_cast<int>(stepRun(*run, turns));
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
