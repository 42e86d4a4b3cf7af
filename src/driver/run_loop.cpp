#include "driver/run_loop.h"

#include <algorithm>

#include "driver/keyboard.h"
#include "driver/turn_pace.h"
#include "platform/console.h"
#include "world/run.h"
#include "world/world.h"

namespace {

// The longest single wait for the next turn: a key's turn or a window's
// events are never kept longer than this.
constexpr long long WAIT_SLICE_NS = 10'000'000;
// While the console puts the turn's page off, it is asked again this often:
// a window looks at its events about as often.
constexpr long long PUT_OFF_SLICE_NS = 4'000'000;
constexpr long long NS_PER_MS = 1'000'000;

enum class KeyTaken { NONE, TAKEN, ABORT };

KeyTaken takeTurnKey(World& world, Console& console, TurnPace& pace)
{
    int key = console.readKey(false);
    if (key == END_OF_INPUT)
        return KeyTaken::TAKEN;
    if (isAbortKey(key))
        return KeyTaken::ABORT;
    // the help and hide pages hold the run: its pace starts again after them
    if (handleKey(world, console, key))
        restartTurnCount(pace, console.clockNanoseconds());
    return KeyTaken::TAKEN;
}

} // namespace

RunOutcome runUntilEnd(World& world, Console& console, TurnPace& pace)
{
    restartTurnCount(pace, console.clockNanoseconds());
    while (world.population != 0) {
        runTurn(world);
        countTurn(pace);
        KeyTaken taken = KeyTaken::NONE;
        // presented and polled once a turn at any pace; a slowed run's wait
        // tells of the key that comes during it, and presents the turn again
        // for as long as the console puts it off
        bool shown = console.present(Present::WHEN_DUE);
        bool keyReady = console.keyReady();
        for (;;) {
            if (taken == KeyTaken::NONE && keyReady)
                taken = takeTurnKey(world, console, pace);
            if (taken == KeyTaken::ABORT)
                return RunOutcome::ABORT;
            // a run at full speed reads no clock
            long long wait = pace.turnsPerSecond == 0 ? 0 : waitBeforeNextTurn(pace, console.clockNanoseconds());
            if (wait == 0)
                break;
            if (!shown)
                shown = console.present(Present::WHEN_DUE);
            // whole milliseconds, rounded up: a wait cut short would only come round again
            long long slice = std::min(wait, shown ? WAIT_SLICE_NS : PUT_OFF_SLICE_NS);
            keyReady = console.idle(static_cast<int>((slice + NS_PER_MS - 1) / NS_PER_MS), taken == KeyTaken::NONE);
        }
    }
    return RunOutcome::EXTINCTION;
}
