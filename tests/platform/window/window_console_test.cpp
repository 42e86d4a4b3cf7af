// The window console on SDL's dummy video driver: keys are pushed as SDL
// events, so line editing, the key codes and closing are tested without a
// display.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window/window_console.h"
#include "support/allocation_counter.h"
#include "screen/display_surface.h"

namespace {

// Opens a fresh console for each test and feeds it through SDL's event queue. The window is
// released in TearDown, before the surface it was opened on is destroyed.
struct WindowConsoleTest : ::testing::Test {
    std::unique_ptr<DisplaySurface> owned = std::make_unique<DisplaySurface>();
    DisplaySurface& surface = *owned;
    std::unique_ptr<Console> window;

    void SetUp() override
    {
        // Must come before the console opens, because SDL reads the variable when its video part
        // starts.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        leaveGraphics(surface);
        std::string whyNot;
        window = openWindowConsole(surface, whyNot);
        // A fatal failure in SetUp skips the test body, so the tests can use window without
        // checking it.
        ASSERT_NE(window, nullptr) << whyNot;
    }

    void TearDown() override { window.reset(); }

    static void pushText(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The copy stops one byte short and the event starts zeroed, so the text stays terminated
        // even when it is cut.
        std::strncpy(event.text.text, text, sizeof event.text.text - 1);
        SDL_PushEvent(&event);
    }

    // Sends only the key press. SDL reports typed characters as separate text events, so a test
    // that wants a plain letter uses pushText instead.
    static void pushKey(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = modifiers;
        SDL_PushEvent(&event);
    }

    // The poll pumps events only now and then, so ask until it has.
    bool becomesReady()
    {
        // The bound turns a key that never arrives into a failed check instead of a hang.
        for (int attempt = 0; attempt < 10'000'000; ++attempt)
            if (window->keyReady())
                return true;
        return false;
    }
};

// "19" loses its 9 and gains a 6, giving "16". The 'x' pushed after Enter must stay queued for the
// next key read.
TEST_F(WindowConsoleTest, LineInputEditsWithBackspaceAndEndsAtEnter)
{
    pushText("19");
    pushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    pushText("6");
    pushKey(SDLK_F1, SDL_SCANCODE_F1); // no place in a line: dropped whole
    pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    pushText("x");
    std::string line;
    ASSERT_TRUE(window->readLine(line));
    EXPECT_EQ(line, "16");
    EXPECT_EQ(window->readKey(false), 'x');
}

TEST_F(WindowConsoleTest, BackspaceOnAnEmptyLineIsIgnored)
{
    pushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    pushText("@");
    pushKey(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM);
    std::string line;
    ASSERT_TRUE(window->readLine(line));
    EXPECT_EQ(line, "@");
}

TEST_F(WindowConsoleTest, WordReadKeepsTheRestOfTheTypedLine)
{
    pushText("saved.gnt rest");
    pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    pushText("A");
    std::string word;
    ASSERT_TRUE(window->readWord(word));
    EXPECT_EQ(word, "saved.gnt");
    // The next key is 'A', not the blank or the 'r' that readWord left over from the typed line.
    EXPECT_EQ(window->readKey(false), 'A');
    window->flush();
}

TEST_F(WindowConsoleTest, EachPollTakesOneCode)
{
    enterGraphics(surface);
    // The console is told after the surface has changed mode, an order the other graphics tests
    // keep too.
    window->displayModeChanged();
    pushKey(SDLK_UP, SDL_SCANCODE_UP);
    pushKey(SDLK_g, SDL_SCANCODE_G, KMOD_LCTRL);
    pushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    // Three keys make four codes: Up gives 0 and then 0x48, Ctrl+G gives 7 as the seventh letter,
    // and Esc gives 0x1B. Each needs its own successful poll.
    const int expected[] = {0, 0x48, 7, 0x1B};
    for (int code : expected) {
        ASSERT_TRUE(becomesReady());
        EXPECT_EQ(window->readKey(false), code);
    }
    EXPECT_FALSE(window->keyReady());
}

TEST_F(WindowConsoleTest, AltEnterNeverReachesTheProgram)
{
    pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    pushText("b");
    // Had either Alt+Enter left a code behind, it would be read here ahead of the 'b'.
    EXPECT_EQ(window->readKey(true), 'b');
}

TEST_F(WindowConsoleTest, ClosingTheWindowEndsTheProgramWithStatusZero)
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    try {
        window->readKey(false);
        // Reached only if readKey returns; the queued quit event has to leave it as a ProgramEnd
        // exception.
        FAIL() << "the key read returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
}

TEST_F(WindowConsoleTest, ClosingDuringARunEndsItAtThePoll)
{
    enterGraphics(surface);
    window->displayModeChanged();
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    // Polls repeatedly because a single keyReady may not have pumped the quit event yet.
    EXPECT_THROW(becomesReady(), ProgramEnd);
}

// A slowed run waits here for its turn, with the window answering all along.
long idleMs(Console& console, int milliseconds, bool untilKey, bool& keyReady)
{
    // The steady clock cannot jump when the system time is changed.
    auto start = std::chrono::steady_clock::now();
    keyReady = console.idle(milliseconds, untilKey);
    auto took = std::chrono::steady_clock::now() - start;
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
}

TEST_F(WindowConsoleTest, IdleEndsForTheKeyItMayTakeAndOnlyForThat)
{
    enterGraphics(surface);
    window->displayModeChanged();
    // Starts true, so the first false must have been written by idle.
    bool told = true;
    EXPECT_GE(idleMs(*window, 100, true, told), 95);
    EXPECT_FALSE(told);
    pushText("g");
    EXPECT_LT(idleMs(*window, 5000, true, told), 2500);
    EXPECT_TRUE(told);
    // The 'g' is still waiting, yet without untilKey the idle lasts its full time and reports no
    // key. The read below shows that neither idle consumed it.
    EXPECT_GE(idleMs(*window, 100, false, told), 95);
    EXPECT_FALSE(told);
    ASSERT_TRUE(window->keyReady());
    EXPECT_EQ(window->readKey(false), 'g');
}

TEST_F(WindowConsoleTest, ClosingWhileIdleEndsTheProgram)
{
    enterGraphics(surface);
    window->displayModeChanged();
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    try {
        window->idle(5000, false);
        FAIL() << "the idle returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
}

TEST_F(WindowConsoleTest, TheTurnPresentAndPollAllocateNothing)
{
    enterGraphics(surface);
    window->displayModeChanged();
    // Counted from here so that opening the window and changing mode stay out of the total.
    long allocationsBefore = allocationsSoFar();
    int keys = 0;
    for (int turn = 0; turn < 200'000; ++turn) {
        if (turn % 1000 == 0)
            pushText("c");
        window->present(Present::WHEN_DUE);
        if (window->keyReady()) {
            window->readKey(false);
            ++keys;
        }
    }
    // Taken before the checks, so that nothing they allocate is counted.
    long made = allocationsSoFar() - allocationsBefore;
    EXPECT_EQ(made, 0);
    // Guards against an empty pass: without a key taken, the zero above would say nothing about
    // readKey.
    EXPECT_GT(keys, 0);
}

} // namespace
