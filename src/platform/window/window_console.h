#pragma once

#include <memory>
#include <string>

#include "platform/console.h"

// The program's console in one window that is both the text screen and the
// graphics screen, on the X11 or Wayland display that DISPLAY or
// WAYLAND_DISPLAY names (or on the video driver that SDL_VIDEODRIVER names,
// when the user sets it). nullptr when no window can be opened there; whyNot
// then tells why, in a few words.
std::unique_ptr<Console> openWindowConsole(std::string& whyNot);
