// The turn loop of a run, slowed and at full speed, on a console whose clock
// runs only as the test says: keys come at set times, turns may cost time,
// and the clock may jump as if the program were stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "driver/scripted_console.h"
#include "config/settings.h"
#include "driver/run_loop.h"
#include "driver/turn_pace.h"
#include "world/run.h"
#include "world/world.h"

namespace {

constexpr long long MS = 1'000'000;
constexpr long long SECOND = 1000 * MS;

struct ClockedConsole : ScriptedConsole {
    const World* world = nullptr;
    long long nowNs = 0;
    long long turnCostNs = 0;                      // the time each turn takes
    std::deque<std::pair<long long, int>> arrivals; // keys with the time they are typed
    long long stallAtNs = -1;                      // the program stops here for stallNs
    long long stallNs = 0;

    long long presentIntervalNs = 0; // a turn's page is put off until this long after the last shown
    long polls = 0; // with the field shown: the turns' own
    long presentsWhenDue = 0;
    int presentsNow = 0;
    long pagesShown = 0;
    long long latestShowNs = -1;
    long long longestBetweenShowsNs = 0;
    int longestIdleMs = 0;
    int idles = 0;
    int idlesForAKeyAlreadyThere = 0; // a real console returns from these at once

    long long clockNanoseconds() override
    {
        chargeTurns();
        return nowNs;
    }

    bool present(Present when) override
    {
        chargeTurns();
        if (when == Present::NOW)
            ++presentsNow;
        else
            ++presentsWhenDue;
        if (when == Present::WHEN_DUE && latestShowNs >= 0 && nowNs < latestShowNs + presentIntervalNs)
            return false;
        if (latestShowNs >= 0)
            longestBetweenShowsNs = std::max(longestBetweenShowsNs, nowNs - latestShowNs);
        latestShowNs = nowNs;
        ++pagesShown;
        return true;
    }

    bool keyReady() override
    {
        if (world->surface.visiblePage == 0)
            ++polls;
        chargeTurns();
        arrive();
        return ScriptedConsole::keyReady();
    }

    int readKey(bool echo) override
    {
        chargeTurns();
        arrive();
        // a page waits for its key: the clock goes on to the next one typed
        if (keys.empty() && !arrivals.empty()) {
            nowNs = std::max(nowNs, arrivals.front().first);
            arrive();
        }
        return ScriptedConsole::readKey(echo);
    }

    bool idle(int milliseconds, bool untilKey) override
    {
        chargeTurns();
        ++idles;
        longestIdleMs = std::max(longestIdleMs, milliseconds);
        if (untilKey && !keys.empty())
            ++idlesForAKeyAlreadyThere;
        long long end = nowNs + milliseconds * MS;
        if (untilKey && !arrivals.empty() && arrivals.front().first < end)
            end = std::max(nowNs, arrivals.front().first);
        nowNs = end;
        if (stallAtNs >= 0 && nowNs >= stallAtNs) {
            nowNs += stallNs;
            stallAtNs = -1;
        }
        arrive();
        return untilKey && !keys.empty();
    }

private:
    void arrive()
    {
        while (!arrivals.empty() && arrivals.front().first <= nowNs) {
            keys.push_back(arrivals.front().second);
            arrivals.pop_front();
        }
    }

    void chargeTurns()
    {
        nowNs += (world->generation - charged_) * turnCostNs;
        charged_ = world->generation;
    }

    long charged_ = 0;
};

struct PacedRun {
    const char* name;
    long turnsPerSecond;
    std::deque<std::pair<long long, int>> arrivals;
    long generations; // when the abort key is taken
    long long turnCostNs = 0;
    long long stallAtNs = -1;
    long long stallNs = 0;
    int pagesShown = 0; // pages whose key was not typed yet when they opened
};

const PacedRun PACED_RUNS[] = {
    // an abort key typed at 2 s is taken at once, as the turn due then waits
    {"OneTurnASecond", 1, {{2 * SECOND, 'A'}}, 2},
    {"SevenASecond", 7, {{2 * SECOND, 'A'}}, 14},
    {"HundredASecond", 100, {{2 * SECOND, 0x1B}}, 200},
    {"ThousandASecond", 1000, {{2 * SECOND, 'A'}}, 2000},
    {"KeyBetweenTwoTurns", 10, {{1234 * MS, 'A'}}, 13},
    // turns that take 6 ms of a 10 ms slot: the waits make up the rest, where
    // a fixed sleep after each turn would make 125 of them in 2 s
    {"SlowTurnsKeepThePace", 100, {{2 * SECOND, 'A'}}, 200, 6 * MS},
    // turns slower than the pace: the run goes as fast as it can
    {"TurnsSlowerThanThePace", 100, {{2 * SECOND, 'A'}}, 100, 20 * MS},
    // keys typed ahead: one a turn, as at full speed
    {"TypedAheadOneKeyATurn", 10, {{0, 't'}, {0, 'c'}, {0, 'c'}, {0, 'A'}}, 4},
    {"TypedAheadAtFullSpeed", 0, {{0, 't'}, {0, 'c'}, {0, 'c'}, {0, 'A'}}, 4},
    // 10 turns by 1 s; the help page holds the run to 1.2 s; 8 more by 2 s
    {"HelpPageRestartsTheCount", 10, {{SECOND, 'h'}, {1200 * MS, ' '}, {2 * SECOND, 'A'}}, 18, 0, -1, 0, 1},
    {"HidePageRestartsTheCount", 10, {{SECOND, 'b'}, {1200 * MS, 'b'}, {2 * SECOND, 'A'}}, 18, 0, -1, 0, 1},
    // a page closed by a key typed ahead is not shown at all
    {"TypedAheadPageIsNotShown", 0, {{0, 'h'}, {0, ' '}, {0, 'A'}}, 2},
    // stopped from 1 s to 6 s: 10 turns, then 10 more in the second after
    {"AStopIsNotRushedThrough", 10, {{7 * SECOND, 'A'}}, 20, 0, SECOND, 5 * SECOND},
    // a short hold is made up
    {"AShortHoldIsMadeUp", 10, {{2 * SECOND, 'A'}}, 20, 0, SECOND, 200 * MS},
};

struct PacedRunTest : ::testing::TestWithParam<PacedRun> {};

TEST_P(PacedRunTest, TakesItsTurnsOnTime)
{
    const PacedRun& run = GetParam();
    auto world = std::make_unique<World>();
    std::int16_t settings[SETTING_SLOTS];
    resetSettingsTable(settings);
    startWorld(*world, settings);
    ClockedConsole console;
    console.world = world.get();
    console.nowNs = 0;
    console.arrivals = run.arrivals;
    console.turnCostNs = run.turnCostNs;
    console.stallAtNs = run.stallAtNs;
    console.stallNs = run.stallNs;
    TurnPace pace;
    pace.turnsPerSecond = run.turnsPerSecond;

    EXPECT_EQ(runUntilEnd(*world, console, pace), RunOutcome::ABORT);
    EXPECT_EQ(world->generation, run.generations);
    // short waits keep a window answering; a key past the turn's one waits
    // for the next turn without making the console spin
    EXPECT_LE(console.longestIdleMs, 10);
    EXPECT_EQ(console.idlesForAKeyAlreadyThere, 0);
    // each turn is presented and polled once, slowed or not, and the waits
    // between turns present nothing; a page is presented when it must wait
    // for its key
    EXPECT_EQ(console.presentsWhenDue, run.generations);
    EXPECT_EQ(console.polls, run.generations);
    EXPECT_EQ(console.presentsNow, run.pagesShown);
    if (run.turnsPerSecond == 0) {
        EXPECT_EQ(console.idles, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, PacedRunTest, ::testing::ValuesIn(PACED_RUNS),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A console that shows a page only so long after the last one, as the
// terminal and the window do: a slowed run asks again during its waits, so
// that the page shows at the console's pace rather than at the next turn
// that finds it due.
struct PutOffPage {
    const char* name;
    long turnsPerSecond;
    long long presentIntervalNs;
    long long longestBetweenShowsNs; // each turn's own present alone: about 2 turns
};

const PutOffPage PUT_OFF_PAGES[] = {
    {"TerminalAtFifteenTurns", 15, 100 * MS, 105 * MS},
    {"WindowAtSeventyTurns", 70, 16'700'000, 22 * MS},
    {"ShownAtEveryTurn", 5, 100 * MS, 200 * MS},
};

struct PutOffPageTest : ::testing::TestWithParam<PutOffPage> {};

TEST_P(PutOffPageTest, IsShownDuringTheWaitOnceDue)
{
    const PutOffPage& page = GetParam();
    auto world = std::make_unique<World>();
    std::int16_t settings[SETTING_SLOTS];
    resetSettingsTable(settings);
    startWorld(*world, settings);
    ClockedConsole console;
    console.world = world.get();
    console.arrivals = {{2 * SECOND, 'A'}};
    console.presentIntervalNs = page.presentIntervalNs;
    TurnPace pace;
    pace.turnsPerSecond = page.turnsPerSecond;

    EXPECT_EQ(runUntilEnd(*world, console, pace), RunOutcome::ABORT);
    EXPECT_LE(console.longestBetweenShowsNs, page.longestBetweenShowsNs);
    EXPECT_GE(console.longestBetweenShowsNs, page.presentIntervalNs);
    // a turn is shown once at most, however long its wait
    EXPECT_LE(console.pagesShown, world->generation);
    EXPECT_LE(console.longestIdleMs, 10);
}

INSTANTIATE_TEST_SUITE_P(Runs, PutOffPageTest, ::testing::ValuesIn(PUT_OFF_PAGES),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The pace does not change the run: the same world, turn for turn.
TEST(PacedRunResult, ASlowedRunEndsAsTheFullSpeedRunDoes)
{
    std::int16_t settings[SETTING_SLOTS];
    resetSettingsTable(settings);
    settings[0] = 1; // one bug on a thin field dies soon
    settings[2] = 1;
    long generations[2] = {0, 0};
    std::uint64_t pages[2] = {0, 0};
    for (int slowed = 0; slowed < 2; ++slowed) {
        auto world = std::make_unique<World>();
        startWorld(*world, settings);
        ClockedConsole console;
        console.world = world.get();
        TurnPace pace;
        pace.turnsPerSecond = slowed == 1 ? 3 : 0;
        EXPECT_EQ(runUntilEnd(*world, console, pace), RunOutcome::EXTINCTION);
        generations[slowed] = world->generation;
        std::uint64_t hash = 1469598103934665603ull;
        for (const auto& row : world->surface.pixels[0])
            for (std::uint8_t pixel : row)
                hash = (hash ^ pixel) * 1099511628211ull;
        pages[slowed] = hash;
        if (slowed == 1) {
            EXPECT_GE(console.nowNs, (world->generation - 1) * SECOND / 3);
        }
    }
    EXPECT_GT(generations[0], 1);
    EXPECT_EQ(generations[0], generations[1]);
    EXPECT_EQ(pages[0], pages[1]);
}

} // namespace
