// The pace of a slowed run as a schedule from the start of its count, and
// the value of --speed.
#include <gtest/gtest.h>

#include <string>

#include "driver/turn_pace.h"

namespace {

constexpr long long SECOND = 1'000'000'000;
constexpr long long START = 5 * SECOND; // the clock's reading when the count starts

struct PaceCase {
    const char* name;
    long turnsPerSecond;
    long long turnsCounted;
    long long sinceStartNs;
    long long wait;
};

const PaceCase PACE_CASES[] = {
    {"FullSpeedNeverWaits", 0, 1000, 0, 0},
    {"FirstTurnRunsAtTheStart", 10, 0, 0, 0},
    {"SecondTurnWaitsATenth", 10, 1, 0, SECOND / 10},
    {"PartOfTheWaitGone", 10, 1, SECOND / 25, SECOND / 10 - SECOND / 25},
    {"DueToTheNanosecond", 10, 1, SECOND / 10, 0},
    // a slow turn is made up by the next: no wait while the run is behind
    {"BehindRunsAtOnce", 10, 3, SECOND / 2, 0},
    {"ThirdsOfASecond", 3, 2, 0, 666'666'666},
    {"OneTurnASecond", 1, 7, 6 * SECOND + 1, SECOND - 1},
    {"MostTurnsASecond", MOST_TURNS_PER_SECOND, 3, 0, 3'000},
    // a count of 9 * 10^12 turns times a billion would overflow 64 bits
    {"LongRunsDoNotOverflow", MOST_TURNS_PER_SECOND, 9'000'000'000'000LL, 8'999'999 * SECOND, SECOND},
};

struct PaceTest : ::testing::TestWithParam<PaceCase> {};

TEST_P(PaceTest, WaitsUntilTheNextTurnIsDue)
{
    const PaceCase& c = GetParam();
    TurnPace pace;
    pace.turnsPerSecond = c.turnsPerSecond;
    restartTurnCount(pace, START);
    pace.turnsCounted = c.turnsCounted;
    EXPECT_EQ(waitBeforeNextTurn(pace, START + c.sinceStartNs), c.wait);
    // a wait is never a restart: the count goes on from the same start
    EXPECT_EQ(pace.countStartNs, START);
    EXPECT_EQ(pace.turnsCounted, c.turnsCounted);
}

INSTANTIATE_TEST_SUITE_P(Schedule, PaceTest, ::testing::ValuesIn(PACE_CASES),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A run held (stopped, its window held) counts afresh instead of rushing
// through the turns it missed; a run a little behind catches up.
TEST(PaceLag, FarBehindTheCountStartsAgainFromNow)
{
    TurnPace pace;
    pace.turnsPerSecond = 10;
    restartTurnCount(pace, START);
    countTurn(pace);
    long long due = START + SECOND / 10;

    EXPECT_EQ(waitBeforeNextTurn(pace, due + MOST_LAG_NS), 0);
    EXPECT_EQ(pace.countStartNs, START);

    long long resumed = due + MOST_LAG_NS + 1;
    EXPECT_EQ(waitBeforeNextTurn(pace, resumed), 0);
    EXPECT_EQ(pace.countStartNs, resumed);
    EXPECT_EQ(pace.turnsCounted, 0);
    countTurn(pace);
    EXPECT_EQ(waitBeforeNextTurn(pace, resumed), SECOND / 10);
}

struct SpeedText {
    const char* name;
    const char* text; // nullptr: --speed was the last argument
    long value;       // 0: refused
    const char* shown = "";
};

const SpeedText SPEED_TEXTS[] = {
    {"One", "1", 1},
    {"Sixty", "60", 60},
    {"Most", "1000000", 1'000'000},
    {"LeadingZeros", "0007", 7},
    {"Zero", "0", 0, "0"},
    {"PastTheMost", "1000001", 0, "1000001"},
    {"Negative", "-5", 0, "-5"},
    {"PlusSign", "+5", 0, "+5"},
    {"SpaceBefore", " 5", 0, " 5"},
    {"SpaceAfter", "5 ", 0, "5 "},
    {"Fraction", "2.5", 0, "2.5"},
    {"Exponent", "1e3", 0, "1e3"},
    {"Word", "fast", 0, "fast"},
    {"TooManyDigitsToRead", "99999999999999999999", 0, "99999999999999999999"},
    {"ControlBytesShownEscaped", "5\x1b[2J", 0, "5\\x1b[2J"},
    {"Empty", "", 0},
    {"Missing", nullptr, 0},
};

struct SpeedTextTest : ::testing::TestWithParam<SpeedText> {};

TEST_P(SpeedTextTest, IsTakenOrRefusedInOneLine)
{
    const SpeedText& c = GetParam();
    long value = -1;
    std::string refused = readTurnsPerSecond(c.text, value);
    if (c.value != 0) {
        EXPECT_EQ(refused, "");
        EXPECT_EQ(value, c.value);
        return;
    }
    EXPECT_EQ(value, -1);
    const std::string wanted = "--speed wants a whole number of turns a second from 1 to 1000000";
    if (c.text == nullptr || *c.text == '\0')
        EXPECT_EQ(refused, wanted + " after it");
    else
        EXPECT_EQ(refused, wanted + ", not " + c.shown);
}

INSTANTIATE_TEST_SUITE_P(Values, SpeedTextTest, ::testing::ValuesIn(SPEED_TEXTS),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
