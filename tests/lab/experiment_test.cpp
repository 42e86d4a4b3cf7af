/*
 * Runs experiments in process and checks what they leave behind: the final picture, the CSV, the
 * table rows and the returned result. The tests start from one garden request, change a few of its
 * fields and often compare two routes to the same rows, such as the block filled during a run
 * against the CSV read back from disk. The picture test decodes the PNG with libpng and holds it
 * against the surface of the world that has just run. The allocation tests take the difference of
 * a counter around runs of two lengths. Some tests feed a later run from a state that an earlier
 * one saved, so the order of those runs matters.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <png.h>

#include <gtest/gtest.h>

#include "lab/experiment.h"
#include "lab/png_page.h"
#include "lab/state_files.h"
#include "lab/summary_table.h"
#include "lab_process.h"
#include "support/allocation_counter.h"
#include "screen/display_surface.h"
#include "world/world.h"


// ok stays false unless the whole picture was read. Pixels are palette indices, one byte each, row
// after row without padding, so (x, y) lies at y * width + x.
struct DecodedPng {
    bool ok = false;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> pixels;
};

// Leaves the file open for its caller to close. The pixel buffer has one byte per pixel, which
// fits 8-bit palette pictures without interlacing.
static DecodedPng decodePngFile(std::FILE* file)
{
    DecodedPng decoded;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 when first called. An error in a later libpng call jumps back here with a
    // nonzero value, and the branch frees both structures and returns a blank result.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return DecodedPng{};
    }
    png_init_io(png, file);
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &decoded.width, &decoded.height, &decoded.bitDepth, &decoded.colourType, &interlace,
                 nullptr, nullptr);
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    // The palette belongs to libpng's info structure, so it is copied before that is destroyed
    // below. Without a palette chunk the pointer stays null and the count 0, which gives an empty
    // vector.
    decoded.palette.assign(palette, palette + entries);
    // Widening before the multiplication keeps the product out of 32-bit arithmetic.
    decoded.pixels.resize(static_cast<std::size_t>(decoded.width) * decoded.height);
    for (png_uint_32 y = 0; y < decoded.height; ++y)
        png_read_row(png, decoded.pixels.data() + y * decoded.width, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    decoded.ok = true;
    return decoded;
}

// A file that can't be opened gives the same blank result as one that can't be decoded, so callers
// test only ok.
static DecodedPng decodePng(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return DecodedPng{};
    DecodedPng decoded = decodePngFile(file);
    std::fclose(file);
    return decoded;
}

// The stem leads the names of the run's files, such as garden.csv and garden-final.png. Two runs
// with the same stem and folder overwrite each other.
static RunRequest gardenRun(const std::filesystem::path& out, std::int32_t turns)
{
    RunRequest request;
    request.settingsPath = EXAMPLES_DIR "/garden.gnt";
    request.outDir = out.string();
    request.outputStem = "garden";
    request.turns = turns;
    request.every = 10;
    return request;
}

TEST(RunExperiment, FinalPictureIsThePageItselfWithTheProgramPalette)
{
    auto world = std::make_unique<World>();
    std::filesystem::path out = freshFolder("out");
    RunResult result = runExperiment(*world, gardenRun(out, 150));
    ASSERT_EQ(result.end, RunEnd::finished) << result.error;

    DecodedPng png = decodePng((out / "garden-final.png").string());
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 640u);
    EXPECT_EQ(png.height, 350u);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(png.palette.size(), 16u);
    // black, the palest yellow (63, 63, 42), white (63, 63, 63) and magenta
    const int expected[][4] = {{0, 0, 0, 0}, {1, 255, 255, 170}, {14, 255, 255, 255}, {15, 255, 0, 255}, {12, 0, 85, 255}};
    // Each entry is a palette index with its red, green and blue. Six-bit levels are scaled by 255
    // / 63, so 42 becomes 170 and 63 becomes 255.
    for (const auto& colour : expected) {
        const png_color& entry = png.palette[static_cast<std::size_t>(colour[0])];
        EXPECT_EQ((std::vector<int>{entry.red, entry.green, entry.blue}),
                  (std::vector<int>{colour[1], colour[2], colour[3]}))
            << "colour " << colour[0];
    }
    // the run's world is still here to compare with
    long mismatches = 0;
    long bacteria = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            std::uint8_t pixel = png.pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH + x];
            // Counting the differences gives one failure for a wrong picture instead of one for
            // each wrong pixel.
            mismatches += pixel != world->surface.pixels[0][y][x] ? 1 : 0;
            bacteria += pixel == BACTERIUM_COLOUR ? 1 : 0;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(result.last.bacteria, bacteria);
    EXPECT_EQ(result.last.generation, 150);
    // Guards the comparisons above: with no bacteria the two counts would agree at 0 and prove
    // little.
    EXPECT_GT(bacteria, 0);
}

TEST(RunExperiment, AllocatesNothingMoreForMoreTurns)
{
    auto world = std::make_unique<World>();
    std::filesystem::path out = freshFolder("out");
    // the checks come after the counting: a failing check allocates its message
    auto count = [&](std::int32_t turns, RunResult& result) {
        // The result goes out through the parameter so that nothing has to be checked between the
        // two readings of the counter.
        long before = allocationsSoFar();
        result = runExperiment(*world, gardenRun(out, turns));
        return allocationsSoFar() - before;
    };
    RunResult shortResult;
    RunResult longResult;
    // At a row every 10 turns this run has 3 rows and the next 41, so an allocation for each row
    // or turn would make the counts differ.
    long shortRun = count(20, shortResult);
    long longRun = count(400, longResult);
    ASSERT_EQ(shortResult.end, RunEnd::finished) << shortResult.error;
    ASSERT_EQ(longResult.last.generation, 400) << "the garden died out; pick a longer-lived file";
    EXPECT_EQ(shortRun, longRun);
}

TEST(RunExperiment, ItsTableRowsAllocateNothingMoreForMoreTurns)
{
    auto world = std::make_unique<World>();
    std::filesystem::path out = freshFolder("out");
    std::string block;
    auto count = [&](std::int32_t turns) {
        RunRequest request = gardenRun(out, turns);
        // A row for every turn makes the two runs differ by 1980 rows. A block that grew piecemeal
        // would reallocate more often in the long run and fail the comparison.
        request.every = 1;
        request.tableBlock = &block;
        long before = allocationsSoFar();
        RunResult result = runExperiment(*world, request);
        return allocationsSoFar() - before;
    };
    long shortRun = count(20);
    long longRun = count(2000);
    EXPECT_EQ(shortRun, longRun);
    // Generations 0 to 2000 without a header. The same string served the short run first, so this
    // also shows that a run replaces the block's old text.
    EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 2001);
}

// The rows of table.csv that a run writes as it goes are its CSV's rows
// behind its file and seed, whichever way it runs: from a file whose name
// is quoted, to an early extinction, or on from a state with the state's rows
// as --continue goes on.
TEST(RunExperiment, ItsTableRowsAreItsCsvRowsBehindItsFileAndSeed)
{
    auto world = std::make_unique<World>();
    std::filesystem::path out = freshFolder("out");
    writeBytes(out / "starve.gnt", "noofbugs: 1\r\nininumber: 1\r\nprobact: 1\r\ninitialenergy: 5\r\n");
    // The comma and the quote in the name force the file field of each row to be quoted.
    writeBytes(out / "gar,\"den.gnt", readBytes(EXAMPLES_DIR "/garden.gnt"));
    RunRequest checkpointed = gardenRun(out, 100);
    checkpointed.outputStem = "checkpointed";
    // Leaves checkpointed-g50.state behind, which the continued run below starts from, so this run
    // has to come first.
    checkpointed.checkpointEvery = 50;
    ASSERT_EQ(runExperiment(*world, checkpointed).end, RunEnd::finished);

    RunRequest quoted = gardenRun(out, 60);
    quoted.settingsPath = (out / "gar,\"den.gnt").string();
    quoted.outputStem = "quoted";
    quoted.replaceSeed = true;
    quoted.seed = 9;
    RunRequest starving = gardenRun(out, 1000);
    starving.settingsPath = (out / "starve.gnt").string();
    starving.outputStem = "starve";
    starving.every = 3;
    RunRequest continued = gardenRun(out, 100);
    continued.outputStem = "continued";
    continued.statePath = (out / "checkpointed-g50.state").string();
    continued.stateHistory = true;
    // Each request is a copy, so the pointer to the loop's own block never outlives it in the
    // originals.
    for (RunRequest request : {quoted, starving, continued}) {
        std::string block;
        request.tableBlock = &block;
        RunResult result = runExperiment(*world, request);
        ASSERT_EQ(result.end, RunEnd::finished) << request.outputStem << ": " << result.error;
        EXPECT_EQ(block, tableBlock(result.file, result.seed, readBytes(out / (request.outputStem + ".csv"))))
            << request.outputStem;
    }
}

// A sweep reads a settings file or a state once and hands the run what it
// read; the run takes that, not the file, and with writesFiles false it
// leaves no file anywhere and gives its rows back.
TEST(RunExperiment, RunsFromTheSettingsOrStateItIsHandedAndCanWriteNothing)
{
    auto world = std::make_unique<World>();
    std::filesystem::path out = freshFolder("out");
    // Gives the rows to compare with and also the garden-g50.state that the second half of the
    // test resumes from.
    RunRequest fromFile = gardenRun(out, 100);
    fromFile.keepRows = true;
    fromFile.checkpointEvery = 50;
    RunResult reference = runExperiment(*world, fromFile);
    ASSERT_EQ(reference.end, RunEnd::finished) << reference.error;

    RunRequest handed = gardenRun(out / "unmade", 100);
    // There is nothing to read at this path, so the run can succeed only with the handed settings.
    // The path still serves as the file's name in the result and the block.
    handed.settingsPath = "nowhere/garden.gnt";
    handed.settingsGiven = true;
    ASSERT_EQ(loadSettingsFile(EXAMPLES_DIR "/garden.gnt", handed.settings.data()), "");
    handed.writesFiles = false;
    handed.keepRows = true;
    handed.checkpointEvery = 50;
    // Checkpoints, pictures and plot are all asked for, so that writesFiles has something to hold
    // back.
    handed.pngEvery = 10;
    handed.plot = true;
    std::string block;
    handed.tableBlock = &block;
    RunResult fromTable = runExperiment(*world, handed);
    ASSERT_EQ(fromTable.end, RunEnd::finished) << fromTable.error;
    EXPECT_EQ(fromTable.file, "nowhere/garden.gnt");
    EXPECT_EQ(csvText(fromTable.rows), csvText(reference.rows));
    EXPECT_EQ(block, tableBlock("nowhere/garden.gnt", fromTable.seed, csvText(reference.rows)));
    EXPECT_FALSE(std::filesystem::exists(out / "unmade"));

    RunRequest resume = gardenRun(out, 30);
    resume.outputStem = "resumed";
    resume.keepRows = true;
    resume.statePath = (out / "garden-g50.state").string();
    resume.turnsAfterState = true;
    RunResult fromStateFile = runExperiment(*world, resume);
    ASSERT_EQ(fromStateFile.end, RunEnd::finished) << fromStateFile.error;
    auto decoded = std::make_shared<RunRecord>();
    ASSERT_EQ(readRunStateFile(resume.statePath, *decoded->world, decoded->record), "");
    // With the file gone, the second resume can only work from the decoded record, though its
    // request still names the path.
    std::filesystem::remove(resume.statePath);
    resume.decodedState = decoded;
    resume.outputStem = "resumed-again";
    RunResult fromDecoded = runExperiment(*world, resume);
    ASSERT_EQ(fromDecoded.end, RunEnd::finished) << fromDecoded.error;
    EXPECT_EQ(csvText(fromDecoded.rows), csvText(fromStateFile.rows));
    EXPECT_EQ(fromDecoded.file, fromStateFile.file);
}

TEST(RunExperiment, StopsAtExtinctionWithEmptyMeans)
{
    auto world = std::make_unique<World>();
    std::filesystem::path out = freshFolder("out");
    // one starving bug on an empty field: it lives as many turns as its energy
    writeBytes(out / "starve.gnt", "noofbugs: 1\r\nininumber: 1\r\nprobact: 1\r\ninitialenergy: 5\r\n");
    RunRequest request = gardenRun(out, 1000);
    request.settingsPath = (out / "starve.gnt").string();
    request.outputStem = "starve";
    RunResult result = runExperiment(*world, request);
    ASSERT_EQ(result.end, RunEnd::finished) << result.error;
    EXPECT_EQ(result.last.population, 0);
    EXPECT_LT(result.last.generation, 1000);
    std::vector<std::string> lines = textLines(readBytes(out / "starve.csv"));
    // At least the header, generation 0 and the row of the extinction.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "generation,population,gene0,gene1,gene2,gene3,gene4,gene5,size,bacteria");
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(lines[1].rfind("0,1,", 0), 0u) << lines[1];
    std::string last = lines.back();
    // Population 0 is followed by seven empty means, six genes and the size, and then by the
    // bacteria, which are still counted.
    EXPECT_EQ(last.rfind(std::to_string(result.last.generation) + ",0,,,,,,,,", 0), 0u) << last;
}
