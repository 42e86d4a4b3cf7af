/*
 * Checks that encodeState and decodeState carry a world and its run record through bytes without
 * loss, and that decodeState answers spoilt input with a message saying what is wrong; an empty
 * message means success. The fixture runs a garden world for 300 turns, and its tests encode that
 * world, spoil either the bytes or the values, and decode into a separate World. Edited bytes go
 * through withChecksum when a check behind the CRC is meant to answer, while a spoilt world or row
 * is encoded afresh and so has a matching CRC. The last test needs no world and asks
 * stateTextProblem about the texts alone.
 */
#include "support/repository_path.h"
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/settings_file.h"
#include "platform/text_file.h"
#include "state/world_state.h"
#include "world/measure.h"
#include "world/run.h"
#include "world/world.h"
#include "support/state_checksum.h"

namespace {

struct StateTest : ::testing::Test {
    std::unique_ptr<World> world = std::make_unique<World>();
    WorldState state;

    // A garden world some turns on, in the age colours, with rows behind it.
    void SetUp() override
    {
        // The table is reset before the file is read into it, so the start does not hang on what
        // the table held.
        resetSettingsTable(state.settings);
        ASSERT_TRUE(
            readSettingsFile(openTextFile(repositoryPath("examples/garden.gnt").c_str()), state.settings).allKnown);
        startWorld(*world, state.settings);
        // Set between startWorld and the first turn, so that the turns below are run in this mode.
        world->colourMode = 1;
        state.run = "garden";
        state.file = "examples/garden.gnt";
        // Keeps rows of generations 100, 200 and 300, the last being the world's own. None is kept
        // for generation 0, which leaves room for a test to put one in front.
        for (int turn = 1; turn <= 300; ++turn) {
            runTurn(*world);
            if (turn % 100 == 0)
                state.rows.push_back(measureWorld(*world));
        }
    }

    // Encodes anew at each call, so a test can change the state first and find the change in the
    // bytes.
    std::string encoded() const { return encodeState(*world, state); }
};

// Swaps only the first match. The header lies in front of the compressed data, so a header line is
// found there first.
std::string replaced(std::string bytes, const std::string& from, const std::string& to)
{
    std::size_t at = bytes.find(from);
    // gtest's ASSERT cannot be used in a function that returns a value, so the function goes on
    // after a failure. The condition below then keeps npos away from replace, which would throw.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        bytes.replace(at, from.size(), to);
    return bytes;
}

// The copy is compared in three ways: by the fields read back, by the bytes it encodes to, and by
// 300 more turns run side by side. Something the format left out could pass the first two and
// still show in the turns.
TEST_F(StateTest, AWorldReadBackGoesOnByteForByteAsTheOriginal)
{
    std::string bytes = encoded();
    auto read = std::make_unique<World>();
    // A member that decodeState did not set would keep these bytes and upset the comparisons
    // below. Filling it this way requires World to stay plain data, with no members that own
    // memory.
    std::memset(read.get(), 0xA5, sizeof(World)); // whatever was there before
    WorldState readState;
    ASSERT_EQ(decodeState(bytes, *read, readState), "");
    EXPECT_EQ(readState.run, "garden");
    EXPECT_EQ(readState.file, "examples/garden.gnt");
    EXPECT_EQ(std::memcmp(readState.settings, state.settings, sizeof state.settings), 0);
    // Stops the test on a wrong count, because the memcmp below reads three rows whatever the
    // vector holds.
    ASSERT_EQ(readState.rows.size(), 3u);
    EXPECT_EQ(std::memcmp(readState.rows.data(), state.rows.data(), 3 * sizeof(RunRow)), 0);
    EXPECT_EQ(encodeState(*read, readState), bytes) << "what is read is what was written";
    for (int turn = 0; turn < 300; ++turn) {
        runTurn(*world);
        runTurn(*read);
        RunRow a = measureWorld(*world);
        RunRow b = measureWorld(*read);
        // Measuring after each turn and stopping here names the first turn at which the two worlds
        // part.
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "turn " << turn;
    }
    EXPECT_EQ(std::memcmp(world->surface.pixels, read->surface.pixels, sizeof world->surface.pixels), 0);
    // Equal rows and pixels are not enough: with different random states the worlds could still
    // part on a later turn.
    EXPECT_EQ(world->randomState, read->randomState);
}

TEST_F(StateTest, TheHeaderIsTextAPersonCanReadAndTheDataIsCompressed)
{
    // The fixture leaves the changes empty, so they are given a value here for the header to show.
    state.changes = "garden=0";
    std::string bytes = encoded();
    std::string header = stateHeaderText(bytes);
    // The seed and the number of bugs are written out as the fixture's settings have them, so an
    // edit to the example file can make this fail.
    std::string expected = "GENOTA-STATE 1\nrun: garden\nfile: examples/garden.gnt\ngeneration: 300\npopulation: "
                           + std::to_string(world->population) + "\nseed: 33\nchanges: garden=0\nsettings:\nnoofbugs: 16\n";
    // Only the start is compared, since more settings follow the first. The order of the lines up
    // to there is checked with it.
    EXPECT_EQ(header.substr(0, expected.size()), expected);
    EXPECT_NE(header.find("\ngarden: 1\n"), std::string::npos);
    EXPECT_NE(header.find("\nrows: 3\ndata: zlib "), std::string::npos);
    // The size is that of the whole state, with header and checksum counted in.
    EXPECT_LT(bytes.size(), sizeof(World) / 4) << "mostly black pages pack small";
}

TEST_F(StateTest, NumbersAreLittleEndianWhateverTheMachine)
{
    // the last four bytes are the CRC, lowest byte first
    std::string bytes = encoded();
    // The checksum covers the header as well as the data, that is, everything except its own four
    // bytes.
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size() - 4));
    const auto* tail = reinterpret_cast<const unsigned char*>(bytes.data() + bytes.size() - 4);
    // Shifts give the same number on a machine of either byte order. The top byte is made unsigned
    // first, because a byte of 128 or more shifted by 24 does not fit a signed 32-bit int.
    EXPECT_EQ(tail[0] | tail[1] << 8 | tail[2] << 16 | static_cast<unsigned>(tail[3]) << 24, crc);
}

TEST_F(StateTest, NamesWithLineEndsStayOnTheirLine)
{
    // Written raw, the line end would break the run's header line in two. It is written as a
    // backslash and an n, and a backslash is doubled, so that the two can be told apart on
    // reading.
    state.run = "odd\nname\\";
    state.file = "a\rb";
    std::string bytes = encoded();
    EXPECT_NE(stateHeaderText(bytes).find("run: odd\\nname\\\\\n"), std::string::npos);
    auto read = std::make_unique<World>();
    WorldState readState;
    ASSERT_EQ(decodeState(bytes, *read, readState), "");
    EXPECT_EQ(readState.run, "odd\nname\\");
    EXPECT_EQ(readState.file, "a\rb");
}

// Every cut is refused, at every place, and leaves the world untouched.
TEST_F(StateTest, ACutStateIsRefusedWhereverItIsCut)
{
    std::string bytes = encoded();
    auto read = std::make_unique<World>();
    std::memset(read.get(), 0x5A, sizeof(World));
    // One target serves all the cuts, so the single comparison at the end shows that none of the
    // refused reads wrote to it.
    auto before = std::make_unique<World>(*read);
    WorldState readState;
    std::size_t header = stateHeaderText(bytes).size();
    // Each number is the length kept. The picked ones lie around the end of the header, inside the
    // data and around the checksum: size - 4 keeps all the data but no checksum, and size - 1
    // lacks only the last byte. The loop below adds every length shorter than the header.
    std::vector<std::size_t> cuts = {0, 1, 12, header / 2, header - 1, header, header + 1, bytes.size() / 2,
                                     bytes.size() - 5, bytes.size() - 4, bytes.size() - 1};
    for (std::size_t cut = 0; cut < header; ++cut)
        cuts.push_back(cut);
    for (std::size_t cut : cuts)
        EXPECT_NE(decodeState(std::string_view(bytes).substr(0, cut), *read, readState), "") << "cut at " << cut;
    EXPECT_EQ(std::memcmp(read.get(), before.get(), sizeof(World)), 0);
}

// A CRC-32 differs for any single flipped bit, so no flip can slip past the checksum by chance,
// wherever it falls.
TEST_F(StateTest, AnyFlippedBitIsRefused)
{
    std::string bytes = encoded();
    auto read = std::make_unique<World>();
    WorldState readState;
    // every bit of the header and of the checksum, and bits spread over the data
    std::vector<std::size_t> places;
    std::size_t header = stateHeaderText(bytes).size();
    for (std::size_t at = 0; at < header; ++at)
        places.push_back(at);
    // Each place costs eight copies and eight reads of the whole state, so the data is sampled at
    // every 97th byte.
    for (std::size_t at = header; at < bytes.size() - 4; at += 97)
        places.push_back(at);
    for (std::size_t at = bytes.size() - 4; at < bytes.size(); ++at)
        places.push_back(at);
    for (std::size_t at : places)
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = bytes;
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
            ASSERT_NE(decodeState(flipped, *read, readState), "") << "byte " << at << " bit " << bit;
        }
}

// States whose checksum holds but whose values cannot be a world.
TEST_F(StateTest, ValuesThatCannotBeAWorldAreRefusedSayingWhat)
{
    std::string bytes = encoded();
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    // Built from the world's own count, because replaced must find the line exactly as the header
    // has it.
    std::string population = "population: " + std::to_string(world->population) + "\n";
    // Two cases carry no new checksum, as their first line alone must get them refused. Each of
    // the others passes the checks before its own: a population of 16000 fails its range, while 3
    // is in range and fails on the length. Generation 300 allows rows for 0 to 300, which is 301,
    // so 302 is refused by the header and 301 only by the length of the data.
    std::vector<Case> cases = {
        {"another version", withChecksum(replaced(bytes, "GENOTA-STATE 1\n", "GENOTA-STATE 3\n")),
         "a state of format version 3; this program reads versions 1 and 2"},
        {"not a state", "GENOTA-STATUS 1\n", "not a GENOTA state file"},
        {"a population over the store", withChecksum(replaced(bytes, population, "population: 16000\n")),
         "the header's population is not a number from 0 to 15998"},
        {"a header out of step with the data", withChecksum(replaced(bytes, population, "population: 3\n")),
         "the binary state's length does not fit its population and rows"},
        {"a header line missing", withChecksum(replaced(bytes, "seed: 33\n", "")), "the header has no \"seed:\" line where it belongs"},
        {"an unknown encoding", withChecksum(replaced(bytes, "data: zlib", "data: lzma")),
         "the header's data is neither zlib nor raw"},
        // nineteen digits once overflowed the number reader
        {"a version of nineteen digits", "GENOTA-STATE 9999999999999999999\nrun: x\n", "not a GENOTA state file"},
        {"a generation of nineteen digits",
         withChecksum(replaced(bytes, "generation: 300\n", "generation: 9999999999999999999\n")),
         "the header's generation is not a number from 0 to 2147483647"},
        // the rows a header may declare follow from its generation, and are
        // refused before any is unpacked
        {"more rows than generations", withChecksum(replaced(bytes, "rows: 3\n", "rows: 302\n")),
         "the header gives 302 rows, more than the 301 a run of generation 300 can write"},
        {"a row for every generation", withChecksum(replaced(bytes, "rows: 3\n", "rows: 301\n")),
         "the binary state's length does not fit its population and rows"},
    };
    auto read = std::make_unique<World>();
    WorldState readState;
    for (const Case& c : cases)
        EXPECT_EQ(decodeState(c.bytes, *read, readState), c.says) << c.name;
}

TEST_F(StateTest, ABugOffTheFieldAColourOutsideThePaletteOrASizeBelowOneIsRefused)
{
    struct Case {
        const char* name;
        // Lambdas without captures turn into plain function pointers, so each case can carry its
        // own edit.
        void (*spoil)(World&);
        const char* says;
    };
    // The world is at generation 300, so the x case gets no allowance for freshly seeded bugs. The
    // colour step is refused for not agreeing with the other working values, not for being out of
    // a range.
    const Case cases[] = {
        {"x", [](World& w) { w.bugs.x[1] = 629; }, "the binary state holds bug 1 stands off the field"},
        {"y", [](World& w) { w.bugs.y[2] = -1; }, "the binary state holds bug 2 stands off the field"},
        {"size", [](World& w) { w.bugs.size[1] = 0; }, "the binary state holds bug 1 has size 0"},
        {"heading", [](World& w) { w.bugs.heading[1] = 6; }, "the binary state holds bug 1 has heading 6"},
        {"pixel", [](World& w) { w.surface.pixels[0][100][100] = 16; },
         "the binary state holds a pixel of colour 16, outside the palette"},
        {"colour step", [](World& w) { w.working.colourStep = 0; },
         "the binary state holds a derived working value that does not follow from the others"},
        {"page", [](World& w) { w.surface.drawPage = 2; }, "the binary state holds a screen setting off the screen"},
    };
    auto read = std::make_unique<World>();
    WorldState readState;
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one case's damage out of the next.
        auto spoilt = std::make_unique<World>(*world);
        c.spoil(*spoilt);
        // encodeState writes the spoilt value as it is under a matching checksum, which leaves the
        // refusal to the value checks of decodeState.
        EXPECT_EQ(decodeState(encodeState(*spoilt, state), *read, readState), c.says) << c.name;
    }
}

// Seeding puts bugs up to three pixels past the far edges of the field, where
// their first step brings them back on it: a state saved before the first
// turn holds them so, and reads back; past that reach, or after a turn, a bug
// there is off the field.
TEST(SeededState, ASeededWorldsBugsPastTheFarEdgesReadBack)
{
    WorldState state;
    resetSettingsTable(state.settings);
    // So many bugs make it likely that some are seeded past an edge; the count below makes sure of
    // it.
    state.settings[SLOT_NOOFBUGS] = 2000;
    auto world = std::make_unique<World>();
    startWorld(*world, state.settings);
    int pastEdge = 0;
    for (int slot = 1; slot <= world->population; ++slot)
        pastEdge += world->bugs.x[slot] > WORLD_WIDTH || world->bugs.y[slot] > WORLD_HEIGHT ? 1 : 0;
    ASSERT_GT(pastEdge, 0) << "no seeded bug stands past an edge: the case is not tested";

    auto read = std::make_unique<World>();
    WorldState readState;
    // Encoded before any turn is run, while the world is still at generation 0 and the allowance
    // holds.
    ASSERT_EQ(decodeState(encodeState(*world, state), *read, readState), "");
    runTurn(*world);
    runTurn(*read);
    EXPECT_EQ(std::memcmp(world->surface.pixels, read->surface.pixels, sizeof world->surface.pixels), 0);

    struct Case {
        const char* name;
        std::int32_t generation;
        std::int16_t x, y;
    };
    // The allowance is for the far edges alone: at generation 0, WORLD_WIDTH + SEED_OFFSET is too
    // far right, but on the left -1 is already refused. The last case stands one pixel past the
    // edge and is refused because its generation is 1.
    const Case refused[] = {
        {"beyond the seeding's reach right", 0, WORLD_WIDTH + SEED_OFFSET, 10},
        {"beyond the seeding's reach down", 0, 10, WORLD_HEIGHT + SEED_OFFSET},
        {"left of the field", 0, -1, 10},
        {"past the edge after a turn", 1, WORLD_WIDTH + 1, 10},
    };
    for (const Case& c : refused) {
        auto spoilt = std::make_unique<World>();
        startWorld(*spoilt, state.settings);
        // No turn is run, so other bugs may still stand past an edge in the generation 1 case. The
        // expected message relies on bug 1 being reported first.
        spoilt->generation = c.generation;
        spoilt->bugs.x[1] = c.x;
        spoilt->bugs.y[1] = c.y;
        EXPECT_EQ(decodeState(encodeState(*spoilt, state), *read, readState),
                  "the binary state holds bug 1 stands off the field")
            << c.name;
    }
}

// Rows a run of this world could not have written: the check that keeps a
// small state from making the reader hold millions of made-up rows.
TEST_F(StateTest, RowsThatNoRunOfTheWorldWroteAreRefusedSayingWhich)
{
    struct Case {
        const char* name;
        void (*spoil)(std::vector<RunRow>&);
        const char* says;
    };
    // Messages count rows from 1, so r[1] is row 2. Of the generations 100, 200 and 300, a last
    // one of 150 breaks the order, while 301 keeps it and is past the world. The sums go one
    // beyond what the row's bugs could add up to: with 10 bugs the size limit is 327670, and
    // 327671 is tried.
    const Case cases[] = {
        {"a repeated generation", [](std::vector<RunRow>& r) { r[1].generation = r[0].generation; },
         "the binary state's row 2 is of generation 100, not after the row before it"},
        {"generations going back", [](std::vector<RunRow>& r) { r[2].generation = 150; },
         "the binary state's row 3 is of generation 150, not after the row before it"},
        {"a negative generation", [](std::vector<RunRow>& r) { r[0].generation = -1; },
         "the binary state's row 1 is of a negative generation"},
        {"a row after the world", [](std::vector<RunRow>& r) { r[2].generation = 301; },
         "the binary state's row 3 is of generation 301, past the world's 300"},
        {"a population over the store", [](std::vector<RunRow>& r) { r[0].population = MAX_BUGS + 1; },
         "the binary state's row 1 holds a count no world has"},
        {"a negative population", [](std::vector<RunRow>& r) { r[0].population = -1; },
         "the binary state's row 1 holds a count no world has"},
        {"more bacteria than pixels", [](std::vector<RunRow>& r) { r[1].bacteria = SCREEN_WIDTH * SCREEN_HEIGHT + 1; },
         "the binary state's row 2 holds a count no world has"},
        {"a size sum past the bugs'", [](std::vector<RunRow>& r) { r[1].sizeSum = std::int64_t{r[1].population} * 32767 + 1; },
         "the binary state's row 2 holds a count no world has"},
        {"a gene sum past the bugs'", [](std::vector<RunRow>& r) { r[2].geneSums[5] = std::int64_t{r[2].population} * -32768 - 1; },
         "the binary state's row 3 holds a gene sum no world has"},
    };
    auto read = std::make_unique<World>();
    WorldState readState;
    for (const Case& c : cases) {
        WorldState spoilt = state;
        c.spoil(spoilt.rows);
        EXPECT_EQ(decodeState(encodeState(*world, spoilt), *read, readState), c.says) << c.name;
    }
    // the edges themselves are rows a run writes: generation 0 and the world's own
    WorldState edges = state;
    // Put in front so that the generations still rise: 0, 100, 200, 300.
    edges.rows.insert(edges.rows.begin(), RunRow{});
    // The fixture's last row is of this generation already; setting it keeps the case at the edge
    // if the fixture's turns change.
    edges.rows.back().generation = world->generation;
    EXPECT_EQ(decodeState(encodeState(*world, edges), *read, readState), "");
}

TEST(StateTexts, ARunGoesOnOnlyFromAStateWhoseTextsCanNameItsFiles)
{
    struct Case {
        const char* run;
        const char* file;
        const char* changes;
        const char* problem;
    };
    // The run is held to stricter rules than the file: a slash is refused in the run, while the
    // file may even start with ../ as the second row does. Control bytes of a refused run come
    // back spelled out, such as \x1b, so printing the message does not send them to a terminal.
    // Among the changes, 32768 is one more than a 16-bit setting holds, and a doubled or trailing
    // space is refused as well.
    const Case cases[] = {
        {"garden", "examples/garden.gnt", "", ""},
        {"garden", "../elsewhere/garden.gnt", "garden=0 bactenergy=-60", ""},
        {"/../victim/important", "examples/garden.gnt", "",
         "the header's run \"/../victim/important\" cannot name files: it holds a / or \\"},
        {"\x1b]0;title\x07\x1b[2J", "examples/garden.gnt", "",
         "the header's run \"\\x1b]0;title\\x07\\x1b[2J\" cannot name files: it holds a control byte or bytes that are not "
         "UTF-8 text"},
        {"..", "examples/garden.gnt", "", "the header's run \"..\" cannot name files: it starts with a dot"},
        {"", "examples/garden.gnt", "", "the header's run \"\" cannot name files: it is empty"},
        {"garden", "examples/\x1b[2Jgarden.gnt", "",
         "the header's file holds a control byte or bytes that are not UTF-8 text"},
        {"garden", "examples/garden.gnt", "garden=0\x07", "the header's changes are not KEY=VALUE settings one space apart"},
        {"garden", "examples/garden.gnt", "colour=3", "the header's changes are not KEY=VALUE settings one space apart"},
        {"garden", "examples/garden.gnt", "garden=32768", "the header's changes are not KEY=VALUE settings one space apart"},
        {"garden", "examples/garden.gnt", "garden=0  range=3", "the header's changes are not KEY=VALUE settings one space apart"},
        {"garden", "examples/garden.gnt", "garden=0 ", "the header's changes are not KEY=VALUE settings one space apart"},
        {"garden", "examples/garden.gnt", "garden", "the header's changes are not KEY=VALUE settings one space apart"},
    };
    for (const Case& c : cases) {
        WorldState state;
        state.run = c.run;
        state.file = c.file;
        state.changes = c.changes;
        EXPECT_EQ(stateTextProblem(state), c.problem) << c.run << " " << c.file << " " << c.changes;
    }
}

} // namespace
