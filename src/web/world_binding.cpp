// The exports that web/genota.js wraps. A world here is a World with what
// its state file carries besides (its run's name, settings, changes and CSV
// rows), so that a page's world saves the state the lab would save, and goes
// on from one the lab saved. Any number live in one module instance.
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "config/prompts.h"
#include "config/settings.h"
#include "config/settings_file.h"
#include "config/settings_warnings.h"
#include "state/csv_row.h"
#include "state/page_png.h"
#include "state/png_palette.h"
#include "platform/printable_text.h"
#include "platform/text_file.h"
#include "state/world_state.h"
#include "world/measure.h"
#include "world/run.h"
#include "world/world.h"

struct WebWorld {
    World world;
    WorldState state; // its rows are the CSV rows so far
    std::int32_t every; // a row at every multiple of this generation
};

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
    case ARGUMENT_SEED: {
        // the dialogue's own range for the seed
        PromptBounds bounds = promptBounds(SLOT_SEED, SETTING_DEFAULTS[SLOT_MAXENERGY]);
        return {bounds.lowest, bounds.highest};
    }
    case ARGUMENT_SETTING_VALUE:
        return {std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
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

// What the last call that can fail said, the warning lines of the last
// settings it read, and the bytes the last call made.
std::string lastError;
std::string lastWarnings;
std::string madeBytes;
char rowText[CSV_ROW_BYTES];

// Reads a settings file over the defaults; false, with the lab's message for
// the file, at a key the table does not know. The lab's warnings for the file
// are kept, one a line.
bool readSettingsBytes(std::string_view name, const char* bytes, int length, std::int16_t table[])
{
    resetSettingsTable(table);
    SettingsReadResult read =
        readSettingsFile(openTextBytes(std::string_view(bytes, static_cast<std::size_t>(length))), table);
    lastWarnings.clear();
    for (const std::string& line : settingsWarnings(read, name))
        lastWarnings += line + '\n';
    if (read.allKnown)
        return true;
    lastError = shown(name) + ": unknown key \"" + shown(read.unknownKey) + "\"";
    return false;
}

// The run's name a lab run of the file gets: the file name without folder
// and extension.
std::string runName(std::string_view name)
{
    std::size_t slash = name.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    std::size_t dot = base.find_last_of('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? base : base.substr(0, dot));
}

// The rows of the CSV as the lab's would stand if its run ended here: every
// row so far, and the world's own when the last is not of this generation.
void closeRows(const WebWorld& web, std::vector<RunRow>& rows)
{
    rows = web.state.rows;
    if (rows.empty() || rows.back().generation != web.world.generation)
        rows.push_back(measureWorld(web.world));
}

// The message of a number refused by the core, as genota.js words its own.
bool refuseArgument(const char* name, int kind, int value)
{
    ArgumentRange range = argumentRange(kind);
    lastError = std::string(name) + ": a whole number from " + std::to_string(range.lowest) + " to "
        + std::to_string(range.highest) + ", not " + std::to_string(value);
    return false;
}

bool takesLength(int length)
{
    if (length >= 0)
        return true;
    lastError = "the file's length is less than 0";
    return false;
}

// The arguments every new world shares; false, with the message, for one
// out of its range.
bool takesNewWorld(int length, int every)
{
    return takesLength(length) && (inRange(ARGUMENT_EVERY, every) || refuseArgument("every", ARGUMENT_EVERY, every));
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

// A world from settings-file bytes, seeded as the lab seeds a run; nullptr
// when the file is refused (gnError says why).
WebWorld* gnCreate(const char* name, const char* bytes, int length, int replaceSeed, int seed, int every)
{
    if (!takesNewWorld(length, every))
        return nullptr;
    if (replaceSeed != 0 && !inRange(ARGUMENT_SEED, seed)) {
        refuseArgument("seed", ARGUMENT_SEED, seed);
        return nullptr;
    }
    auto* web = new WebWorld{};
    if (!readSettingsBytes(name, bytes, length, web->state.settings)) {
        delete web;
        return nullptr;
    }
    if (replaceSeed != 0)
        web->state.settings[SLOT_SEED] = static_cast<std::int16_t>(seed);
    startWorld(web->world, web->state.settings);
    web->state.run = runName(name);
    web->state.file = name;
    web->state.rows.push_back(measureWorld(web->world));
    web->every = every;
    return web;
}

// A world from the bytes of a state file, as genota-lab resume reads one;
// nullptr, with the lab's message, when they are not a world.
WebWorld* gnLoadState(const char* name, const char* bytes, int length, int every)
{
    if (!takesNewWorld(length, every))
        return nullptr;
    auto* web = new WebWorld{};
    std::string error =
        decodeState(std::string_view(bytes, static_cast<std::size_t>(length)), web->world, web->state);
    if (error.empty())
        error = stateTextProblem(web->state);
    if (!error.empty()) {
        lastError = shown(name) + ": " + error;
        delete web;
        return nullptr;
    }
    if (web->state.rows.empty() || web->state.rows.back().generation != web->world.generation)
        web->state.rows.push_back(measureWorld(web->world));
    web->every = every;
    return web;
}

WebWorld* gnCopy(const WebWorld* web)
{
    return new WebWorld(*web);
}

void gnFree(WebWorld* web)
{
    delete web;
}

// The state file of the world, as genota-lab writes it when a run ends
// here; its bytes are then at gnMadeBytes. Returns the length.
int gnSaveState(const WebWorld* web)
{
    WorldState state = web->state;
    closeRows(*web, state.rows);
    madeBytes = encodeState(web->world, state);
    return static_cast<int>(madeBytes.size());
}

// The whole CSV of the run, header and line ends included, as gnSaveState's
// rows; its bytes are then at gnMadeBytes. Returns the length.
int gnCsv(const WebWorld* web)
{
    std::vector<RunRow> rows;
    closeRows(*web, rows);
    madeBytes = std::string(CSV_HEADER) + "\n";
    for (const RunRow& row : rows)
        madeBytes.append(rowText, formatCsvRow(row, rowText));
    return static_cast<int>(madeBytes.size());
}

const char* gnMadeBytes()
{
    return madeBytes.data();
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
    for (int slot = 0; slot < settingCount; ++slot)
        if (std::string_view(key) == settingKeys[slot])
            return slot;
    return -1;
}

int gnSettingDefault(int slot)
{
    return isSlot(slot) ? SETTING_DEFAULTS[slot] : 0;
}

int gnIsSeedOnlyKey(int slot)
{
    return isSlot(slot) && isSeedOnlyKey(slot) ? 1 : 0;
}

const char* gnError()
{
    return lastError.c_str();
}

// The warning lines of the last settings read, each with its line end.
const char* gnWarnings()
{
    return lastWarnings.c_str();
}

// Up to `turns` turns, fewer when every bug has died; returns how many ran.
int gnStep(WebWorld* web, int turns)
{
    World& world = web->world;
    int done = 0;
    while (done < turns && world.population > 0) {
        runTurn(world);
        if (world.generation % web->every == 0)
            web->state.rows.push_back(measureWorld(world));
        ++done;
    }
    return done;
}

int gnGeneration(const WebWorld* web)
{
    return web->world.generation;
}

int gnPopulation(const WebWorld* web)
{
    return web->world.population;
}

// The rows the world has made, and one of them, as gnCsvRow gives a row;
// "" for an index past them.
int gnRowCount(const WebWorld* web)
{
    return static_cast<int>(web->state.rows.size());
}

const char* gnRow(const WebWorld* web, int index)
{
    if (index < 0 || index >= gnRowCount(web))
        return "";
    std::size_t length = formatCsvRow(web->state.rows[static_cast<std::size_t>(index)], rowText);
    if (length > 0 && rowText[length - 1] == '\n')
        --length;
    rowText[length] = '\0';
    return rowText;
}

// The CSV row of the world as it stands, without its line end.
const char* gnCsvRow(const WebWorld* web)
{
    std::size_t length = formatCsvRow(measureWorld(web->world), rowText);
    if (length > 0 && rowText[length - 1] == '\n')
        --length;
    rowText[length] = '\0';
    return rowText;
}

const std::uint8_t* gnPage(const WebWorld* web)
{
    return &web->world.surface.pixels[0][0][0];
}

// Page 0 as the lab's PNG of it; its bytes are then at gnMadeBytes. Returns
// the length, -1 when deflate failed.
int gnPagePng(const WebWorld* web)
{
    madeBytes = encodePagePng(web->world.surface.pixels[0]);
    return madeBytes.empty() ? -1 : static_cast<int>(madeBytes.size());
}

// A branch's change of one working value, taken as a run's start takes its
// settings; 1, with the lab's reason, for a key read only at seeding, and
// with a message for a slot or value out of range.
int gnSet(WebWorld* web, int slot, int value)
{
    if (!isSlot(slot)) {
        lastError = "not a setting: slot " + std::to_string(slot);
        return 1;
    }
    if (!inRange(ARGUMENT_SETTING_VALUE, value)) {
        refuseArgument(settingKeys[slot], ARGUMENT_SETTING_VALUE, value);
        return 1;
    }
    if (isSeedOnlyKey(slot)) {
        lastError = std::string(settingKeys[slot]) + ": the key is read only when a world is seeded";
        return 1;
    }
    WorldState& state = web->state;
    state.settings[slot] = static_cast<std::int16_t>(value);
    state.changes += (state.changes.empty() ? "" : " ") + std::string(settingKeys[slot]) + "=" + std::to_string(value);
    takeBranchSettings(web->world, state.settings);
    return 0;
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
void gnKey(WebWorld* web, int code)
{
    applyRunKey(web->world, code);
}

// The 21 values of a settings file read over the defaults, into `values`;
// 0, or 1 when refused.
int gnReadSettings(const char* name, const char* bytes, int length, std::int16_t* values)
{
    std::int16_t table[SETTING_SLOTS];
    if (!takesLength(length) || !readSettingsBytes(name, bytes, length, table))
        return 1;
    for (int slot = 0; slot < settingCount; ++slot)
        values[slot] = table[slot];
    return 0;
}

// The settings file of 21 values, as write-settings writes it; its bytes are
// then at gnMadeBytes. Returns the length, -1 when the write failed.
int gnWriteSettings(const std::int16_t* values)
{
    std::int16_t table[SETTING_SLOTS];
    resetSettingsTable(table);
    for (int slot = 0; slot < settingCount; ++slot)
        table[slot] = values[slot];
    const char* path = "/settings.gnt";
    TextFile* file = createTextFile(path);
    if (file == nullptr || !writeSettingsFile(file, table))
        return -1;
    madeBytes.clear();
    std::FILE* written = std::fopen(path, "rb");
    if (written == nullptr)
        return -1;
    char chunk[512];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, written)) > 0)
        madeBytes.append(chunk, got);
    std::fclose(written);
    std::remove(path);
    return static_cast<int>(madeBytes.size());
}

// The dialogue's accepted range of a key, given the maxenergy answered before
// it, as out[0]..out[1]; 0, or 1 for a slot or maxenergy out of range.
int gnPromptBounds(int slot, int maxenergy, std::int16_t* out)
{
    if (!isSlot(slot) || !inRange(ARGUMENT_SETTING_VALUE, maxenergy))
        return 1;
    PromptBounds bounds = promptBounds(slot, static_cast<std::int16_t>(maxenergy));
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
