// genota9 on a pseudo-terminal ended by SIGINT, SIGTERM or SIGHUP in each of
// its states: the dialogue, the run, the help page and the summary. It ends
// by the signal, the terminal's settings are as they were before it started,
// a cursor hidden for graphics is shown again, and backup.gnt is whole.
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/genota_process.h"
#include "driver/session_text.h"
#include "spawn.h"

namespace fs = std::filesystem;

namespace {

enum class State { DIALOGUE, RUN, HELP_PAGE, SUMMARY };

struct SignalCase {
    const char* name;
    State state;
    int signalNumber;
};

const SignalCase SIGNAL_CASES[] = {
    {"dialogue_int", State::DIALOGUE, SIGINT},   {"dialogue_term", State::DIALOGUE, SIGTERM},
    {"dialogue_hup", State::DIALOGUE, SIGHUP},   {"run_int", State::RUN, SIGINT},
    {"run_term", State::RUN, SIGTERM},           {"run_hup", State::RUN, SIGHUP},
    {"help_int", State::HELP_PAGE, SIGINT},      {"help_term", State::HELP_PAGE, SIGTERM},
    {"help_hup", State::HELP_PAGE, SIGHUP},      {"summary_int", State::SUMMARY, SIGINT},
    {"summary_term", State::SUMMARY, SIGTERM},   {"summary_hup", State::SUMMARY, SIGHUP},
};

// A full store of bugs that cannot starve for 32000 turns and never breed:
// the run outlasts any test.
const std::string LONG_RUN = "noofbugs: 15998\r\nmaxenergy: 32767\r\ninitialenergy: 32000\r\n"
                             "breedage: 32767\r\n";

bool showsStatusLine(const std::string& output)
{
    return lastStatusLine(output).find("-Energy") != std::string::npos;
}

// From the start to the state the signal is sent in.
void reachState(PtySession& pty, State state)
{
    ASSERT_TRUE(expectText(pty, LOAD_QUESTION));
    if (state == State::DIALOGUE) {
        typeBytes(pty, "n");
        ASSERT_TRUE(expectText(pty, "Number of microbes"));
        return;
    }
    typeBytes(pty, "n");
    ASSERT_TRUE(expectText(pty, "Save settings to file ? (y/n) "));
    typeBytes(pty, "n");
    ASSERT_TRUE(expectOutput(pty, showsStatusLine));
    if (state == State::HELP_PAGE) {
        typeBytes(pty, "h");
        ASSERT_TRUE(expectText(pty, "HELP SCREEN"));
    } else if (state == State::SUMMARY) {
        typeBytes(pty, "A");
        ASSERT_TRUE(expectText(pty, "You aborted after "));
        ASSERT_TRUE(expectText(pty, "PRESS ANY KEY TO RESTART"));
    }
}

} // namespace

class SignalInEveryState : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalInEveryState, EndsAndLeavesTheTerminalSane)
{
    const SignalCase& signalCase = GetParam();
    fs::path folder = testFolder();
    writeBytes(folder / "long.gnt", LONG_RUN);
    PtySession pty;
    ASSERT_TRUE(startPty(pty, folder, {"long.gnt"}));
    reachState(pty, signalCase.state);
    if (HasFatalFailure())
        return;
    kill(pty.pid, signalCase.signalNumber);
    EXPECT_EQ(finishPty(pty), 128 + signalCase.signalNumber);
    EXPECT_TRUE(sameSettings(pty.before, settingsAfter(pty)));
    std::size_t hidden = pty.output.rfind("\x1b[?25l");
    if (hidden != std::string::npos) {
        EXPECT_NE(pty.output.find("\x1b[?25h", hidden), std::string::npos);
    }
    if (signalCase.state != State::DIALOGUE) {
        std::string backup = readBytes(folder / "backup.gnt");
        EXPECT_NE(backup.find("noofbugs: 15998\r\n"), std::string::npos);
        EXPECT_NE(backup.find("sizerndtype: 1\r\n"), std::string::npos);
    }
    EXPECT_EQ(folderListing(folder), signalCase.state == State::DIALOGUE ? "long.gnt " : "backup.gnt long.gnt ");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalInEveryState, testing::ValuesIn(SIGNAL_CASES),
                         [](const auto& testCase) { return std::string(testCase.param.name); });
