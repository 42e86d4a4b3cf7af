#include "screen/help_pages.h"

#include "platform/console.h"
#include "screen/display_surface.h"

static const char* const HELP_TEXT[] = {
    "             GENOTA V.9 \n",
    "             ========== \n\n",
    "  HELP SCREEN \n",
    "  -----------   \n\n\n",
    "Keys : \n\n",
    "  h - gets you here \n",
    "  g - toggles showing average genes & size \n",
    "  c - changes colour-mapping of bugs \n",
    "  b - 'boss hide' of screen \n\n",
    "<SHIFT>+<A> or <ESCAPE> - exits from genota \n\n\n",
    "(press <SPACE> to continue) \n",
};

// Waits for one exact key, dropping every other; the program ends when the
// input does, since nothing could ever close the page then.
static void waitForKey(int wanted)
{
    for (;;) {
        int key = console->readKey(false);
        if (key == END_OF_INPUT)
            endProgram(0);
        if (key == wanted)
            return;
    }
}

void showHelpPage()
{
    setDrawPage(1);
    clearPage();
    showPage(1);
    setTextColour(14);
    placeText(1, 1);
    for (const char* line : HELP_TEXT)
        writeText(line);
    waitForKey(0x20);
    setDrawPage(0);
    showPage(0);
    setTextColour(1);
}

void showHidePage()
{
    setDrawPage(1);
    clearPage();
    showPage(1);
    waitForKey(0x62);
    showPage(0);
    setDrawPage(0);
}
