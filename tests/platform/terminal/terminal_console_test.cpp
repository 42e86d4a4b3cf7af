// The terminal console in this process: on pipes and files, where a key is a
// byte, and on a pseudo-terminal, where keys come raw and lines come edited.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <csignal>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/terminal/terminal_console.h"
#include "support/allocation_counter.h"
#include "screen/display_surface.h"

namespace {

// The surface the program would draw, the one the console shows.
std::unique_ptr<DisplaySurface> shownSurface = std::make_unique<DisplaySurface>();
DisplaySurface& surface = *shownSurface;

// Everything that has reached a descriptor by now, without waiting for more.
std::string drain(int fd)
{
    std::string bytes;
    pollfd ready{fd, POLLIN, 0};
    char chunk[4096];
    while (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN)) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

// Reads until the text has arrived; a guard against hangs, not a timing.
bool awaitText(int fd, std::string& seen, const std::string& text)
{
    for (int tries = 0; tries < 300 && seen.find(text) == std::string::npos; ++tries) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) == 1) {
            char chunk[4096];
            ssize_t got = read(fd, chunk, sizeof chunk);
            if (got > 0)
                seen.append(chunk, static_cast<std::size_t>(got));
        }
    }
    return seen.find(text) != std::string::npos;
}

void put(int fd, const std::string& bytes)
{
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

struct PipeConsoleTest : ::testing::Test {
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    std::unique_ptr<Console> terminal;

    void SetUp() override
    {
        ASSERT_EQ(pipe(input), 0);
        ASSERT_EQ(pipe(output), 0);
        terminal = openTerminalConsole(input[0], output[1], surface);
        leaveGraphics(surface);
    }

    void TearDown() override
    {
        terminal.reset();
        for (int fd : {input[0], input[1], output[0], output[1]})
            if (fd >= 0)
                close(fd);
    }

    void endInput()
    {
        close(input[1]);
        input[1] = -1;
    }
};

TEST_F(PipeConsoleTest, WordReadLeavesItsLineWhileKeysReadOnAndFlushDropsIt)
{
    put(input[1], "saved.gnt rest of it\nAB\r\nline two\r\n");
    endInput();
    std::string text;
    ASSERT_TRUE(terminal->readWord(text));
    EXPECT_EQ(text, "saved.gnt");
    EXPECT_TRUE(terminal->keyReady());
    EXPECT_EQ(terminal->readKey(false), 'A');
    ASSERT_TRUE(terminal->readWord(text));
    EXPECT_EQ(text, "rest");
    terminal->flush();
    EXPECT_EQ(terminal->readKey(false), 'B');
    EXPECT_EQ(terminal->readKey(false), '\r');
    EXPECT_EQ(terminal->readKey(false), '\n');
    ASSERT_TRUE(terminal->readLine(text));
    EXPECT_EQ(text, "line two");
    EXPECT_FALSE(terminal->readLine(text));
    EXPECT_FALSE(terminal->readWord(text));
    EXPECT_EQ(terminal->readKey(false), END_OF_INPUT);
    EXPECT_FALSE(terminal->keyReady());
    EXPECT_EQ(drain(output[0]), "");
}

TEST_F(PipeConsoleTest, LinesEndAtLineFeedWithOneCarriageReturnDropped)
{
    put(input[1], "a\rb\r\n\r\n\r\r\nlast");
    endInput();
    std::string line;
    const char* expected[] = {"a\rb", "", "\r", "last"};
    for (const char* text : expected) {
        ASSERT_TRUE(terminal->readLine(line));
        EXPECT_EQ(line, text);
    }
    EXPECT_FALSE(terminal->readLine(line));
}

TEST_F(PipeConsoleTest, KeyIsReadyOnlyWhenAByteHasCome)
{
    EXPECT_FALSE(terminal->keyReady());
    put(input[1], "k");
    EXPECT_TRUE(terminal->keyReady());
    EXPECT_TRUE(terminal->keyReady());
    EXPECT_EQ(terminal->readKey(false), 'k');
    EXPECT_FALSE(terminal->keyReady());
    // an escape sequence from a pipe is just bytes
    put(input[1], "\x1b[A");
    EXPECT_EQ(terminal->readKey(false), 0x1B);
    EXPECT_EQ(terminal->readKey(false), '[');
    EXPECT_EQ(terminal->readKey(false), 'A');
}

TEST_F(PipeConsoleTest, EchoedKeyGoesOutAsItCameAndLinesAreNotEchoed)
{
    put(input[1], "y\nname\n");
    EXPECT_EQ(terminal->readKey(true), 'y');
    EXPECT_EQ(terminal->readKey(true), '\n');
    std::string line;
    ASSERT_TRUE(terminal->readLine(line));
    terminal->write("Seed [33]: ");
    EXPECT_EQ(drain(output[0]), "y\nSeed [33]: ");
}

TEST_F(PipeConsoleTest, NothingIsWrittenForGraphics)
{
    enterGraphics(surface);
    terminal->displayModeChanged();
    placeText(surface, 1, 16);
    writeText(surface, "-Energy");
    terminal->present(Present::WHEN_DUE);
    EXPECT_FALSE(terminal->keyReady());
    terminal->present(Present::NOW);
    put(input[1], "x");
    EXPECT_EQ(terminal->readKey(false), 'x');
    leaveGraphics(surface);
    terminal->displayModeChanged();
    EXPECT_EQ(drain(output[0]), "");
}

TEST_F(PipeConsoleTest, KeyPollDoesNotAllocate)
{
    enterGraphics(surface);
    terminal->displayModeChanged();
    put(input[1], "abc");
    long allocationsBefore = allocationsSoFar();
    int keys = 0;
    for (int turn = 0; turn < 1000; ++turn)
        if (terminal->keyReady())
            keys += terminal->readKey(false) != END_OF_INPUT;
    long made = allocationsSoFar() - allocationsBefore;
    EXPECT_EQ(keys, 3);
    EXPECT_EQ(made, 0);
}

// How long an idle takes, in milliseconds of the steady clock, and what it
// said of the keys.
long idleMs(Console& console, int milliseconds, bool untilKey, bool& keyReady)
{
    auto start = std::chrono::steady_clock::now();
    keyReady = console.idle(milliseconds, untilKey);
    auto took = std::chrono::steady_clock::now() - start;
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
}

// A slowed run waits here for its turn. It may end early only for the key it
// can take, and must not spin on one it may not or on an ended input.
struct IdleCase {
    const char* name;
    const char* waiting; // already in the input
    bool ended;
    bool untilKey;
    bool whole; // the whole time passes, else it returns at once
};

const IdleCase IDLE_CASES[] = {
    {"NothingComes", "", false, true, true},
    {"AKeyIsThere", "k", false, true, false},
    {"AKeyMayNotBeTaken", "k", false, false, true},
    {"TheInputHasEnded", "", true, true, true},
};

struct PipeIdleTest : PipeConsoleTest, ::testing::WithParamInterface<IdleCase> {};

TEST_P(PipeIdleTest, WaitsForItsKeyOrTheTime)
{
    const IdleCase& c = GetParam();
    enterGraphics(surface);
    terminal->displayModeChanged();
    put(input[1], c.waiting);
    if (c.ended)
        endInput();
    bool told = false;
    long took = idleMs(*terminal, 200, c.untilKey, told);
    if (c.whole) {
        EXPECT_GE(took, 190);
    } else {
        EXPECT_LT(took, 150);
    }
    bool waiting = *c.waiting != '\0';
    EXPECT_EQ(told, c.untilKey && waiting);
    // the key, if any, is still there to be read
    EXPECT_EQ(terminal->keyReady(), waiting);
}

INSTANTIATE_TEST_SUITE_P(Idle, PipeIdleTest, ::testing::ValuesIn(IDLE_CASES),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PipeConsoleTest, IdleEndsWhenTheKeyComesAndAllocatesNothing)
{
    enterGraphics(surface);
    terminal->displayModeChanged();
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        put(input[1], "A");
    });
    long allocationsBefore = allocationsSoFar();
    bool told = false;
    long took = idleMs(*terminal, 5000, true, told);
    long made = allocationsSoFar() - allocationsBefore;
    typist.join();
    EXPECT_TRUE(told);
    EXPECT_GE(took, 40);
    EXPECT_LT(took, 2500);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(terminal->readKey(false), 'A');
}

TEST(FileConsole, LongLinesAreReadWholeAndNothingAfterThemIsLost)
{
    std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "terminal-console-long-input";
    std::string longLine(100000, 'n');
    longLine[50000] = ' ';
    {
        std::ofstream out(file, std::ios::binary);
        out << longLine << "\r\nK" << longLine << "\nend";
    }
    int fd = open(file.c_str(), O_RDONLY);
    int nothing = open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    {
        std::unique_ptr<Console> terminal = openTerminalConsole(fd, nothing, surface);
        std::string text;
        ASSERT_TRUE(terminal->readWord(text));
        EXPECT_EQ(text, longLine.substr(0, 50000));
        EXPECT_EQ(terminal->readKey(false), 'K');
        terminal->flush();
        ASSERT_TRUE(terminal->readLine(text));
        EXPECT_EQ(text, longLine);
        ASSERT_TRUE(terminal->readLine(text));
        EXPECT_EQ(text, "end");
        EXPECT_FALSE(terminal->readLine(text));
    }
    close(fd);
    close(nothing);
    std::filesystem::remove(file);
}

// The console on the slave side of a pseudo-terminal; the test types on the
// master side and reads what the terminal shows there.
struct PtyConsoleTest : ::testing::Test {
    int master = -1;
    int slave = -1;
    termios before{};
    std::unique_ptr<Console> terminal;
    std::string shown;

    void SetUp() override
    {
        winsize size{25, 80, 0, 0};
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
        ASSERT_EQ(tcgetattr(slave, &before), 0);
        leaveGraphics(surface);
        terminal = openTerminalConsole(slave, slave, surface, environment());
    }

    // the status line alone, whatever the tests' own terminal is
    virtual const char* const* environment() const
    {
        static const char* const statusLineOnly[] = {"TERM=xterm-256color", "GENOTA_TERMINAL_PICTURE=off", nullptr};
        return statusLineOnly;
    }

    void TearDown() override
    {
        terminal.reset();
        close(master);
        close(slave);
    }

    termios now() const
    {
        termios settings{};
        tcgetattr(slave, &settings);
        return settings;
    }
};

bool sameSettings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST_F(PtyConsoleTest, FunctionAndCursorKeysComeAsZeroThenTheScanCode)
{
    put(master, "\x1b[A" "\x1b[18~" "\x1bOP" "q");
    const int expected[] = {0, 0x48, 0, 0x41, 0, 0x3B, 'q'};
    for (int code : expected) {
        EXPECT_TRUE(terminal->keyReady());
        EXPECT_EQ(terminal->readKey(false), code);
    }
    EXPECT_FALSE(terminal->keyReady());
}

TEST_F(PtyConsoleTest, LoneEscapeAndBackspace)
{
    put(master, "\x1b");
    EXPECT_EQ(terminal->readKey(false), 0x1B);
    put(master, "\x7f");
    EXPECT_EQ(terminal->readKey(false), 0x08);
}

TEST_F(PtyConsoleTest, KeysAreNotEchoedByTheTerminalButByTheProgramWhenAsked)
{
    // typed once the terminal gives keys, as a user types after the question
    EXPECT_FALSE(terminal->keyReady());
    put(master, "qr");
    EXPECT_EQ(terminal->readKey(false), 'q');
    EXPECT_EQ(terminal->readKey(true), 'r');
    put(master, "\x1b[A");
    EXPECT_EQ(terminal->readKey(true), 0);
    EXPECT_EQ(terminal->readKey(true), 0x48);
    terminal->write("|");
    ASSERT_TRUE(awaitText(master, shown, "|"));
    EXPECT_EQ(shown, "r|");
}

TEST_F(PtyConsoleTest, LinesAreEditedAndEchoedByTheTerminal)
{
    put(master, "12\x7f" "5\n");
    std::string line;
    ASSERT_TRUE(terminal->readLine(line));
    EXPECT_EQ(line, "15");
    EXPECT_TRUE(awaitText(master, shown, "12\b \b5\r\n"));
    // a key after a line is read raw again
    put(master, "z");
    EXPECT_EQ(terminal->readKey(false), 'z');
}

TEST_F(PtyConsoleTest, EndOfInputAtALineEndsIt)
{
    put(master, "\x04");
    std::string line;
    EXPECT_FALSE(terminal->readLine(line));
    EXPECT_EQ(terminal->readKey(false), END_OF_INPUT);
}

TEST_F(PtyConsoleTest, SettingsAreBackWhenTheConsoleGoes)
{
    put(master, "k");
    EXPECT_EQ(terminal->readKey(false), 'k');
    EXPECT_EQ(now().c_lflag & (ICANON | ECHO), 0u);
    put(master, "line\n");
    std::string line;
    ASSERT_TRUE(terminal->readLine(line));
    EXPECT_EQ(now().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    terminal.reset();
    EXPECT_TRUE(sameSettings(now(), before));
}

TEST_F(PtyConsoleTest, GraphicsShowTheStatusLineAndTextModeClearsTheScreen)
{
    enterGraphics(surface);
    terminal->displayModeChanged();
    ASSERT_TRUE(awaitText(master, shown, "\x1b[?7l\x1b[?25l\x1b[H\x1b[2J"));
    placeText(surface, 1, 16);
    writeText(surface, "-Energy");
    terminal->present(Present::WHEN_DUE);
    EXPECT_FALSE(terminal->keyReady());
    ASSERT_TRUE(awaitText(master, shown, "\x1b[1;1H               -Energy\x1b[K\x1b[J"));

    // before it waits for a key the program has the screen brought up to
    // date, however soon after the last refresh
    placeText(surface, 1, 16);
    writeText(surface, "-Age   ");
    // the key comes either way, so that a failure cannot hang the test
    bool refreshed = false;
    std::thread typist([&] {
        std::string seen;
        refreshed = awaitText(master, seen, "-Age");
        put(master, "k");
        shown += seen;
    });
    terminal->present(Present::NOW);
    EXPECT_EQ(terminal->readKey(false), 'k');
    typist.join();
    EXPECT_TRUE(refreshed);

    // the help page is shown whole
    setDrawPage(surface, 1);
    clearPage(surface);
    showPage(surface, 1);
    placeText(surface, 3, 3);
    writeText(surface, "HELP SCREEN");
    bool helpShown = false;
    std::thread reader([&] {
        std::string seen;
        helpShown = awaitText(master, seen, "\x1b[3;1H  HELP SCREEN\x1b[K\x1b[4;1H");
        put(master, " ");
        shown += seen;
    });
    terminal->present(Present::NOW);
    EXPECT_EQ(terminal->readKey(false), ' ');
    reader.join();
    EXPECT_TRUE(helpShown);
    EXPECT_NE(shown.find("\x1b[25;1H\x1b[K\x1b[J"), std::string::npos);

    leaveGraphics(surface);
    terminal->displayModeChanged();
    EXPECT_TRUE(awaitText(master, shown, "\x1b[?7h\x1b[?25h\x1b[H\x1b[2J"));
}

// What the terminal shows once the program's drawing and then the marker
// have been written: the marker follows whatever the console wrote before.
std::string shownUpTo(int master, Console& terminal, const char* marker)
{
    terminal.write(marker);
    std::string seen;
    EXPECT_TRUE(awaitText(master, seen, marker));
    return seen;
}

// Only present shows the page: key reads and waits leave it as it was last
// shown, and a turn's present waits for the refresh to come due.
TEST_F(PtyConsoleTest, OnlyPresentShowsThePageAndATurnsPresentIsPaced)
{
    enterGraphics(surface);
    terminal->displayModeChanged();
    ASSERT_TRUE(awaitText(master, shown, "\x1b[?7l\x1b[?25l\x1b[H\x1b[2J"));
    placeText(surface, 1, 16);
    writeText(surface, "-Energy");
    put(master, "k");
    EXPECT_TRUE(terminal->keyReady());
    EXPECT_EQ(terminal->readKey(false), 'k');
    EXPECT_FALSE(terminal->idle(120, true));
    EXPECT_EQ(shownUpTo(master, *terminal, "|"), "|");

    // the first refresh after the switch to graphics is due at once; the
    // next turn's comes too soon after it to be shown
    EXPECT_TRUE(terminal->present(Present::WHEN_DUE));
    placeText(surface, 1, 16);
    writeText(surface, "-Age   ");
    EXPECT_FALSE(terminal->present(Present::WHEN_DUE));
    std::string refreshed = shownUpTo(master, *terminal, "|");
    EXPECT_NE(refreshed.find("-Energy"), std::string::npos);
    EXPECT_EQ(refreshed.find("-Age"), std::string::npos);
    EXPECT_TRUE(terminal->present(Present::NOW));
    EXPECT_NE(shownUpTo(master, *terminal, "|").find("-Age"), std::string::npos);
}

TEST_F(PtyConsoleTest, KeyPollDoesNotAllocateWhileGraphicsAreShown)
{
    enterGraphics(surface);
    terminal->displayModeChanged();
    put(master, "ab\x1b[A");
    long allocationsBefore = allocationsSoFar();
    int keys = 0;
    for (int turn = 0; turn < 1000; ++turn) {
        placeText(surface, 1, 25);
        writeText(surface, turn % 2 ? "1" : "2");
        terminal->present(Present::WHEN_DUE);
        if (terminal->keyReady())
            keys += terminal->readKey(false) != END_OF_INPUT;
    }
    long made = allocationsSoFar() - allocationsBefore;
    EXPECT_EQ(keys, 4);
    EXPECT_EQ(made, 0);
}

// The same with the field's picture under the status line.
struct PtyPictureTest : PtyConsoleTest {
    const char* const* environment() const override
    {
        static const char* const truecolour[] = {"TERM=xterm-256color", "COLORTERM=truecolor", nullptr};
        return truecolour;
    }

    // Reads a key typed once the text has been shown, so that the console
    // must show it when the program presents the page before it waits.
    bool shownBeforeTheWait(const std::string& text)
    {
        bool seen = false;
        std::thread typist([&] {
            std::string got;
            seen = awaitText(master, got, text);
            put(master, "k");
            shown += got;
        });
        // read meanwhile: a whole picture is more than the terminal holds
        terminal->present(Present::NOW);
        EXPECT_EQ(terminal->readKey(false), 'k');
        typist.join();
        return seen;
    }
};

TEST_F(PtyPictureTest, KeyPollDoesNotAllocateWhileThePictureIsShown)
{
    enterGraphics(surface);
    terminal->displayModeChanged();
    put(master, "ab\x1b[A");
    long allocationsBefore = allocationsSoFar();
    int keys = 0;
    for (int turn = 0; turn < 1000; ++turn) {
        setDrawColour(surface, turn % 16);
        fillBox(surface, turn % 600, turn % 300, turn % 600 + 2, turn % 300 + 2);
        terminal->present(Present::WHEN_DUE);
        if (terminal->keyReady())
            keys += terminal->readKey(false) != END_OF_INPUT;
    }
    long made = allocationsSoFar() - allocationsBefore;
    EXPECT_EQ(keys, 4);
    EXPECT_EQ(made, 0);
    // the picture was shown meanwhile
    EXPECT_TRUE(awaitText(master, shown, "\x1b[25;"));
}

TEST_F(PtyPictureTest, ThePictureFollowsTheTerminalsSize)
{
    enterGraphics(surface);
    setDrawColour(surface, 15);
    fillBox(surface, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    terminal->displayModeChanged();
    // 80 x 25: 64 x 24 cells from column 9 of row 2 down to row 25
    ASSERT_TRUE(shownBeforeTheWait("\x1b[25;9H"));
    EXPECT_NE(shown.find("\x1b[2;9H"), std::string::npos);

    winsize larger{40, 100, 0, 0};
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &larger), 0);
    raise(SIGWINCH);
    shown.clear();
    // 100 x 39 cells, the whole width: the screen is cleared and drawn anew
    ASSERT_TRUE(shownBeforeTheWait("\x1b[38;1H"));
    EXPECT_NE(shown.find("\x1b[H\x1b[2J"), std::string::npos);
    EXPECT_NE(shown.find("\x1b[2;1H"), std::string::npos);
    EXPECT_EQ(shown.find("\x1b[39;1H"), std::string::npos);

    winsize tiny{12, 39, 0, 0};
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &tiny), 0);
    raise(SIGWINCH);
    shown.clear();
    placeText(surface, 1, 1);
    writeText(surface, "tiny");
    ASSERT_TRUE(shownBeforeTheWait("\x1b[1;1Htiny\x1b[K\x1b[J"));
    EXPECT_EQ(shown.find("\x1b[2;"), std::string::npos);
}

} // namespace
