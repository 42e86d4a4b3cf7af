/*
 * Turns a world, its run's rows and an optional lineage into one byte string and back: a text
 * header, a binary block that may be zlib-packed, and a checksum of everything before it. Encoding
 * builds the binary block first, because the header states its lengths. Decoding checks the
 * header, then takes the world, the rows and the lineage from one forward-only unpacker, so they
 * must be taken in the order they were written. The caller's world and state are assigned only
 * after every check has passed. Writing and reading functions come in pairs that must agree field
 * for field.
 */
#include "state/world_state.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "config/settings.h"
#include "config/settings_file.h"
#include "platform/printable_text.h"
#include "state/escaped_line.h"
#include "state/lineage_state.h"
#include "state/run_lineage.h"
#include "state/plain_name.h"
#include "state/state_bytes.h"
#include "state/whole_number.h"
#include "world/world.h"

namespace {

using Writer = StateWriter;
using Reader = StateReader;
using Unpacker = StateUnpacker;

// The trailing space belongs to the mark, and the version digits follow it directly. sizeof counts
// the closing NUL too, hence the sizeof MAGIC - 1 wherever the text is compared or skipped.
constexpr char MAGIC[] = "GENOTA-STATE ";
constexpr int PIXEL_BYTES = PAGE_COUNT * SCREEN_HEIGHT * SCREEN_WIDTH;
constexpr int TEXT_BYTES = PAGE_COUNT * TEXT_ROWS * TEXT_COLUMNS;
constexpr int WORKING_KEYS = settingCount - 1; // noofbugs' working value is the population
// The sum of what writeWorld puts out before the first bug, term by term in its order. readHeader
// derives the expected length from it and decodeState cuts the world's bytes by it, so a field
// added to writeWorld and readWorld must be added here as well.
constexpr std::size_t FIXED_BYTES = 4 + 4 + 2 + 3 * 2 + WORKING_KEYS * 2 + 2 + 4 + 8 * 4 + 1
                                    + COLOUR_COUNT * 3 + PIXEL_BYTES + TEXT_BYTES;
// One bug's record: 16-bit genes, five 16-bit columns and a 32-bit age.
constexpr std::size_t BUG_BYTES = GENE_COUNT * 2 + 5 * 2 + 4;
// One row's record: generation and population in 32 bits, a 64-bit sum for each gene, the 64-bit
// size sum and the 32-bit bacteria count.
constexpr std::size_t ROW_BYTES = 4 + 4 + GENE_COUNT * 8 + 8 + 4;
// rows unpacked at once: few calls into zlib, and little held before a check
constexpr std::int64_t ROWS_A_BATCH = 4096;
// far more rows than any run writes, yet a bound on what a header can ask for
constexpr std::int64_t MOST_ROWS = std::int64_t{1} << 22;
// the garden counts two 16-bit sizes can give (-32768 * -32768 / 1500 the
// largest); a negative count grows nothing
constexpr std::int32_t MOST_GARDEN_COUNT = 715827;

// --- the working values, in table order without noofbugs ---

std::int16_t* workingKeys(WorkingValues& working, int index)
{
    // A pointer's place here is the value's place in the file, so reordering the list changes the
    // format. An entry too many does not compile, but one too few leaves a null pointer at the end
    // that the loops over WORKING_KEYS would follow.
    std::int16_t* const fields[WORKING_KEYS] = {
        &working.range,       &working.ininumber,  &working.probact,       &working.garden,
        &working.gardenxsz,   &working.gardenysz,  &working.seed,          &working.maxenergy,
        &working.initialenergy, &working.breedenergy, &working.breedage,   &working.bactenergy,
        &working.changesize,  &working.maxsize,    &working.startsize,     &working.newenergytype,
        &working.newenergy,   &working.percentenergy, &working.redraw,     &working.sizerndtype,
    };
    return fields[index];
}

// No field carries a name or a length, so the order and width of these calls are the format, and
// readWorld has to repeat them exactly.
void writeWorld(Writer& out, const World& world)
{
    out.u32(world.randomState);
    out.i32(world.generation);
    out.i16(world.population);
    out.i16(world.colourMode);
    out.i16(world.autoAverages);
    out.i16(world.generationDisplay);
    // workingKeys hands out writable pointers and the world is const here, so the values are read
    // through a copy.
    WorkingValues working = world.working;
    for (int index = 0; index < WORKING_KEYS; ++index)
        out.i16(*workingKeys(working, index));
    out.i16(working.colourStep);
    out.i32(working.gardenCount);
    const DisplaySurface& surface = world.surface;
    for (int value : {surface.originX, surface.originY, surface.drawColour, surface.textColour, surface.textRow,
                      surface.textColumn, surface.drawPage, surface.visiblePage})
        out.i32(value);
    out.u8(surface.graphics ? 1 : 0);
    out.bytes(surface.palette, sizeof surface.palette);
    out.bytes(surface.pixels, sizeof surface.pixels);
    out.bytes(surface.text, sizeof surface.text);
    // slot 0 is no bug, but the seeding filled it and the store keeps it
    const BugStore& bugs = world.bugs;
    // The loop includes the population itself: a population of 3 writes four records, slots 0 to
    // 3. The length sums use population + 1 for the same reason.
    for (int slot = 0; slot <= world.population; ++slot) {
        for (int k = 0; k < GENE_COUNT; ++k)
            out.i16(bugs.genes[slot][k]);
        // The store keeps one array for each property, while the file keeps each bug's values
        // together. The order of this list must match the one in readWorld.
        for (const std::int16_t* column : {bugs.size, bugs.energy, bugs.x, bugs.y, bugs.heading})
            out.i16(column[slot]);
        out.i32(bugs.age[slot]);
    }
}

// The number of rows is not written here. It stands in the header's rows line, and without it a
// reader could not tell where the rows end and a lineage section begins.
void writeRows(Writer& out, const std::vector<RunRow>& rows)
{
    for (const RunRow& row : rows) {
        out.i32(row.generation);
        out.i32(row.population);
        for (std::int64_t sum : row.geneSums)
            out.i64(sum);
        out.i64(row.sizeSum);
        out.i32(row.bacteria);
    }
}

// A CRC-32 carried from piece to piece, which gives the same result as one pass over all the
// bytes.
std::uint32_t checksum(std::string_view bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes lengths in 32 bits
    std::size_t at = 0;
    while (at < bytes.size()) {
        // A piece is at most 1 GiB, so its length fits zlib's 32-bit type: 2.5 GiB goes in as 1, 1
        // and 0.5 GiB.
        std::size_t piece = std::min<std::size_t>(bytes.size() - at, 1u << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(piece));
        at += piece;
    }
    return static_cast<std::uint32_t>(crc);
}

// --- the header ---

// One header line, without its line end; false at the end of the bytes.
bool nextLine(std::string_view bytes, std::size_t& at, std::string_view& line)
{
    std::size_t end = bytes.find('\n', at);
    // A last line without its line end counts as no line, and the position and the line are then
    // left as they were.
    if (end == std::string_view::npos)
        return false;
    line = bytes.substr(at, end - at);
    at = end + 1;
    return true;
}

// A decimal number of the whole text, in the given range.
bool wholeNumber(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& value)
{
    // Nineteen characters hold any positive 64-bit value, but a negative one gets only eighteen
    // digits beside its sign. Text that is too long leaves value untouched, while other failures
    // may still overwrite it, so callers must go by the result.
    if (text.size() > 19)
        return false;
    WholeNumber read = readWholeNumber(text, true);
    value = read.value;
    return read.good && value >= low && value <= high;
}

// What the header's text claims, filled in by readHeader as far as it gets. decodeState later
// compares generation, population and seed with the binary state.
struct Header {
    int version = 0;
    std::string run;
    std::string file;
    std::int64_t generation = 0;
    std::int64_t population = 0;
    std::int64_t seed = 0;
    std::string changes;
    // Has no initial value: it is filled only once readHeader reaches the settings, so it must not
    // be read after an earlier error.
    std::int16_t settings[SETTING_SLOTS];
    std::int64_t rows = 0;
    bool lineage = false; // a state of the lineage's version, with its section
    LineageSizes lineageSizes;
    bool compressed = false;
    // The stored length is the number of bytes in the file, and the whole length is their number
    // after unpacking. For raw data the two must be equal.
    std::int64_t storedLength = 0;
    std::int64_t wholeLength = 0;
    std::size_t dataStart = 0;
};

// "key: value" with the key wanted; the value, or an error.
std::string keyedLine(std::string_view bytes, std::size_t& at, const char* key, std::string_view& value)
{
    std::string_view line;
    // The line is consumed even when its key turns out to be wrong, so an error here ends the
    // parsing; there is no trying another key at the same place.
    if (!nextLine(bytes, at, line))
        return std::string("the header ends before its \"") + key + ":\" line";
    std::string prefix = std::string(key) + ":";
    if (line.substr(0, prefix.size()) != prefix)
        return std::string("the header has no \"") + key + ":\" line where it belongs";
    value = line.substr(prefix.size());
    // Just one space is dropped, and it may be missing, because encodeState writes an empty value
    // as "changes:" with nothing after the colon. Further spaces belong to the value.
    if (!value.empty() && value[0] == ' ')
        value.remove_prefix(1);
    return "";
}

// As in the other header readers, an empty string means success. The number counts only then,
// since a value out of range is stored before it is refused.
std::string numberLine(std::string_view bytes, std::size_t& at, const char* key, std::int64_t low, std::int64_t high,
                       std::int64_t& number)
{
    std::string_view value;
    std::string error = keyedLine(bytes, at, key, value);
    if (!error.empty())
        return error;
    if (!wholeNumber(value, low, high, number))
        return std::string("the header's ") + key + " is not a number from " + std::to_string(low) + " to "
               + std::to_string(high);
    return "";
}

std::string textLine(std::string_view bytes, std::size_t& at, const char* key, std::string& text)
{
    std::string_view value;
    std::string error = keyedLine(bytes, at, key, value);
    if (!error.empty())
        return error;
    // Unescaping comes after the line has been split off, undoing the escapedLine that encodeState
    // applied to the value.
    if (!unescapedLine(value, text))
        return std::string("the header's ") + key + " has a broken escape";
    return "";
}

// Reads the lines in one fixed order and returns the first error. The lengths are compared with
// each other and with the actual byte count before any of the binary state is unpacked.
std::string readHeader(std::string_view bytes, Header& header)
{
    std::size_t at = 0;
    std::string_view line;
    if (bytes.substr(0, sizeof MAGIC - 1) != MAGIC || !nextLine(bytes, at, line))
        return "not a GENOTA state file";
    std::int64_t version = 0;
    // The version is judged ahead of the checksum, so a file of another format version is reported
    // as that and not as damaged.
    if (!wholeNumber(line.substr(sizeof MAGIC - 1), 0, 1 << 30, version))
        return "not a GENOTA state file";
    if (version != STATE_VERSION && version != LINEAGE_STATE_VERSION)
        return "a state of format version " + std::to_string(version) + "; this program reads versions "
               + std::to_string(STATE_VERSION) + " and " + std::to_string(LINEAGE_STATE_VERSION);
    header.lineage = version == LINEAGE_STATE_VERSION;
    header.version = static_cast<int>(version);
    // the checksum before any other value: a damaged file says so, whatever it broke
    if (bytes.size() < 4)
        return "truncated";
    // The reader starts at the last four bytes, where encodeState put the checksum, and the sum is
    // taken over everything in front of them.
    Reader tail{bytes, bytes.size() - 4};
    if (tail.u32() != checksum(bytes.substr(0, bytes.size() - 4)))
        return "the checksum does not match: the file is damaged or cut short";

    std::string error = textLine(bytes, at, "run", header.run);
    // Each step runs only while there is no error, so the first line that fails is the one
    // reported and later lines cannot replace its message.
    if (error.empty())
        error = textLine(bytes, at, "file", header.file);
    if (error.empty())
        error = numberLine(bytes, at, "generation", 0, INT32_MAX, header.generation);
    if (error.empty())
        error = numberLine(bytes, at, "population", 0, MAX_BUGS, header.population);
    if (error.empty())
        error = numberLine(bytes, at, "seed", SETTING_VALUE_LOWEST, SETTING_VALUE_HIGHEST, header.seed);
    if (error.empty())
        error = textLine(bytes, at, "changes", header.changes);
    std::string_view value;
    if (error.empty())
        error = keyedLine(bytes, at, "settings", value);
    if (!error.empty())
        return error;
    resetSettingsTable(header.settings);
    // Settings must come in table order, since each call accepts just the key of its slot. The
    // range given here is what lets the value be narrowed to 16 bits afterwards.
    for (int slot = 0; slot < settingCount; ++slot) {
        std::int64_t number = 0;
        error = numberLine(bytes, at, settingKeys[slot], SETTING_VALUE_LOWEST, SETTING_VALUE_HIGHEST, number);
        if (!error.empty())
            return error;
        header.settings[slot] = static_cast<std::int16_t>(number);
    }
    error = numberLine(bytes, at, "rows", 0, MOST_ROWS, header.rows);
    if (error.empty() && header.lineage) {
        error = keyedLine(bytes, at, "lineage", value);
        if (error.empty())
            error = readLineageSizes(value, header.lineageSizes);
        // Generation 0 counts too, so a run that reached generation 10 can have at most 11 lineage
        // rows.
        if (error.empty() && header.lineageSizes.rows > header.generation + 1)
            error = "the header gives more lineage rows than a run of its generation can write";
    }
    if (error.empty())
        error = keyedLine(bytes, at, "data", value);
    if (!error.empty())
        return error;
    // The value has three words, as in "zlib 1200 90000": encoding, stored length, whole length.
    // Without a first space the encoding is the whole value and the rest becomes empty, which the
    // length check below refuses.
    std::size_t space = value.find(' ');
    std::string_view encoding = value.substr(0, space);
    if (encoding != "zlib" && encoding != "raw")
        return "the header's data is neither zlib nor raw";
    header.compressed = encoding == "zlib";
    value = space == std::string_view::npos ? std::string_view() : value.substr(space + 1);
    space = value.find(' ');
    const LineageSizes mostLineage{false, MOST_ORGANISMS, MOST_ROWS, MOST_GENE_COUNTS};
    // The longest binary state the limits allow. It bounds the stored length as well, because
    // encodeState keeps packed data only when it is shorter than the plain bytes.
    const std::int64_t most = static_cast<std::int64_t>(FIXED_BYTES + BUG_CAPACITY * BUG_BYTES) + MOST_ROWS * ROW_BYTES
                              + (header.lineage ? lineageSectionBytes(mostLineage, BUG_CAPACITY) : 0);
    if (space == std::string_view::npos || !wholeNumber(value.substr(0, space), 0, most, header.storedLength)
        || !wholeNumber(value.substr(space + 1), 0, most, header.wholeLength))
        return "the header's data line does not give two lengths";
    // a run writes at most one row a generation, from generation 0 on
    if (header.rows > header.generation + 1)
        return "the header gives " + std::to_string(header.rows) + " rows, more than the "
               + std::to_string(header.generation + 1) + " a run of generation " + std::to_string(header.generation)
               + " can write";
    header.dataStart = at;
    // The data must fill exactly the space between the header's last line and the four checksum
    // bytes.
    if (bytes.size() - 4 - at != static_cast<std::size_t>(header.storedLength))
        return "the binary state is " + std::to_string(bytes.size() - 4 - at) + " bytes, the header says "
               + std::to_string(header.storedLength);
    // Rebuilt from the counts: a population of 3 with 2 rows needs FIXED_BYTES, four bug records
    // and two row records, plus the section's bytes when there is a lineage. This agreement puts
    // the cuts decodeState makes at the right places.
    std::size_t expected = FIXED_BYTES + static_cast<std::size_t>(header.population + 1) * BUG_BYTES
                           + static_cast<std::size_t>(header.rows) * ROW_BYTES;
    if (header.lineage)
        expected += static_cast<std::size_t>(lineageSectionBytes(header.lineageSizes, header.population));
    if (static_cast<std::size_t>(header.wholeLength) != expected)
        return "the binary state's length does not fit its population and rows";
    if (!header.compressed && header.storedLength != header.wholeLength)
        return "the raw binary state's two lengths differ";
    return "";
}

// --- the world from its bytes, checked ---

bool inRange(std::int64_t value, std::int64_t low, std::int64_t high)
{
    return value >= low && value <= high;
}

// Fills the world as it reads, so after an error it is left partly filled; decodeState passes a
// scratch world for this reason. The fixed part is read and checked in full before the first bug.
std::string readWorld(Reader& in, World& world)
{
    world.randomState = in.u32();
    world.generation = in.i32();
    world.population = in.i16();
    world.colourMode = in.i16();
    world.autoAverages = in.i16();
    world.generationDisplay = in.i16();
    WorkingValues& working = world.working;
    for (int index = 0; index < WORKING_KEYS; ++index)
        *workingKeys(working, index) = in.i16();
    working.colourStep = in.i16();
    working.gardenCount = in.i32();
    DisplaySurface& surface = world.surface;
    for (int* value : {&surface.originX, &surface.originY, &surface.drawColour, &surface.textColour,
                       &surface.textRow, &surface.textColumn, &surface.drawPage, &surface.visiblePage})
        *value = in.i32();
    // Kept as a number until the screen check below, because a bool could not show that the byte
    // was something other than 0 or 1.
    unsigned graphics = in.u8();
    surface.graphics = graphics == 1;
    in.bytes(surface.palette, sizeof surface.palette);
    in.bytes(surface.pixels, sizeof surface.pixels);
    in.bytes(surface.text, sizeof surface.text);

    // This must come before the loop over the bugs, where the population decides how far the
    // store's arrays are written.
    if (!inRange(world.population, 0, MAX_BUGS))
        return "a population of " + std::to_string(world.population) + ", more than the store holds";
    if (world.generation < 0)
        return "a negative generation";
    for (std::int16_t flag : {world.colourMode, world.autoAverages, world.generationDisplay})
        if (!inRange(flag, 0, 1))
            return "a key flag that is neither 0 nor 1";
    // maxsize is held to its range only when changesize is 1; otherwise whatever value it has is
    // accepted.
    if (working.range < 2 || working.maxenergy < 16 || !inRange(working.startsize, 1, 8)
        || (working.changesize == 1 && !inRange(working.maxsize, 1, 32)))
        return "a working value no run can have";
    // The colour step is computed again from maxenergy and compared. The check above has already
    // refused a maxenergy below 16, so computeColourStep is not called with less.
    if (working.colourStep != computeColourStep(working.maxenergy) || !inRange(working.gardenCount, -MOST_GARDEN_COUNT, MOST_GARDEN_COUNT))
        return "a derived working value that does not follow from the others";
    // The text column may be one past the last, TEXT_COLUMNS + 1, while the row has only a wide
    // upper limit and may lie below the visible text.
    if (graphics > 1 || !inRange(surface.drawPage, 0, 1) || !inRange(surface.visiblePage, 0, 1)
        || !inRange(surface.drawColour, 0, COLOUR_COUNT - 1) || !inRange(surface.textColour, 0, COLOUR_COUNT - 1)
        || !inRange(surface.textRow, 1, 1 << 20) || !inRange(surface.textColumn, 1, TEXT_COLUMNS + 1)
        || !inRange(surface.originX, -SCREEN_WIDTH, SCREEN_WIDTH) || !inRange(surface.originY, -SCREEN_HEIGHT, SCREEN_HEIGHT))
        return "a screen setting off the screen";
    for (const auto& entry : surface.palette)
        for (std::uint8_t level : entry)
            if (level > 63)
                return "a palette level above 63";
    // All pages are walked as one run of PIXEL_BYTES bytes. They are unsigned, so only the upper
    // end needs a test.
    const std::uint8_t* pixel = &surface.pixels[0][0][0];
    for (int n = 0; n < PIXEL_BYTES; ++n)
        if (pixel[n] >= COLOUR_COUNT)
            return "a pixel of colour " + std::to_string(pixel[n]) + ", outside the palette";

    BugStore& bugs = world.bugs;
    // a seeded world's bugs may stand past the far edges, until the first turn steps them onto the field
    const int pastEdge = world.generation == 0 ? SEED_OFFSET - 1 : 0;
    // Slot 0 is read like the others to keep the reader in step, although its values are not
    // checked. For the live bugs, genes, energy and age may hold any value of their width.
    for (int slot = 0; slot <= world.population; ++slot) {
        for (int k = 0; k < GENE_COUNT; ++k)
            bugs.genes[slot][k] = in.i16();
        for (std::int16_t* column : {bugs.size, bugs.energy, bugs.x, bugs.y, bugs.heading})
            column[slot] = in.i16();
        bugs.age[slot] = in.i32();
        // slot 0 is seeded but never moves, so only the live bugs must stand on the field
        if (slot == 0)
            continue;
        if (bugs.size[slot] < 1)
            return "bug " + std::to_string(slot) + " has size " + std::to_string(bugs.size[slot]);
        // Both ends are included: x may equal WORLD_WIDTH, and at generation 0 it may reach
        // WORLD_WIDTH + SEED_OFFSET - 1.
        if (!inRange(bugs.x[slot], 0, WORLD_WIDTH + pastEdge) || !inRange(bugs.y[slot], 0, WORLD_HEIGHT + pastEdge))
            return "bug " + std::to_string(slot) + " stands off the field";
        if (!inRange(bugs.heading[slot], 0, 5))
            return "bug " + std::to_string(slot) + " has heading " + std::to_string(bugs.heading[slot]);
    }
    return "";
}

// Consumes exactly ROW_BYTES in the order writeRows uses, so calling it again lands on the next
// row of the batch.
RunRow readRow(Reader& in)
{
    RunRow row{};
    row.generation = in.i32();
    row.population = in.i32();
    for (std::int64_t& sum : row.geneSums)
        sum = in.i64();
    row.sizeSum = in.i64();
    row.bacteria = in.i32();
    return row;
}

// What makes a row one that no run of this world wrote, empty when nothing
// does: rows come a generation or more apart, none after the world's own,
// and each sums genes and sizes of at most the store's bugs.
std::string rowProblem(const RunRow& row, std::int64_t previous, const World& world)
{
    if (row.generation < 0)
        return "is of a negative generation";
    // Generations must rise strictly but may leave gaps: after a row of generation 10, another 10
    // is refused and 12 is accepted.
    if (row.generation <= previous)
        return "is of generation " + std::to_string(row.generation) + ", not after the row before it";
    if (row.generation > world.generation)
        return "is of generation " + std::to_string(row.generation) + ", past the world's "
               + std::to_string(world.generation);
    // The population is tested first because the limits of the sums are computed from it. With 2
    // bugs the size sum may be at most 65534, and with none it must be 0.
    if (!inRange(row.population, 0, MAX_BUGS) || !inRange(row.bacteria, 0, SCREEN_WIDTH * SCREEN_HEIGHT)
        || !inRange(row.sizeSum, 0, std::int64_t{row.population} * INT16_MAX))
        return "holds a count no world has";
    // Genes may be negative, so the range has two sides: for 2 bugs it runs from -65536 to 65534.
    for (std::int64_t sum : row.geneSums)
        if (!inRange(sum, std::int64_t{row.population} * INT16_MIN, std::int64_t{row.population} * INT16_MAX))
            return "holds a gene sum no world has";
    return "";
}

// A branch's changes stand in summaries and charts: "key=value" words one
// space apart, each a settings key and a value of its 16-bit slot.
bool isChangeWord(std::string_view word)
{
    // The word is split at its first '='. A second one ends up in the value, where it is not a
    // digit and makes the number bad, as does an empty value.
    std::size_t equals = word.find('=');
    if (equals == std::string_view::npos)
        return false;
    WholeNumber value = readWholeNumber(word.substr(equals + 1), true);
    return settingSlotOfKey(word.substr(0, equals)) >= 0 && value.good
           && inRange(value.value, SETTING_VALUE_LOWEST, SETTING_VALUE_HIGHEST);
}

std::string changesProblem(std::string_view changes)
{
    // Empty changes never enter the loop and are accepted. Two spaces in a row give an empty word,
    // which has no '=' and is refused.
    for (std::size_t at = 0; at < changes.size();) {
        // For the last word find gives npos, which is cut back to the text's length. A closing
        // space is caught by end + 1: in a text of 4 characters ending in a space, end is 3 and
        // end + 1 equals the size.
        std::size_t end = std::min(changes.find(' ', at), changes.size());
        // a space at the very end leaves an empty last word
        if (!isChangeWord(changes.substr(at, end - at)) || end + 1 == changes.size())
            return "the header's changes are not KEY=VALUE settings one space apart";
        at = end + 1;
    }
    return "";
}

} // namespace

// A null lineage gives a file of STATE_VERSION without the section or its header line; otherwise
// the version, the header line and the section all appear together, as readHeader expects.
std::string encodeState(const World& world, const WorldState& state, const RunLineage* lineage)
{
    Writer binary;
    // Only saves regrowing the buffer; a lineage section is not counted and makes the string grow
    // further.
    binary.out.reserve(FIXED_BYTES + static_cast<std::size_t>(world.population + 1) * BUG_BYTES
                       + state.rows.size() * ROW_BYTES);
    writeWorld(binary, world);
    writeRows(binary, state.rows);
    if (lineage != nullptr)
        writeLineageSection(binary, *lineage, world);

    // compressed only when it pays, which for a screen of mostly black it does
    uLongf packedLength = compressBound(static_cast<uLong>(binary.out.size()));
    // compressBound is the most compress2 can need. packedLength goes in as the room available and
    // comes back as the length used, so the string has to be cut to it afterwards.
    std::string packed(packedLength, '\0');
    bool compressed = compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLength,
                                reinterpret_cast<const Bytef*>(binary.out.data()), static_cast<uLong>(binary.out.size()),
                                Z_BEST_SPEED)
                          == Z_OK
                      && packedLength < binary.out.size();
    packed.resize(compressed ? packedLength : 0);
    // A reference, so the bytes are not copied; both strings must stay unchanged until the data
    // has been appended.
    const std::string& data = compressed ? packed : binary.out;

    // An empty value gets no space after the colon, which keyedLine reads back as empty.
    auto line = [](const char* key, const std::string& value) {
        return std::string(key) + ":" + (value.empty() ? "" : " " + value) + "\n";
    };
    std::string text = std::string(MAGIC) + std::to_string(lineage != nullptr ? LINEAGE_STATE_VERSION : STATE_VERSION) + "\n";
    text += line("run", escapedLine(state.run));
    text += line("file", escapedLine(state.file));
    text += line("generation", std::to_string(world.generation));
    text += line("population", std::to_string(world.population));
    text += line("seed", std::to_string(world.working.seed));
    text += line("changes", escapedLine(state.changes));
    text += "settings:\n";
    // Slot order is the order in which readHeader asks for the keys.
    for (int slot = 0; slot < settingCount; ++slot)
        text += settingsEntry(slot, state.settings[slot]);
    text += "rows: " + std::to_string(state.rows.size()) + "\n";
    if (lineage != nullptr)
        text += "lineage: " + lineageSizesText(lineageSizesOf(*lineage)) + "\n";
    // The stored length comes before the whole one, and for raw data the same number appears
    // twice.
    text += std::string("data: ") + (compressed ? "zlib " : "raw ") + std::to_string(data.size()) + " "
            + std::to_string(binary.out.size()) + "\n";

    Writer out;
    out.out.reserve(text.size() + data.size() + 4);
    out.out = text;
    out.out += data;
    // The sum is computed before u32 appends its first byte, so it covers the header and the data
    // but not itself.
    out.u32(checksum(out.out));
    return out.out;
}

// Returns an empty string on success and the reason otherwise. lineage may be null, in which case
// a section is still read and checked but then dropped; a state without a section sets a given
// pointer to null.
std::string decodeState(std::string_view bytes, World& world, WorldState& state,
                        std::unique_ptr<RunLineage>* lineage)
{
    Header header;
    std::string error = readHeader(bytes, header);
    if (!error.empty())
        return error;
    // The unpacker looks into the caller's bytes without copying them, and sees neither the header
    // nor the checksum.
    Unpacker data(bytes.substr(header.dataStart, static_cast<std::size_t>(header.storedLength)), header.compressed);
    // the population is at most MAX_BUGS, so the world's own bytes are bounded
    std::string worldBytes(FIXED_BYTES + static_cast<std::size_t>(header.population + 1) * BUG_BYTES, '\0');
    if (!data.take(reinterpret_cast<unsigned char*>(worldBytes.data()), worldBytes.size()))
        return "the binary state does not unpack to its length";

    auto read = std::make_unique<World>();
    // Bug slots past the population are not in the file, so clearing the world leaves them at 0.
    std::memset(read.get(), 0, sizeof(World));
    Reader in{worldBytes};
    error = readWorld(in, *read);
    if (!error.empty())
        return "the binary state holds " + error;
    // The reader gives zeros past its end instead of failing, so running short shows only here, as
    // do bytes left over.
    if (in.shortOfBytes || in.at != worldBytes.size())
        return "the binary state's length does not fit its contents";
    if (read->generation != header.generation || read->population != header.population
        || read->working.seed != header.seed)
        return "the header's generation, population or seed is not the binary state's";
    // rows are unpacked some thousands at a time, each checked before it is kept
    std::vector<RunRow> rows;
    std::string batch(std::min<std::int64_t>(header.rows, ROWS_A_BATCH) * ROW_BYTES, '\0');
    // One below the first generation, so that a first row of generation 0 counts as coming after
    // it.
    std::int64_t previous = -1;
    // With 5000 rows the batches are 4096 and 904. The second fills only the front of the buffer,
    // and the inner loop stops at count, so old rows behind it are not read again.
    for (std::int64_t first = 0; first < header.rows; first += ROWS_A_BATCH) {
        const std::int64_t count = std::min<std::int64_t>(header.rows - first, ROWS_A_BATCH);
        if (!data.take(reinterpret_cast<unsigned char*>(batch.data()), static_cast<std::size_t>(count) * ROW_BYTES))
            return "the binary state does not unpack to its length";
        Reader rowIn{batch};
        for (std::int64_t index = first; index < first + count; ++index) {
            RunRow row = readRow(rowIn);
            std::string problem = rowProblem(row, previous, *read);
            if (!problem.empty())
                return "the binary state's row " + std::to_string(index + 1) + " " + problem;
            previous = row.generation;
            rows.push_back(row);
        }
    }
    std::unique_ptr<RunLineage> tree;
    if (header.lineage) {
        // The section follows the rows in the same stream, so it can be read only after the last
        // batch. It also gets the world that was just checked.
        error = readLineageSection(data, header.lineageSizes, *read, tree);
        if (!error.empty())
            return error;
    }
    // This refuses bytes left over, and for packed data it runs zlib to the end of its stream,
    // where zlib compares its own checksum. It has to stand before the assignments below.
    if (!data.finished())
        return "the binary state does not unpack to its length";

    world = *read;
    if (lineage != nullptr)
        *lineage = std::move(tree);
    state.run = header.run;
    state.file = header.file;
    // Copies by the size of the destination, so both settings arrays must keep the same element
    // type and length.
    std::memcpy(state.settings, header.settings, sizeof state.settings);
    state.changes = header.changes;
    state.rows = std::move(rows);
    return "";
}

// decodeState does not call this, so a caller that needs usable names and changes has to ask
// separately. The run, the file and the changes are tested in that order, and the first problem is
// returned.
std::string stateTextProblem(const WorldState& state)
{
    std::string problem = plainNameProblem(state.run);
    if (!problem.empty())
        return std::string("the header's run \"") + printableText(state.run).text + "\" cannot name files: it " + problem;
    if (!printsAsItself(state.file))
        return "the header's file holds a control byte or bytes that are not UTF-8 text";
    return changesProblem(state.changes);
}

// Gives the header as it stands, from the mark through the data line with its line end. Neither
// the version nor the checksum is examined, so text can come back even from a state decodeState
// refuses.
std::string stateHeaderText(std::string_view bytes)
{
    // The line end in front ties the match to the start of a line, so a value that merely contains
    // "data: " is passed over.
    std::size_t data = bytes.find("\ndata: ");
    if (bytes.substr(0, sizeof MAGIC - 1) != MAGIC || data == std::string_view::npos)
        return "";
    // The search starts one past the match, which itself begins with a line end and would
    // otherwise be found again.
    std::size_t end = bytes.find('\n', data + 1);
    return std::string(bytes.substr(0, end == std::string_view::npos ? bytes.size() : end + 1));
}
