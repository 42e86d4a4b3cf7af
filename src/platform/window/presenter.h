#pragma once

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/window/text_screen.h"
#include "screen/display_surface.h"

// What one present shows: the visible page with its palette, or the text
// screen with the cursor's state.
struct FrameContent {
    std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH];
    std::uint8_t palette[COLOUR_COUNT][3];
    TextScreen text;
    bool graphics;
    bool cursorOn;
};

// Drawing a frame and handing it to the display takes milliseconds on a
// display without a graphics card, so a thread of its own does it while the
// turns go on: the turn loop only copies the page into the mailbox. A frame
// not yet drawn when the next one comes is replaced by it.
//
// The window's events and the renderer share SDL's state and the display
// connection, which are not safe to use from two threads at once: a resize
// handled while a frame is drawn can pull the window surface from under the
// renderer. So each thread holds `sdl` while it calls into SDL.
struct Presenter {
    SDL_Window* window = nullptr;
    std::thread thread;
    std::mutex sdl; // held around every call into SDL once the thread runs
    std::mutex mutex;
    std::condition_variable wake;
    FrameContent mailbox; // guarded by mutex
    bool pending = false; // guarded by mutex
    bool stopping = false; // guarded by mutex
    int startResult = 0;  // guarded by mutex: 0 starting, 1 running, -1 failed
    FrameContent drawing; // the presenting thread's own
};

// Starts the thread, which makes the renderer and the streaming texture for
// the window; false when they cannot be made.
bool startPresenter(Presenter& presenter, SDL_Window* window);

// Copies what the surface or the text screen shows into the mailbox.
void submitFrame(Presenter& presenter, const DisplaySurface& surface, const TextScreen& text, bool cursorOn);

void stopPresenter(Presenter& presenter);
