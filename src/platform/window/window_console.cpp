#include "platform/window/window_console.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "platform/window/key_codes.h"
#include "platform/window/key_queue.h"
#include "platform/window/presenter.h"
#include "platform/window/text_screen.h"
#include "platform/window/window_manager.h"
#include "screen/display_surface.h"

namespace {

using Clock = std::chrono::steady_clock;

// Pumping SDL's events costs about 100 microseconds, far more than a turn's
// key poll may, so the turn loop pumps only this often.
constexpr auto PUMP_INTERVAL = std::chrono::milliseconds(1);

// The PC's cursor changed state every 16 frames of its 60 Hz display.
constexpr auto CURSOR_BLINK = std::chrono::microseconds(266'667);

// How long a wait for a key sleeps at most between two looks at the clock.
constexpr int WAIT_SLICE_MS = 250;

// How often a wait for a key looks for events, and how many it takes at once.
constexpr int EVENT_LOOK_MS = 4;
constexpr int EVENTS_AT_ONCE = 16;

// The 640 x 350 screen at the PC monitor's 4:3 shape.
constexpr int BASE_WINDOW_WIDTH = 640;
constexpr int BASE_WINDOW_HEIGHT = 480;

struct WindowConsole final : LineConsole {
    WindowConsole(SDL_Window* window, std::unique_ptr<Presenter> presenter, const DisplaySurface& surface);
    ~WindowConsole() override;

    void write(std::string_view text) override;
    int readKey(bool echo) override;
    bool keyReady() override;
    bool present(Present when) override;
    void displayModeChanged() override;
    bool idle(int milliseconds, bool untilKey) override;

protected:
    bool fetchLine(std::string& line) override;
    void flushOutput() override;

private:
    void pump(Clock::time_point now);
    void handleEvent(const SDL_Event& event);
    void showFrame(Clock::time_point now);
    int waitForKey();
    void echo(char c);
    bool cursorOn(Clock::time_point now) const;
    void readRefreshRate();
    void switchFullScreen();

    const DisplaySurface& surface_; // what the program draws, shown in graphics mode
    SDL_Window* window_;
    std::unique_ptr<Presenter> presenter_;
    TextScreen text_;
    KeyQueue keys_;
    Clock::duration framePeriod_;
    Clock::time_point nextPump_;
    Clock::time_point nextPresent_;
    Clock::time_point blinkStart_;
    bool dirty_ = true;          // text or the window changed since the last frame
    bool shownCursorOn_ = false; // the cursor state the last frame showed
    bool turnLooked_ = false;    // a turn's present looked at the clock and the events for its poll
    bool fullScreen_ = false;
    bool fullScreenByHand_ = false; // covering the display ourselves, no manager asked
    SDL_Rect windowedPlace_{};      // where the window was before that
};

WindowConsole::WindowConsole(SDL_Window* window, std::unique_ptr<Presenter> presenter, const DisplaySurface& surface)
    : surface_(surface), window_(window), presenter_(std::move(presenter))
{
    clearTextScreen(text_);
    readRefreshRate();
    Clock::time_point now = Clock::now();
    nextPump_ = now;
    nextPresent_ = now;
    blinkStart_ = now;
}

WindowConsole::~WindowConsole()
{
    {
        std::lock_guard<std::mutex> sdl(presenter_->sdl);
        SDL_StopTextInput();
    }
    stopPresenter(*presenter_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

void WindowConsole::readRefreshRate()
{
    int hertz = 60;
    SDL_DisplayMode mode;
    std::lock_guard<std::mutex> sdl(presenter_->sdl);
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 24)
        hertz = mode.refresh_rate;
    framePeriod_ = std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1'000'000'000 / hertz));
}

void WindowConsole::write(std::string_view text)
{
    writeToTextScreen(text_, text);
    dirty_ = true;
    blinkStart_ = Clock::now();
    // output shows at once, but a burst of writes costs one present per frame
    if (!surface_.graphics && blinkStart_ >= nextPresent_)
        showFrame(blinkStart_);
}

void WindowConsole::flushOutput()
{
    if (dirty_)
        showFrame(Clock::now());
}

void WindowConsole::displayModeChanged()
{
    // the PC's mode switch cleared the text screen
    if (!surface_.graphics)
        clearTextScreen(text_);
    dirty_ = true;
    showFrame(Clock::now());
}

bool WindowConsole::keyReady()
{
    if (turnLooked_) {
        turnLooked_ = false;
        return !keyQueueEmpty(keys_);
    }
    Clock::time_point now = Clock::now();
    if (now >= nextPump_)
        pump(now);
    return !keyQueueEmpty(keys_);
}

// A turn's present and poll come together and are only a look at the clock
// apart, which costs about a fast turn: the present pumps the events for the
// poll when they are due, as a frame always does.
bool WindowConsole::present(Present when)
{
    Clock::time_point now = Clock::now();
    turnLooked_ = when == Present::WHEN_DUE;
    if (when == Present::NOW || now >= nextPresent_) {
        showFrame(now);
        return true;
    }
    if (now >= nextPump_)
        pump(now);
    return false;
}

int WindowConsole::readKey(bool echoKey)
{
    int code = waitForKey();
    if (echoKey && code >= 0x20 && code < 0x7F)
        echo(static_cast<char>(code));
    return code;
}

// The surface does not change during a wait: only the window's own events
// call for another frame.
bool WindowConsole::idle(int milliseconds, bool untilKey)
{
    Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        Clock::time_point now = Clock::now();
        if (dirty_)
            showFrame(now);
        else
            pump(now);
        if (untilKey && !keyQueueEmpty(keys_))
            return true;
        if (now >= until)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
        SDL_Delay(static_cast<Uint32>(std::clamp<long long>(left, 1, EVENT_LOOK_MS)));
    }
}

bool WindowConsole::fetchLine(std::string& line)
{
    line.clear();
    for (;;) {
        int code = waitForKey();
        if (code == 0x0D) {
            echo('\n');
            return true;
        }
        if (code == 0x08) {
            if (!line.empty()) {
                line.pop_back();
                eraseLastCharacter(text_);
                dirty_ = true;
                blinkStart_ = Clock::now();
            }
        } else if (code == 0) {
            // a function or cursor key has no place in a line: drop its scan code too
            if (!keyQueueEmpty(keys_))
                popKeyCode(keys_);
        } else if (code >= 0x20 && code < 0x7F) {
            line.push_back(static_cast<char>(code));
            echo(static_cast<char>(code));
        }
    }
}

void WindowConsole::echo(char c)
{
    writeToTextScreen(text_, std::string_view(&c, 1));
    dirty_ = true;
    blinkStart_ = Clock::now();
}

int WindowConsole::waitForKey()
{
    Clock::time_point now = Clock::now();
    pump(now);
    if (!keyQueueEmpty(keys_))
        return popKeyCode(keys_);
    // text held back by the frame rate shows before the wait; the page shows
    // when the program presents it
    for (;;) {
        now = Clock::now();
        if (dirty_ || (!surface_.graphics && cursorOn(now) != shownCursorOn_))
            showFrame(now);
        int timeout = WAIT_SLICE_MS;
        if (!surface_.graphics) {
            auto sinceBlink = (now - blinkStart_) % CURSOR_BLINK;
            auto untilToggle = std::chrono::duration_cast<std::chrono::milliseconds>(CURSOR_BLINK - sinceBlink);
            timeout = static_cast<int>(untilToggle.count()) + 1;
        }
        // events are looked for rather than waited for: a wait inside SDL
        // would hold the lock the presenting thread draws under
        auto until = now + std::chrono::milliseconds(timeout);
        while (keyQueueEmpty(keys_) && !dirty_ && Clock::now() < until) {
            SDL_Delay(EVENT_LOOK_MS);
            pump(Clock::now());
        }
        if (!keyQueueEmpty(keys_))
            return popKeyCode(keys_);
    }
}

bool WindowConsole::cursorOn(Clock::time_point now) const
{
    return ((now - blinkStart_) / CURSOR_BLINK) % 2 == 0;
}

void WindowConsole::pump(Clock::time_point now)
{
    nextPump_ = now + PUMP_INTERVAL;
    // taken under the lock, handled after it: handling may switch the full
    // screen, which takes the lock itself, or end the program
    SDL_Event events[EVENTS_AT_ONCE];
    int count = 0;
    do {
        {
            std::lock_guard<std::mutex> sdl(presenter_->sdl);
            SDL_PumpEvents();
            count = SDL_PeepEvents(events, EVENTS_AT_ONCE, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        }
        for (int i = 0; i < count; ++i)
            handleEvent(events[i]);
    } while (count == EVENTS_AT_ONCE);
}

void WindowConsole::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        // closing the window is the "@" answer: nothing saved, no summary
        endProgram(0);
    case SDL_KEYDOWN: {
        SDL_Keycode key = event.key.keysym.sym;
        Uint16 modifiers = event.key.keysym.mod;
        if (isFullScreenToggle(key, modifiers)) {
            if (!event.key.repeat)
                switchFullScreen();
            return;
        }
        KeyCodes codes = keyPressCodes(event.key.keysym.scancode, key, modifiers);
        pushKeyCodes(keys_, codes.codes, codes.count);
        return;
    }
    case SDL_TEXTINPUT: {
        int codes[SDL_TEXTINPUTEVENT_TEXT_SIZE];
        int count = textInputCodes(event.text.text, codes, SDL_TEXTINPUTEVENT_TEXT_SIZE);
        for (int i = 0; i < count; ++i)
            pushKeyCodes(keys_, &codes[i], 1);
        return;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
            readRefreshRate();
        dirty_ = true;
        return;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        dirty_ = true;
        return;
    default:
        return;
    }
}

void WindowConsole::switchFullScreen()
{
    std::lock_guard<std::mutex> sdl(presenter_->sdl);
    fullScreen_ = !fullScreen_;
    dirty_ = true;
    if (fullScreen_ && !fullScreenIsManaged()) {
        // nobody would answer the request: the window covers the display
        // itself, which a bare X server carries out at once
        fullScreenByHand_ = true;
        SDL_GetWindowPosition(window_, &windowedPlace_.x, &windowedPlace_.y);
        SDL_GetWindowSize(window_, &windowedPlace_.w, &windowedPlace_.h);
        SDL_Rect bounds;
        int display = SDL_GetWindowDisplayIndex(window_);
        if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0)
            return;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        SDL_RaiseWindow(window_);
        return;
    }
    if (!fullScreen_ && fullScreenByHand_) {
        fullScreenByHand_ = false;
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowedPlace_.w, windowedPlace_.h);
        SDL_SetWindowPosition(window_, windowedPlace_.x, windowedPlace_.y);
        return;
    }
    SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void WindowConsole::showFrame(Clock::time_point now)
{
    pump(now);
    shownCursorOn_ = cursorOn(now);
    submitFrame(*presenter_, surface_, text_, shownCursorOn_);
    dirty_ = false;
    nextPresent_ = now + framePeriod_;
}

// The largest whole multiple of the base size that leaves room on the desktop.
void initialWindowSize(int& width, int& height)
{
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        while (BASE_WINDOW_WIDTH * (scale + 1) * 10 <= usable.w * 9 &&
               BASE_WINDOW_HEIGHT * (scale + 1) * 10 <= usable.h * 9)
            ++scale;
    width = BASE_WINDOW_WIDTH * scale;
    height = BASE_WINDOW_HEIGHT * scale;
}

bool isSet(const char* variable)
{
    const char* value = SDL_getenv(variable);
    return value != nullptr && *value != '\0';
}

// Only a real display will do: left to itself, SDL falls back to a driver
// that draws nowhere when the display is gone (an SSH session whose X
// forwarding dropped), and the program would seem to hang with its keys
// going nowhere. The user's own choice of driver is taken as it stands.
bool startVideo(std::string& whyNot)
{
    if (isSet("SDL_VIDEODRIVER")) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0)
            return true;
        whyNot = SDL_GetError();
        return false;
    }
    const char* const candidates[][2] = {{"x11", "DISPLAY"}, {"wayland", "WAYLAND_DISPLAY"}};
    whyNot = "no DISPLAY or WAYLAND_DISPLAY";
    bool tried = false;
    for (const auto& [driver, variable] : candidates) {
        if (!isSet(variable))
            continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_Init(SDL_INIT_VIDEO) == 0)
            return true;
        whyNot = (tried ? whyNot + ", " : std::string()) + variable + "=" + SDL_getenv(variable) + ": " +
                 SDL_GetError();
        tried = true;
    }
    return false;
}

} // namespace

std::unique_ptr<Console> openWindowConsole(const DisplaySurface& surface, std::string& whyNot)
{
    // presenting is timed by the clock, never by waiting for the display
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!startVideo(whyNot))
        return nullptr;
    int width = 0;
    int height = 0;
    initialWindowSize(width, height);
    SDL_Window* window = SDL_CreateWindow("GENOTA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        whyNot = SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, BASE_WINDOW_WIDTH / 2, BASE_WINDOW_HEIGHT / 2);
    auto presenter = std::make_unique<Presenter>();
    if (!startPresenter(*presenter, window)) {
        whyNot = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_Quit();
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> sdl(presenter->sdl);
        SDL_StartTextInput();
    }
    return std::make_unique<WindowConsole>(window, std::move(presenter), surface);
}
