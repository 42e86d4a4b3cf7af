#include <cstdlib>
#include <memory>

#include "driver/program.h"
#include "platform/console.h"
#include "platform/terminal/terminal_console.h"
#include "platform/window/window_console.h"

static bool displayAvailable()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

int main(int argc, char** argv)
{
    // a window where there is a desktop; the terminal over SSH, on a text
    // console and wherever a window cannot be opened
    std::unique_ptr<Console> frontEnd;
    if (displayAvailable())
        frontEnd = openWindowConsole();
    if (frontEnd == nullptr)
        frontEnd = openTerminalConsole(0, 1);
    console = frontEnd.get();
    int status = runProgram(argc - 1, argv + 1);
    console = nullptr;
    return status;
}
