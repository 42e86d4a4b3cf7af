#pragma once

#include <memory>
#include <string>

#include "platform/console.h"

struct DisplaySurface;

// The program's console in one window that is both the text screen and the
// graphics screen, on the X11 or Wayland display that DISPLAY or
// WAYLAND_DISPLAY names (or on the video driver that SDL_VIDEODRIVER names,
// when the user sets it). nullptr when no window can be opened there; whyNot
// then tells why, in a few words. In graphics mode the window shows the
// surface, which must outlive the console.
std::unique_ptr<Console> openWindowConsole(const DisplaySurface& surface, std::string& whyNot);
