// States made to harm: a run's name that leaves the output folder or holds
// terminal commands, and a small file that declares millions of rows.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lab_process.h"
#include "support/state_checksum.h"

namespace fs = std::filesystem;

namespace {

// The lab writes this path as given into a state's "file:" line, so the tests also use the string
// to find that line again.
const std::string GARDEN_FILE = EXAMPLES_DIR "/garden.gnt";

// The state with one header line put in place of another, its checksum made good.
std::string withLine(const std::string& state, const std::string& from, const std::string& to)
{
    std::string bytes = state;
    // The newlines on both sides make the match a whole line, so "changes:" cannot hit the front
    // of a longer one. The first line of a state has no newline before it and cannot be replaced
    // this way. A line that is not found fails the test, but the state still comes back with its
    // text unchanged.
    std::size_t at = bytes.find("\n" + from + "\n");
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        bytes.replace(at + 1, from.size(), to);
    // With a checksum that fits the new bytes, a refusal is about the header's text and not about
    // a damaged state.
    return withChecksum(bytes);
}

// The header's value of KEY.
std::string headerValue(const std::string& state, const std::string& key)
{
    // The 3 covers the newline, the colon and the space around the key. The key must be there,
    // below the first line, since the result of find is used unchecked.
    std::size_t at = state.find("\n" + key + ": ") + key.size() + 3;
    return state.substr(at, state.find('\n', at) - at);
}

// The same world at another generation with `rows` rows of zeros behind it,
// packed as the lab packs a state: a few hundred kilobytes that unpack to
// 68 bytes a row.
std::string withZeroRows(const std::string& state, std::int32_t generation, long rows)
{
    std::string data = headerValue(state, "data");
    // The value is "zlib", the packed length and the unpacked length. Searching from 5 steps over
    // "zlib " to the space between the numbers: in "zlib 812 9000" that is at 8, and the text
    // after it gives 9000.
    std::size_t space = data.find(' ', 5);
    std::size_t wholeLength = std::stoul(data.substr(space + 1));
    std::size_t dataStart = state.find("\ndata: ") + 1;
    dataStart = state.find('\n', dataStart) + 1;
    std::string whole(wholeLength, '\0');
    uLongf length = static_cast<uLongf>(whole.size());
    // The packed bytes start right behind the data line and end four bytes before the state does,
    // where the checksum sits.
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(whole.data()), &length,
                         reinterpret_cast<const Bytef*>(state.data() + dataStart), state.size() - 4 - dataStart),
              Z_OK);
    constexpr std::size_t ROW_BYTES = 68;
    // The old rows lie at the end of the unpacked bytes, so cutting their count times 68 leaves
    // the world alone for the zeros to follow.
    whole.resize(wholeLength - std::stoul(headerValue(state, "rows")) * ROW_BYTES);
    // The generation is stored at offset 4, lowest byte first: 5,000,000 is 0x4C4B40 and goes in
    // as 40 4B 4C 00. The header gets the same number further down, so the two agree.
    for (int shift = 0; shift < 32; shift += 8)
        whole[4 + shift / 8] = static_cast<char>((static_cast<std::uint32_t>(generation) >> shift) & 0xFF);

    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, Z_BEST_COMPRESSION), Z_OK);
    std::string packed;
    char out[1 << 16];
    // One mebibyte of zeros is fed over and over, so the test need not hold the rows itself:
    // 4,194,304 rows of 68 bytes are 285,212,672 bytes, which is 272 rounds.
    std::string zeros(1 << 20, '\0');
    auto pack = [&](const char* bytes, std::size_t size, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
        stream.avail_in = static_cast<uInt>(size);
        // A full output buffer may mean that deflate has more to give, so it is called again until
        // it leaves room. By then it has taken all the input, and the next piece can be set.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            packed.append(out, sizeof out - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    pack(whole.data(), whole.size(), Z_NO_FLUSH);
    std::size_t rowBytes = static_cast<std::size_t>(rows) * ROW_BYTES;
    for (std::size_t done = 0; done < rowBytes; done += zeros.size())
        pack(zeros.data(), std::min(zeros.size(), rowBytes - done), Z_NO_FLUSH);
    // Finishing without input brings out what deflate still holds and closes the stream; this has
    // to come before deflateEnd, which throws pending output away.
    pack(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);

    std::string header = state.substr(0, dataStart);
    // The old value is measured in the untouched state, so the span replaced is right even when
    // the new number has more digits, as when 100 becomes 5000000.
    header.replace(header.find("\ngeneration: ") + 1, ("generation: " + headerValue(state, "generation")).size(),
                   "generation: " + std::to_string(generation));
    header.replace(header.find("\nrows: ") + 1, ("rows: " + headerValue(state, "rows")).size(),
                   "rows: " + std::to_string(rows));
    // Both lengths are the true ones, so a reader gets as far as the rows and does not stop at a
    // length that is wrong.
    header.replace(header.find("\ndata: ") + 1, ("data: " + data).size(),
                   "data: zlib " + std::to_string(packed.size()) + " " + std::to_string(whole.size() + rowBytes));
    return withChecksum(header + packed + "0000");
}

// Gives each test an empty folder and a real state to spoil, so that the one altered part is all
// that sets it apart from a state the lab accepts.
struct HostileState : testing::Test {
    fs::path folder;
    std::string good;
    void SetUp() override
    {
        folder = freshFolder("hostile");
        // The only checkpoint falls on the last turn, 100, which gives the file its "g100". If the
        // run fails, the assertion keeps the test body from starting without a state.
        ASSERT_EQ(runLab({"run", GARDEN_FILE, "--turns", "100", "--checkpoint-every", "100", "--out",
                          (folder / "first").string()})
                      .status,
                  0);
        good = readBytes(folder / "first" / "garden-g100.state");
    }
};

TEST_F(HostileState, ARunNameThatIsNoPlainFileNameIsRefusedAndNothingIsWritten)
{
    // what a name must not do; the file that would be written in the folder
    // beside "out" shows where a name once reached
    fs::create_directories(folder / "victim");
    writeBytes(folder / "victim" / "important.csv", "kept\n");
    struct Case {
        std::string line;
        std::string says;
    };
    // The third name starts with a dot as well but is refused for its backslashes, so separators
    // are reported first. The name of 201 bytes is one past the limit; the 200 tried at the end of
    // the test is the limit itself.
    const std::vector<Case> cases = {
        {"run: /../victim/important", "the header's run \"/../victim/important\" cannot name files: it holds a / or \\"},
        {"run: " + (folder / "victim" / "important").string(), "cannot name files: it holds a / or \\"},
        {"run: ..\\\\victim\\\\important", "cannot name files: it holds a / or \\"},
        {"run: ..", "the header's run \"..\" cannot name files: it starts with a dot"},
        {"run: .hidden", "the header's run \".hidden\" cannot name files: it starts with a dot"},
        {"run:", "the header's run \"\" cannot name files: it is empty"},
        {"run: " + std::string(201, 'x'), "cannot name files: it is longer than 200 bytes"},
        {"run: \x1b]0;title\x07\x1b[2J",
         "the header's run \"\\x1b]0;title\\x07\\x1b[2J\" cannot name files: it holds a control byte or bytes that are "
         "not UTF-8 text"},
        {"file: examples/\x1b[2Jgarden.gnt", "the header's file holds a control byte or bytes that are not UTF-8 text"},
        {"changes: garden=0\x1b[2J", "the header's changes are not KEY=VALUE settings one space apart"},
    };
    fs::path out = folder / "out";
    for (const Case& c : cases) {
        // The start of the new line tells which line of the good state it replaces. The run had no
        // changes, so that line is the bare "changes:".
        std::string from = c.line.rfind("run:", 0) == 0 ? "run: garden"
                           : c.line.rfind("file:", 0) == 0 ? "file: " + GARDEN_FILE
                                                           : "changes:";
        fs::path state = folder / "hostile.state";
        writeBytes(state, withLine(good, from, c.line));
        // Five-turn checkpoints over ten turns give a wrongly accepted state several files to
        // write, which the checks after the loop would find.
        LabExit exit = runLab({"resume", state.string(), "--turns", "10", "--checkpoint-every", "5", "--out", out.string()});
        EXPECT_EQ(exit.status, 2) << c.line;
        EXPECT_EQ(exit.errors.rfind("genota-lab: " + state.string() + ": ", 0), 0u) << exit.errors;
        EXPECT_NE(exit.errors.find(c.says), std::string::npos) << exit.errors;
        // The first newline is also the last byte, so the message is exactly one ended line.
        EXPECT_EQ(exit.errors.find('\n'), exit.errors.size() - 1) << "one line";
        EXPECT_EQ(exit.errors.find('\x1b'), std::string::npos) << "no terminal command";
    }
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(folderFiles(folder / "victim").size(), 1u);
    EXPECT_EQ(readBytes(folder / "victim" / "important.csv"), "kept\n");

    // a name of the longest kind still names a run's files
    std::string longest(200, 'x');
    writeBytes(folder / "long.state", withLine(good, "run: garden", "run: " + longest));
    // The turns count on from the state's own generation: 100 and 10 more end at 110.
    LabExit exit = runLab({"resume", (folder / "long.state").string(), "--turns", "10", "--checkpoint-every", "5", "--out",
                           out.string()});
    ASSERT_EQ(exit.status, 0) << exit.errors;
    EXPECT_TRUE(fs::exists(out / (longest + ".csv")));
    EXPECT_TRUE(fs::exists(out / (longest + "-g110.state")));
}

TEST_F(HostileState, InspectShowsTheHeaderTextsEscaped)
{
    std::string state = withLine(good, "run: garden", "run: \x1b]0;title\x07\x1b[2J");
    // The literal is split because a hex escape takes in every hex digit after it, and the 2 would
    // join \x9b. The two bytes before it are a whole UTF-8 letter, which leaves 0x9b on its own
    // and invalid.
    state = withLine(state, "file: " + GARDEN_FILE, "file: caf\xc3\xa9\x9b" "2J.gnt");
    writeBytes(folder / "hostile.state", state);
    std::string printed = (folder / "printed.txt").string();
    // The shell catches standard output in a file, and the single quotes keep a path with spaces
    // in one piece.
    int status = std::system(
        ("'" LAB_PROGRAM "' inspect '" + (folder / "hostile.state").string() + "' > '" + printed + "'").c_str());
    ASSERT_EQ(status, 0);
    std::string text = readBytes(printed);
    std::vector<std::string> lines = textLines(text);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[1], "run: \\x1b]0;title\\x07\\x1b[2J");
    EXPECT_EQ(lines[2], "file: caf\xc3\xa9\\x9b" "2J.gnt") << "UTF-8 text passes, a stray byte shows as \\xNN";
    // The cast matters where char is signed: the bytes of the UTF-8 letter would be negative there
    // and fail the comparison.
    for (char c : text)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "byte " << int(c);
}

// inspect in a process of its own, for what it took at its largest.
struct Measured {
    // The exit code, or 128 plus the signal's number when a signal ended the process, so a kill by
    // signal 9 shows as 137.
    int status;
    long peakKilobytes;
};

Measured inspectMeasured(const fs::path& state)
{
    pid_t pid = fork();
    if (pid == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execl(LAB_PROGRAM, LAB_PROGRAM, "inspect", state.c_str(), static_cast<char*>(nullptr));
        // Reached only if the program could not be started. _exit leaves without running the exit
        // handlers and buffers copied from the test process.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so earlier and larger runs of the lab do not
    // count towards the peak.
    wait4(pid, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_maxrss};
}

TEST_F(HostileState, ASmallStateDeclaringMillionsOfRowsIsRefusedWithoutHoldingThem)
{
    // 2^22 rows of zeros in a few hundred kilobytes: their generations do not increase
    constexpr long ROWS = 1L << 22;
    fs::path state = folder / "rows.state";
    // Generation 5,000,000 is above the 4,194,304 rows declared, so the row count alone does not
    // contradict it.
    writeBytes(state, withZeroRows(good, 5'000'000, ROWS));
    EXPECT_LT(fs::file_size(state), 1'000'000u);
    LabExit exit = runLab({"inspect", state.string()});
    EXPECT_EQ(exit.status, 2);
    // Row 1 may be of generation 0, but row 2 is of 0 again and does not come after it. Naming row
    // 2 shows that the check stops there, with millions of rows still to come.
    EXPECT_EQ(exit.errors, "genota-lab: " + state.string()
                               + ": the binary state's row 2 is of generation 0, not after the row before it\n");
    Measured measured = inspectMeasured(state);
    EXPECT_EQ(measured.status, 2);
    // the rows alone would be 272 MiB unpacked, and more again as rows
    EXPECT_LT(measured.peakKilobytes, 150 * 1024) << "kilobytes at the largest";
}

} // namespace
