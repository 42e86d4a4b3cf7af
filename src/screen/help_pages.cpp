/*
 * Puts a page of text or a blank one on display page 1 and takes it away again. Page 0 is never
 * drawn on here, so closing only has to switch back to it.
 */
#include "screen/help_pages.h"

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

void openHelpPage(DisplaySurface& surface)
{
    setDrawPage(surface, 1);
    clearPage(surface);
    showPage(surface, 1);
    setTextColour(surface, 14);
    placeText(surface, 1, 1);
    for (const char* line : HELP_TEXT)
        writeText(surface, line);
}

void closeHelpPage(DisplaySurface& surface)
{
    setDrawPage(surface, 0);
    showPage(surface, 0);
    // Undoes the 14 set on opening, so that later text is in colour 1; the hide page writes
    // nothing and leaves the colour alone.
    setTextColour(surface, 1);
}

void openHidePage(DisplaySurface& surface)
{
    setDrawPage(surface, 1);
    clearPage(surface);
    showPage(surface, 1);
}

void closeHidePage(DisplaySurface& surface)
{
    showPage(surface, 0);
    setDrawPage(surface, 0);
}
