// The exports that web/genota.js wraps. One module instance holds one world,
// so these keep the instance's world and its few buffers at file scope: the
// instance is the world's container, as a worker is in the lab.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "config/dialogue.h"
#include "config/settings.h"
#include "config/settings_file.h"
#include "lab/csv_row.h"
#include "lab/png_page.h"
#include "lab/shown_text.h"
#include "platform/text_file.h"
#include "world/measure.h"
#include "world/run.h"
#include "world/world.h"

namespace {

World world;
// the table the world was started from, with a branch's changes
std::int16_t worldSettings[SETTING_SLOTS];
std::string lastError;
char rowText[CSV_ROW_BYTES];
std::string settingsBytes;

// Reads a settings file over the defaults; false, with the lab's message for
// the file, at a key the table does not know.
bool readSettingsBytes(std::string_view name, const char* bytes, int length, std::int16_t table[])
{
    resetSettingsTable(table);
    SettingsReadResult read =
        readSettingsFile(openTextBytes(std::string_view(bytes, static_cast<std::size_t>(length))), table);
    if (read.allKnown)
        return true;
    lastError = shown(name) + ": unknown key \"" + shown(read.unknownKey) + "\"";
    return false;
}

} // namespace

extern "C" {

// A world from settings-file bytes, seeded as the lab seeds a run; 0 when it
// runs, 1 when the file is refused (gnError says why).
int gnCreate(const char* name, const char* bytes, int length, int replaceSeed, int seed)
{
    if (!readSettingsBytes(name, bytes, length, worldSettings))
        return 1;
    if (replaceSeed != 0)
        worldSettings[SLOT_SEED] = static_cast<std::int16_t>(seed);
    startWorld(world, worldSettings);
    return 0;
}

const char* gnCsvHeader()
{
    return CSV_HEADER;
}

const char* gnSettingKey(int slot)
{
    return settingKeys[slot];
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
    return SETTING_DEFAULTS[slot];
}

const char* gnError()
{
    return lastError.c_str();
}

// Up to `turns` turns, fewer when every bug has died; returns how many ran.
int gnStep(int turns)
{
    int done = 0;
    while (done < turns && world.population > 0) {
        runTurn(world);
        ++done;
    }
    return done;
}

int gnGeneration()
{
    return world.generation;
}

int gnPopulation()
{
    return world.population;
}

// The CSV row of the world as it stands, without its line end.
const char* gnCsvRow()
{
    std::size_t length = formatCsvRow(measureWorld(world), rowText);
    if (length > 0 && rowText[length - 1] == '\n')
        --length;
    rowText[length] = '\0';
    return rowText;
}

const std::uint8_t* gnPage()
{
    return &world.surface.pixels[0][0][0];
}

// A branch's change of one working value, the derived values recomputed as
// a run's start computes them; 1, with gnError saying why, for a key that is
// read only when a world is seeded.
int gnSet(int slot, int value)
{
    if (isSeedOnlyKey(slot)) {
        lastError = std::string(settingKeys[slot]) + " is read only when a world is seeded";
        return 1;
    }
    worldSettings[slot] = static_cast<std::int16_t>(value);
    takeBranchSettings(world, worldSettings);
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
void gnKey(int code)
{
    applyRunKey(world, code);
}

// The 21 values of a settings file read over the defaults, into `values`;
// 0, or 1 when refused. The instance's world is left as it is.
int gnReadSettings(const char* name, const char* bytes, int length, std::int16_t* values)
{
    std::int16_t table[SETTING_SLOTS];
    if (!readSettingsBytes(name, bytes, length, table))
        return 1;
    for (int slot = 0; slot < settingCount; ++slot)
        values[slot] = table[slot];
    return 0;
}

// The settings file of 21 values, as write-settings writes it; its bytes are
// then at gnSettingsBytes. Returns the length, -1 when the write failed.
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
    settingsBytes.clear();
    std::FILE* written = std::fopen(path, "rb");
    if (written == nullptr)
        return -1;
    char chunk[512];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, written)) > 0)
        settingsBytes.append(chunk, got);
    std::fclose(written);
    std::remove(path);
    return static_cast<int>(settingsBytes.size());
}

const char* gnSettingsBytes()
{
    return settingsBytes.data();
}

// The dialogue's accepted range of a key, given the maxenergy answered before
// it, as out[0]..out[1].
void gnPromptBounds(int slot, int maxenergy, std::int16_t* out)
{
    PromptBounds bounds = promptBounds(slot, static_cast<std::int16_t>(maxenergy));
    out[0] = bounds.lowest;
    out[1] = bounds.highest;
}

// 1 when the dialogue asks a key, given the answers to the keys before it.
int gnPromptAsked(int slot, const std::int16_t* values)
{
    return isPromptAsked(slot, values) ? 1 : 0;
}

} // extern "C"
