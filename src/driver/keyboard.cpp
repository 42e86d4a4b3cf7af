#include "driver/keyboard.h"

#include <cstdint>

#include "platform/console.h"
#include "screen/help_pages.h"
#include "world/run.h"
#include "world/world.h"

int awaitKey(Console& console, bool echo)
{
    if (!console.keyReady())
        console.present(Present::NOW);
    return console.readKey(echo);
}

// Waits for one exact key, dropping every other; the program ends when the
// input does, since nothing could ever close the page then.
static void waitForKey(Console& console, int wanted)
{
    for (;;) {
        int key = awaitKey(console, false);
        if (key == END_OF_INPUT)
            endProgram(0);
        if (key == wanted)
            return;
    }
}

bool handleKey(World& world, Console& console, int key)
{
    applyRunKey(world, key);
    auto code = static_cast<std::int16_t>(key);
    if (keyMatches(code, 'b')) {
        openHidePage(world.surface);
        waitForKey(console, HIDE_PAGE_KEY);
        closeHidePage(world.surface);
        return true;
    }
    if (keyMatches(code, 'h')) {
        openHelpPage(world.surface);
        waitForKey(console, HELP_PAGE_KEY);
        closeHelpPage(world.surface);
        return true;
    }
    return false;
}

bool isAbortKey(int key)
{
    return key == 0x41 || key == 0x1B;
}
