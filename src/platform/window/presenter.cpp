#include "platform/window/presenter.h"

#include <cstring>

#include "platform/window/frame.h"

namespace {

void drawFrame(SDL_Renderer* renderer, SDL_Texture* texture, const FrameContent& content)
{
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        FramePixel* frame = static_cast<FramePixel*>(pixels);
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
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    ViewRect view = letterbox(width, height);
    SDL_Rect target{view.x, view.y, view.width, view.height};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
}

void presentLoop(Presenter& presenter)
{
    SDL_Renderer* renderer = SDL_CreateRenderer(presenter.window, -1, 0);
    if (renderer == nullptr)
        renderer = SDL_CreateRenderer(presenter.window, -1, SDL_RENDERER_SOFTWARE);
    SDL_Texture* texture = renderer == nullptr ? nullptr
                                               : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                                                   SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH,
                                                                   SCREEN_HEIGHT);
    if (texture != nullptr)
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    {
        std::lock_guard<std::mutex> lock(presenter.mutex);
        presenter.startResult = texture != nullptr ? 1 : -1;
    }
    presenter.wake.notify_all();
    while (texture != nullptr) {
        {
            std::unique_lock<std::mutex> lock(presenter.mutex);
            presenter.wake.wait(lock, [&] { return presenter.pending || presenter.stopping; });
            if (presenter.stopping)
                break;
            std::memcpy(&presenter.drawing, &presenter.mailbox, sizeof presenter.drawing);
            presenter.pending = false;
        }
        drawFrame(renderer, texture, presenter.drawing);
    }
    if (texture != nullptr)
        SDL_DestroyTexture(texture);
    if (renderer != nullptr)
        SDL_DestroyRenderer(renderer);
}

} // namespace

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

void submitFrame(Presenter& presenter, const TextScreen& text, bool cursorOn)
{
    {
        std::lock_guard<std::mutex> lock(presenter.mutex);
        FrameContent& content = presenter.mailbox;
        content.graphics = surface.graphics;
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
