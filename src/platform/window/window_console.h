#pragma once

#include <memory>

#include "platform/console.h"

// The program's console in one window that is both the text screen and the
// graphics screen; nullptr when no display can be opened.
std::unique_ptr<Console> openWindowConsole();
