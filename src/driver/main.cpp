#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/program.h"
#include "driver/turn_pace.h"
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
    "       genota9 --speed N [SETTINGS-FILE]\n"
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
    "  --speed N  at most N turns a second, 1 to 1000000, in the window and the\n"
    "             terminal alike; without it the runs go as fast as the machine\n"
    "             goes. Their results are the same at any speed.\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "A settings file named like an option is given with its folder: ./--help.\n"
    "The manual page is genota9(6).\n";

// A command line the program refuses, before it shows anything.
constexpr int USAGE_STATUS = 2;

// The two options every program answers, before any window or terminal mode
// is set up; any other argument is a settings file name.
static bool answeredOption(const std::vector<const char*>& arguments)
{
    if (arguments.size() != 1)
        return false;
    if (std::strcmp(arguments[0], "--help") == 0)
        std::fputs(HELP_TEXT, stdout);
    else if (std::strcmp(arguments[0], "--version") == 0)
        std::fputs("genota9 " GENOTA_VERSION "\n", stdout);
    else
        return false;
    return true;
}

// Takes --speed N (or --speed=N) out of the arguments, wherever it stands;
// the last one given counts. An error line when its value is refused.
static std::string takeSpeedOption(std::vector<const char*>& arguments, long& turnsPerSecond)
{
    constexpr char OPTION[] = "--speed";
    constexpr std::size_t LENGTH = sizeof OPTION - 1;
    std::vector<const char*> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const char* argument = arguments[i];
        const char* value = nullptr;
        if (std::strcmp(argument, OPTION) == 0)
            value = i + 1 < arguments.size() ? arguments[++i] : nullptr;
        else if (std::strncmp(argument, OPTION, LENGTH) == 0 && argument[LENGTH] == '=')
            value = argument + LENGTH + 1;
        else {
            rest.push_back(argument);
            continue;
        }
        if (std::string refused = readTurnsPerSecond(value, turnsPerSecond); !refused.empty())
            return refused;
    }
    arguments = rest;
    return "";
}

int main(int argc, char** argv)
{
    std::vector<const char*> arguments(argv + 1, argv + argc);
    long turnsPerSecond = 0;
    if (std::string refused = takeSpeedOption(arguments, turnsPerSecond); !refused.empty()) {
        std::fprintf(stderr, "genota9: %s\n", refused.c_str());
        return USAGE_STATUS;
    }
    if (answeredOption(arguments))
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
    int status = runProgram(*world, *frontEnd, static_cast<int>(arguments.size()), arguments.data(), turnsPerSecond);
    frontEnd.reset();
    return status;
}
