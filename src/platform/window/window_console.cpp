#include "platform/window/window_console.h"

std::unique_ptr<Console> openWindowConsole()
{
    return nullptr;
}
