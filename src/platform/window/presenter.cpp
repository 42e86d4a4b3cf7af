/*
 * Shows frames from a separate thread: submitFrame copies the current picture into a mailbox for
 * one frame and wakes presentLoop, which copies it out and draws it through SDL. The picture goes
 * into a streamed texture, then, where the renderer allows it, into an enlarged one, and from
 * there to the window. The presenting thread never holds both mutexes at once, so submitting waits
 * at most for a copy, not for drawing. Frames are submitted between startPresenter and
 * stopPresenter.
 */
#include "platform/window/presenter.h"

#include <cstring>

#include "platform/window/frame.h"

namespace {

// What the presenting thread draws with, made on that thread.
struct Drawing {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* screen = nullptr;    // the 640 x 350 screen, streamed
    SDL_Texture* prescaled = nullptr; // the screen at whole factors; nullptr: none
    PrescaleSize prescaledSize{0, 0};
    bool canPrescale = false;         // the renderer draws into textures
};

// When the lock fails the texture is left alone and the frame goes on with what it held. Locked
// memory need not contain the old pixels, so either branch has to fill the whole screen.
void fillScreenTexture(SDL_Texture* texture, const FrameContent& content)
{
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0)
        return;
    FramePixel* frame = static_cast<FramePixel*>(pixels);
    // SDL gives the pitch in bytes, the drawing functions count in pixels: 2560 bytes are 640.
    int pitchPixels = pitch / static_cast<int>(sizeof(FramePixel));
    if (content.graphics) {
        FramePixel colours[COLOUR_COUNT];
        paletteColours(content.palette, colours);
        expandPage(content.page, colours, frame, pitchPixels);
    } else {
        drawTextScreen(content.text, content.cursorOn, frame, pitchPixels);
    }
    SDL_UnlockTexture(texture);
}

// The texture of the prescaled screen for this view, made anew only when
// the view's factors change.
SDL_Texture* prescaledTexture(Drawing& drawing, const ViewRect& view)
{
    PrescaleSize size = prescaleSize(view);
    if (drawing.prescaled != nullptr && size.width == drawing.prescaledSize.width &&
        size.height == drawing.prescaledSize.height)
        return drawing.prescaled;
    if (drawing.prescaled != nullptr)
        SDL_DestroyTexture(drawing.prescaled);
    // If this fails the pointer is null, so the next frame tries again even at an unchanged size.
    drawing.prescaled = SDL_CreateTexture(drawing.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                          size.width, size.height);
    drawing.prescaledSize = size;
    if (drawing.prescaled != nullptr)
        SDL_SetTextureScaleMode(drawing.prescaled, SDL_ScaleModeLinear);
    return drawing.prescaled;
}

void drawFrame(Drawing& drawing, const FrameContent& content)
{
    SDL_Renderer* renderer = drawing.renderer;
    fillScreenTexture(drawing.screen, content);
    int width = 0;
    int height = 0;
    // Asked for every frame, so a resized window gets its new view with the next one drawn.
    SDL_GetRendererOutputSize(renderer, &width, &height);
    ViewRect view = letterbox(width, height);
    SDL_Rect target{view.x, view.y, view.width, view.height};
    SDL_Texture* shown = drawing.screen;
    if (drawing.canPrescale) {
        SDL_Texture* prescaled = prescaledTexture(drawing, view);
        if (prescaled != nullptr && SDL_SetRenderTarget(renderer, prescaled) == 0) {
            SDL_RenderCopy(renderer, drawing.screen, nullptr, nullptr);
            // Drawing must return to the window here, or the clear and the final copy would go
            // into the texture.
            SDL_SetRenderTarget(renderer, nullptr);
            shown = prescaled;
        }
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, shown, nullptr, &target);
    SDL_RenderPresent(renderer);
}

void presentLoop(Presenter& presenter)
{
    Drawing drawing;
    std::unique_lock<std::mutex> sdl(presenter.sdl);
    drawing.renderer = SDL_CreateRenderer(presenter.window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (drawing.renderer == nullptr)
        drawing.renderer = SDL_CreateRenderer(presenter.window, -1, 0);
    if (drawing.renderer == nullptr)
        drawing.renderer = SDL_CreateRenderer(presenter.window, -1, SDL_RENDERER_SOFTWARE);
    if (drawing.renderer != nullptr) {
        drawing.canPrescale = SDL_RenderTargetSupported(drawing.renderer) == SDL_TRUE;
        drawing.screen = SDL_CreateTexture(drawing.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                           SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    if (drawing.screen != nullptr)
        // whole factors by nearest neighbour; without a prescaled texture
        // the screen goes to the view linearly filtered all the same
        SDL_SetTextureScaleMode(drawing.screen, drawing.canPrescale ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    sdl.unlock();
    {
        std::lock_guard<std::mutex> lock(presenter.mutex);
        presenter.startResult = drawing.screen != nullptr ? 1 : -1;
    }
    presenter.wake.notify_all();
    while (drawing.screen != nullptr) {
        {
            std::unique_lock<std::mutex> lock(presenter.mutex);
            // The condition is tested before sleeping, so a frame submitted during the last
            // drawing is not missed. Stopping comes first: a frame still pending then is dropped.
            presenter.wake.wait(lock, [&] { return presenter.pending || presenter.stopping; });
            if (presenter.stopping)
                break;
            std::memcpy(&presenter.drawing, &presenter.mailbox, sizeof presenter.drawing);
            presenter.pending = false;
        }
        sdl.lock();
        drawFrame(drawing, presenter.drawing);
        sdl.unlock();
    }
    sdl.lock();
    // The textures go before the renderer, because destroying a renderer frees its textures too. A
    // failed start also ends here.
    if (drawing.prescaled != nullptr)
        SDL_DestroyTexture(drawing.prescaled);
    if (drawing.screen != nullptr)
        SDL_DestroyTexture(drawing.screen);
    if (drawing.renderer != nullptr)
        SDL_DestroyRenderer(drawing.renderer);
}

} // namespace

// Blocks until the thread reports its result, so the caller must not hold sdl, which the thread
// needs to make the renderer. The thread works on presenter by reference, so it must stay in place
// until the join. After a failure the thread is already joined.
bool startPresenter(Presenter& presenter, SDL_Window* window)
{
    presenter.window = window;
    presenter.thread = std::thread(presentLoop, std::ref(presenter));
    std::unique_lock<std::mutex> lock(presenter.mutex);
    presenter.wake.wait(lock, [&] { return presenter.startResult != 0; });
    bool running = presenter.startResult == 1;
    lock.unlock();
    if (!running)
        presenter.thread.join();
    return running;
}

void submitFrame(Presenter& presenter, const DisplaySurface& surface, const TextScreen& text, bool cursorOn)
{
    {
        std::lock_guard<std::mutex> lock(presenter.mutex);
        FrameContent& content = presenter.mailbox;
        content.graphics = surface.graphics;
        // Only the half in use is copied; the other keeps older data, which fillScreenTexture does
        // not read because it branches on the same flag.
        if (surface.graphics) {
            std::memcpy(content.page, surface.pixels[surface.visiblePage & 1], sizeof content.page);
            std::memcpy(content.palette, surface.palette, sizeof content.palette);
        } else {
            content.text = text;
            content.cursorOn = cursorOn;
        }
        presenter.pending = true;
    }
    presenter.wake.notify_one();
}

// Does nothing when no thread is running, as after a failed start or a second call. The join waits
// for a frame being drawn and for the cleanup, which takes sdl, so the caller must not hold it and
// the window must still exist.
void stopPresenter(Presenter& presenter)
{
    if (!presenter.thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(presenter.mutex);
        presenter.stopping = true;
    }
    presenter.wake.notify_all();
    presenter.thread.join();
}
