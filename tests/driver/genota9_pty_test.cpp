// genota9 on a real pseudo-terminal: the terminal echoes typed lines, keys
// come unechoed, function keys come as escape sequences, the run shows its
// status line, and the terminal's settings are back as they were at the end.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "genota_process.h"
#include "session_text.h"

namespace {

// Answers the dialogue of a fresh program with every default kept, and
// waits until the run shows its status line.
void startDefaultRun(PtySession& pty)
{
    ASSERT_TRUE(expectText(pty, LOAD_QUESTION));
    typeBytes(pty, "n");
    ASSERT_TRUE(expectText(pty, "Number of microbes  (<15998) [16] :"));
    // the terminal holds typed-ahead lines until the dialogue reads them
    std::string answers;
    for (char c : emptyAnswers())
        answers += c == '\n' ? '\r' : c;
    typeBytes(pty, answers);
    ASSERT_TRUE(expectText(pty, "Save settings to file ? (y/n) "));
    typeBytes(pty, "n");
    ASSERT_TRUE(expectOutput(pty, [](const std::string& out) { return lastStatusLine(out).find("-Energy") != std::string::npos; }));
}

bool statusLineHas(PtySession& pty, int column, const std::string& text)
{
    return expectOutput(pty, [&](const std::string& out) {
        std::string line = lastStatusLine(out);
        return line.size() >= column - 1 + text.size() && line.compare(column - 1, text.size(), text) == 0;
    });
}

std::string generationField(const std::string& output)
{
    std::string line = lastStatusLine(output);
    return line.size() > 24 ? line.substr(24, 8) : "";
}

bool isDigits(const std::string& text)
{
    std::size_t end = text.find(' ');
    std::string digits = text.substr(0, end);
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
}

// Leaves the summary and the next experiment with "@"; the program ends.
void quitAfterSummary(PtySession& pty, bool aborted, int bugsDefault = 16)
{
    ASSERT_TRUE(expectText(pty, aborted ? "You aborted after " : "All your bugs died after "));
    ASSERT_TRUE(expectText(pty, "PRESS ANY KEY TO RESTART"));
    typeBytes(pty, "x");
    ASSERT_TRUE(expectText(pty, LOAD_QUESTION));
    typeBytes(pty, "n");
    ASSERT_TRUE(expectText(pty, promptText("noofbugs", {{"noofbugs", bugsDefault}})));
    typeBytes(pty, "@\r");
}

void expectSaneEnd(PtySession& pty, int status)
{
    EXPECT_EQ(finishPty(pty), status);
    EXPECT_TRUE(sameSettings(pty.before, settingsAfter(pty)));
    // a cursor hidden for graphics is shown again
    std::size_t hidden = pty.output.rfind("\x1b[?25l");
    if (hidden != std::string::npos) {
        EXPECT_NE(pty.output.find("\x1b[?25h", hidden), std::string::npos);
    }
}

TEST(PtySession, TheRunCanBeWatchedSteeredPausedHiddenAndAborted)
{
    PtySession pty;
    ASSERT_TRUE(startPty(pty, freshFolder(), {}));
    startDefaultRun(pty);
    EXPECT_TRUE(statusLineHas(pty, 16, "-Energy"));
    // seeding shows generation 0, and without t it is not shown again
    EXPECT_EQ(generationField(pty.output), "0       ");

    typeBytes(pty, "t");
    ASSERT_TRUE(expectOutput(pty, [](const std::string& out) {
        return isDigits(generationField(out)) && generationField(out) != "0       ";
    }));
    std::string counted = generationField(pty.output);
    ASSERT_TRUE(expectOutput(pty, [&](const std::string& out) { return generationField(out) != counted; }));

    typeBytes(pty, "c");
    EXPECT_TRUE(statusLineHas(pty, 16, "-Age   "));
    typeBytes(pty, "C");
    EXPECT_TRUE(statusLineHas(pty, 16, "-Energy"));

    std::string averages = lastStatusLine(pty.output).substr(34);
    typeBytes(pty, "g");
    ASSERT_TRUE(expectOutput(pty, [&](const std::string& out) {
        std::string line = lastStatusLine(out);
        return line.size() > 34 && line.substr(34) != averages;
    }));

    typeBytes(pty, "h");
    ASSERT_TRUE(expectText(pty, "HELP SCREEN"));
    ASSERT_TRUE(expectText(pty, "(press <SPACE> to continue)"));
    // paused: abort keys and commands are dropped; the generation stands still
    typeBytes(pty, "A\x1b" "bt");
    typeBytes(pty, " ");
    ASSERT_TRUE(statusLineHas(pty, 16, "-Energy"));

    typeBytes(pty, "B");
    ASSERT_TRUE(expectText(pty, "\x1b[2;1H\x1b[K\x1b[3;1H\x1b[K"));
    typeBytes(pty, "A\x1b");
    typeBytes(pty, "b");
    ASSERT_TRUE(statusLineHas(pty, 16, "-Energy"));

    // F7's scan code is capital A's code: it ends the run at its second poll
    typeBytes(pty, "\x1b[18~");
    quitAfterSummary(pty, true);
    expectSaneEnd(pty, 0);
}

struct KeySession {
    const char* name;
    std::string opening; // typed during the run
    std::string awaited; // then seen
    std::string closing; // typed to leave what it opened and end the run
};

const KeySession KEY_SESSIONS[] = {
    {"UpArrowOpensHelp", "\x1b[A", "HELP SCREEN", " \x1b"},
    {"ApplicationUpArrowOpensHelp", "\x1bOA", "HELP SCREEN", " A"},
    {"BackspaceOpensHelp", "\x7f", "HELP SCREEN", " A"},
    {"CtrlHOpensHelp", "\x08", "HELP SCREEN", " A"},
    {"DigitFourShowsTheGeneration", "4", "", "\x1b"},
    {"LoneEscapeAborts", "", "", "\x1b"},
};

struct PtyKeyTest : ::testing::TestWithParam<KeySession> {};

TEST_P(PtyKeyTest, TerminalKeysBecomeThePcCodes)
{
    const KeySession& session = GetParam();
    PtySession pty;
    ASSERT_TRUE(startPty(pty, freshFolder(), {}));
    startDefaultRun(pty);
    typeBytes(pty, session.opening);
    if (!session.awaited.empty()) {
        ASSERT_TRUE(expectText(pty, session.awaited));
    }
    typeBytes(pty, session.closing);
    quitAfterSummary(pty, true);
    expectSaneEnd(pty, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, PtyKeyTest, ::testing::ValuesIn(KEY_SESSIONS),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct SignalSession {
    const char* name;
    int signalNumber;
    bool typed;    // Ctrl-C typed at the terminal rather than sent
    bool inRun;    // during the run (graphics) rather than at a question
    std::vector<std::string> arguments = {};
};

const SignalSession SIGNAL_SESSIONS[] = {
    {"CtrlCInTheRun", SIGINT, true, true},
    {"CtrlCAtAQuestion", SIGINT, true, false},
    {"TermInTheRun", SIGTERM, false, true},
    {"HangUpInTheRun", SIGHUP, false, true},
    {"TermAtTheDialogue", SIGTERM, false, false},
    // a slowed run spends its time waiting for its next turn
    {"CtrlCInASlowedRun", SIGINT, true, true, {"--speed", "2"}},
    {"TermInASlowedRun", SIGTERM, false, true, {"--speed=2"}},
};

struct PtySignalTest : ::testing::TestWithParam<SignalSession> {};

TEST_P(PtySignalTest, LeavesTheTerminalAsItWas)
{
    const SignalSession& session = GetParam();
    PtySession pty;
    ASSERT_TRUE(startPty(pty, freshFolder(), session.arguments));
    if (session.inRun) {
        startDefaultRun(pty);
    } else {
        ASSERT_TRUE(expectText(pty, LOAD_QUESTION));
        typeBytes(pty, "n");
        ASSERT_TRUE(expectText(pty, "Number of microbes"));
    }
    if (session.typed)
        typeBytes(pty, "\x03");
    else
        kill(pty.pid, session.signalNumber);
    expectSaneEnd(pty, 128 + session.signalNumber);
}

INSTANTIATE_TEST_SUITE_P(Signals, PtySignalTest, ::testing::ValuesIn(SIGNAL_SESSIONS),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

long abortedAfter(const std::string& output)
{
    const std::string before = "You aborted after ";
    std::size_t at = output.rfind(before);
    return at == std::string::npos ? -1 : std::stol(output.substr(at + before.size()));
}

// Five turns a second: the generation creeps on, never ahead of the clock,
// and the keys work while the run waits for its next turn.
TEST(PtySession, ASlowedRunKeepsItsPaceAndItsKeys)
{
    using Clock = std::chrono::steady_clock;
    constexpr long TURNS_PER_SECOND = 5;
    PtySession pty;
    ASSERT_TRUE(startPty(pty, freshFolder(), {"--speed", std::to_string(TURNS_PER_SECOND)}));
    ASSERT_TRUE(expectText(pty, LOAD_QUESTION));
    typeBytes(pty, "n");
    ASSERT_TRUE(expectText(pty, "Number of microbes  (<15998) [16] :"));
    std::string answers;
    for (char c : emptyAnswers())
        answers += c == '\n' ? '\r' : c;
    typeBytes(pty, answers);
    ASSERT_TRUE(expectText(pty, "Save settings to file ? (y/n) "));
    // the run starts after this, so the time since is at least the run's
    Clock::time_point started = Clock::now();
    typeBytes(pty, "n");
    // at most this many turns can have run by now: the count starts with
    // one turn at once, and again after each page that held the run
    int counts = 1;
    auto mostTurns = [&] {
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        return took.count() * TURNS_PER_SECOND / 1000 + counts;
    };
    ASSERT_TRUE(expectOutput(pty, [](const std::string& out) { return lastStatusLine(out).find("-Energy") != std::string::npos; }));

    typeBytes(pty, "t");
    ASSERT_TRUE(expectOutput(pty, [](const std::string& out) {
        return isDigits(generationField(out)) && std::stol(generationField(out)) >= 3;
    }));
    EXPECT_LE(std::stol(generationField(pty.output)), mostTurns());

    typeBytes(pty, "h");
    ASSERT_TRUE(expectText(pty, "HELP SCREEN"));
    typeBytes(pty, " ");
    ++counts;
    ASSERT_TRUE(statusLineHas(pty, 16, "-Energy"));
    typeBytes(pty, "c");
    EXPECT_TRUE(statusLineHas(pty, 16, "-Age   "));

    typeBytes(pty, "\x1b");
    ASSERT_TRUE(expectOutput(pty, [&](const std::string& out) {
        return out.find(" generations. ", pty.mark) != std::string::npos;
    }));
    long generations = abortedAfter(pty.output);
    EXPECT_GE(generations, 3);
    EXPECT_LE(generations, mostTurns());
    quitAfterSummary(pty, true);
    expectSaneEnd(pty, 0);
}

TEST(PtySession, TypedLinesAreEditedAndEchoedByTheTerminal)
{
    PtySession pty;
    ASSERT_TRUE(startPty(pty, freshFolder(), {}));
    ASSERT_TRUE(expectText(pty, LOAD_QUESTION));
    typeBytes(pty, "n");
    ASSERT_TRUE(expectText(pty, "n\r\n\r\nAnswer '@'"));
    ASSERT_TRUE(expectText(pty, "[16] :"));
    ASSERT_TRUE(waitForLineInput(pty));
    typeBytes(pty, "1599\x7f" "99\r");
    ASSERT_TRUE(expectText(pty, "Out of range !"));
    typeBytes(pty, "0\r");
    ASSERT_TRUE(expectText(pty, promptText("range")));
    std::string rest;
    for (int i = 1; i < 17; ++i)
        rest += "\r";
    typeBytes(pty, rest);
    ASSERT_TRUE(expectText(pty, "Save settings to file ? (y/n) "));
    typeBytes(pty, "Y");
    quitAfterSummary(pty, false, 0);
    expectSaneEnd(pty, 0);
}

TEST(PtySession, EndOfInputAtAQuestionEndsTheProgram)
{
    PtySession pty;
    ASSERT_TRUE(startPty(pty, freshFolder(), {}));
    ASSERT_TRUE(expectText(pty, LOAD_QUESTION));
    typeBytes(pty, "y");
    ASSERT_TRUE(expectText(pty, FILE_NAME_PROMPT.substr(1)));
    typeBytes(pty, "\x04");
    expectSaneEnd(pty, 0);
}

// Typed before the program is ready for a line, Ctrl-D arrives while keys are
// still read one by one, as a plain byte; it must end the program all the same.
TEST(PtySession, EndOfInputTypedAheadOfTheQuestionEndsTheProgram)
{
    PtySession pty;
    ASSERT_TRUE(startPty(pty, freshFolder(), {}));
    ASSERT_TRUE(expectText(pty, LOAD_QUESTION));
    ASSERT_TRUE(waitForKeyInput(pty));
    typeBytes(pty, "y\x04");
    expectSaneEnd(pty, 0);
}

// The graphics screen clears the terminal as the run starts, so a save that
// failed is told again in the summary, where it stays on screen.
TEST(PtySession, ASaveThatFailedIsToldAgainWithTheSummary)
{
    PtySession pty;
    ASSERT_TRUE(startPty(pty, freshFolder(), {}));
    ASSERT_TRUE(expectText(pty, LOAD_QUESTION));
    typeBytes(pty, "n");
    ASSERT_TRUE(expectText(pty, "Number of microbes  (<15998) [16] :"));
    std::string answers;
    for (char c : emptyAnswers())
        answers += c == '\n' ? '\r' : c;
    typeBytes(pty, answers);
    ASSERT_TRUE(expectText(pty, "Save settings to file ? (y/n) "));
    typeBytes(pty, "y");
    ASSERT_TRUE(expectText(pty, "Filename :"));
    typeBytes(pty, "missing/saved.gnt\r");
    ASSERT_TRUE(expectText(pty, "Could not save <missing/saved.gnt>"));
    ASSERT_TRUE(expectOutput(pty, [](const std::string& out) { return lastStatusLine(out).find("-Energy") != std::string::npos; }));
    typeBytes(pty, "\x1b");
    ASSERT_TRUE(expectText(pty, "PRESS ANY KEY TO RESTART"));
    // what the screen shows is what came after its last clear
    std::size_t cleared = pty.output.rfind("\x1b[2J");
    ASSERT_NE(cleared, std::string::npos);
    EXPECT_NE(pty.output.find("generations. \r\nCould not save <missing/saved.gnt>\r\n", cleared), std::string::npos)
        << pty.output.substr(cleared);
    typeBytes(pty, "x");
    ASSERT_TRUE(expectText(pty, LOAD_QUESTION));
    typeBytes(pty, "n");
    ASSERT_TRUE(expectText(pty, promptText("noofbugs")));
    typeBytes(pty, "@\r");
    expectSaneEnd(pty, 0);
}

// On a terminal the program ends with the cursor at the start of a line, so
// the shell's prompt is not glued to the last message or question; a line
// the terminal has echoed already ends there. Tails are compared as the
// screen shows them, carriage returns left out.
struct LastLine {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> steps; // awaited, then typed
    std::string tail;
    int status;
};

const LastLine LAST_LINES[] = {
    {"SyntaxMessage", {"a.gnt", "b.gnt"}, {}, "Syntax : genota9 ( filename )\n", 1},
    {"MissingFile", {"none.gnt"}, {}, "File <none.gnt> doesn't exist\n", 1},
    {"EndOfInputAtTheFileName", {}, {{LOAD_QUESTION, "y"}, {"Filename :", "\x04"}}, "\tFilename :\n", 0},
    {"EndOfInputAtAPrompt", {}, {{LOAD_QUESTION, "n"}, {"[16] :", "\x04"}}, "(<15998) [16] :\n", 0},
    {"AnsweredAt", {}, {{LOAD_QUESTION, "n"}, {"[16] :", "@\r"}}, "(<15998) [16] :@\n", 0},
};

struct PtyLastLineTest : ::testing::TestWithParam<LastLine> {};

TEST_P(PtyLastLineTest, EndsOnAFreshLine)
{
    const LastLine& session = GetParam();
    PtySession pty;
    ASSERT_TRUE(startPty(pty, freshFolder(), session.arguments));
    for (const auto& [awaited, typed] : session.steps) {
        ASSERT_TRUE(expectText(pty, awaited));
        // what the terminal echoes depends on the mode the bytes reach it in
        if (awaited == LOAD_QUESTION) {
            ASSERT_TRUE(waitForKeyInput(pty));
        } else {
            ASSERT_TRUE(waitForLineInput(pty));
        }
        typeBytes(pty, typed);
    }
    expectSaneEnd(pty, session.status);
    std::string shown;
    for (char c : pty.output)
        if (c != '\r')
            shown += c;
    ASSERT_GE(shown.size(), session.tail.size());
    EXPECT_EQ(shown.substr(shown.size() - session.tail.size()), session.tail) << testing::PrintToString(shown);
}

INSTANTIATE_TEST_SUITE_P(LastLines, PtyLastLineTest, ::testing::ValuesIn(LAST_LINES),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PtySession, ExtinctionFromACommandLineFile)
{
    PtySession pty;
    std::filesystem::path folder = freshFolder();
    writeBytes(folder / "dying.gnt", "noofbugs: 1\r\nininumber: 1\r\n");
    ASSERT_TRUE(startPty(pty, folder, {"dying.gnt"}));
    ASSERT_TRUE(expectText(pty, LOAD_QUESTION));
    typeBytes(pty, "n");
    ASSERT_TRUE(expectText(pty, "Number of microbes  (<15998) [1] :Gene range"));
    ASSERT_TRUE(expectText(pty, "Save settings to file ? (y/n) "));
    typeBytes(pty, "n");
    ASSERT_TRUE(expectText(pty, "All your bugs died after "));
    ASSERT_TRUE(expectText(pty, "PRESS ANY KEY TO RESTART"));
    typeBytes(pty, "x");
    ASSERT_TRUE(expectText(pty, LOAD_QUESTION));
    typeBytes(pty, "n");
    ASSERT_TRUE(expectText(pty, "Number of microbes  (<15998) [1] :"));
    typeBytes(pty, "@\r");
    expectSaneEnd(pty, 0);
}

} // namespace

namespace {

// The program is the leader of the terminal's session here, so no shell could
// take the terminal over and the stop is not carried out: the run must go on
// with its keys as before.
TEST(PtySession, CtrlZWithoutAShellLeavesTheRunAsItWas)
{
    PtySession pty;
    ASSERT_TRUE(startPty(pty, freshFolder(), {}));
    startDefaultRun(pty);
    typeBytes(pty, "\x1a");
    std::size_t resumedAt = pty.output.size();
    ASSERT_TRUE(expectOutput(pty, [&](const std::string& out) {
        return out.find("\x1b[2J\x1b[1;1H               -Energy", resumedAt) != std::string::npos;
    }));
    // a lone ESC, read raw, ends the run
    typeBytes(pty, "\x1b");
    quitAfterSummary(pty, true);
    expectSaneEnd(pty, 0);
}

} // namespace
