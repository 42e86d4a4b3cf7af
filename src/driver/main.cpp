#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "driver/program.h"
#include "platform/console.h"
#include "platform/printable_text.h"
#include "platform/terminal/terminal_console.h"
#include "platform/window/window_console.h"
#include "world/world.h"

static bool displayAvailable()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

const char HELP_TEXT[] =
    "Usage: genota9 [SETTINGS-FILE]\n"
    "       genota9 --help | --version\n"
    "\n"
    "Runs GENOTA experiments for ever: bugs with six turning genes live on a\n"
    "628 x 330 field, eat bacteria, starve and split with mutation. Each\n"
    "experiment asks its 21 parameters (an empty answer keeps the value in\n"
    "brackets, @ ends the program), writes them to backup.gnt in the current\n"
    "folder and runs until every bug has died or Shift+A or Esc is pressed.\n"
    "A settings file given on the command line answers the first dialogue.\n"
    "\n"
    "Keys during a run: g gene averages, c colour by energy or age,\n"
    "t generation after every turn, b hide the screen, h help.\n"
    "\n"
    "Where DISPLAY or WAYLAND_DISPLAY is set the program opens a window\n"
    "(Alt+Enter for full screen); elsewhere it runs in the terminal.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "A settings file named like an option is given with its folder: ./--help.\n"
    "The manual page is genota9(6).\n";

// The two options every program answers, before any window or terminal mode
// is set up; any other argument is a settings file name.
static bool answeredOption(int argc, char** argv)
{
    if (argc != 2)
        return false;
    if (std::strcmp(argv[1], "--help") == 0)
        std::fputs(HELP_TEXT, stdout);
    else if (std::strcmp(argv[1], "--version") == 0)
        std::fputs("genota9 " GENOTA_VERSION "\n", stdout);
    else
        return false;
    return true;
}

int main(int argc, char** argv)
{
    if (answeredOption(argc, argv))
        return std::fflush(stdout) == 0 ? 0 : 1;
    // a file-size limit (ulimit -f) makes a write fail with EFBIG, which the
    // settings files take as they take a full disk, instead of killing the program
    std::signal(SIGXFSZ, SIG_IGN);
    // the program's one world, made before the front end that shows its surface
    auto world = std::make_unique<World>();
    // a window where there is a desktop; the terminal over SSH, on a text
    // console and wherever a window cannot be opened
    std::unique_ptr<Console> frontEnd;
    if (displayAvailable()) {
        std::string whyNot;
        frontEnd = openWindowConsole(world->surface, whyNot);
        // a desktop was named and is not there: say so, or the terminal
        // dialogue would look like the window's failure
        if (frontEnd == nullptr)
            std::fprintf(stderr, "genota9: no window could be opened (%s); running in the terminal\n",
                         printableText(whyNot).text);
    }
    if (frontEnd == nullptr)
        frontEnd = openTerminalConsole(0, 1, world->surface);
    int status = runProgram(*world, *frontEnd, argc - 1, argv + 1);
    frontEnd.reset();
    return status;
}
