// A look at the window by hand: the text screen echoes the codes of the keys
// pressed, Enter shows a graphics page with the legend and bacteria until the
// next key, Esc or closing the window ends.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/window/window_console.h"
#include "screen/display_surface.h"
#include "world/status_line.h"
#include "world/run.h"

// Draws the whole page on the surface first and tells the console of the new mode last.
static void drawDemoPage(DisplaySurface& surface, Console& console)
{
    setUpGraphics(surface);
    drawLegend(surface);
    setDrawColour(surface, 14);
    drawBreedMarker(surface, 8);
    setDrawColour(surface, 15);
    // A fixed start and unsigned wraparound give the same 10000 points each time the page is
    // drawn.
    unsigned state = 33;
    for (int i = 0; i < 10000; ++i) {
        state = state * 214013u + 2531011u;
        // The remainder is 0 to 313, so x is an even number from 0 to 626; y likewise runs from 0
        // to 328.
        int x = static_cast<int>((state >> 16) % 314) * 2;
        state = state * 214013u + 2531011u;
        int y = static_cast<int>((state >> 16) % 165) * 2;
        plot(surface, x, y);
    }
    for (int colour = 1; colour <= 14; ++colour) {
        setDrawColour(surface, colour);
        // Colour 1 starts at x 40 and colour 14 at x 560, so the boxes stand apart in one row.
        fillBox(surface, 40 * colour, 100, 40 * colour + 3, 103);
    }
    setTextColour(surface, 1);
    placeText(surface, 1, 16);
    writeText(surface, "-Energy");
    console.displayModeChanged();
}

int main()
{
    // Declared before the window, so it is destroyed after it.
    auto surface = std::make_unique<DisplaySurface>();
    std::string whyNot;
    std::unique_ptr<Console> window = openWindowConsole(*surface, whyNot);
    if (window == nullptr) {
        std::fprintf(stderr, "window_demo: no display could be opened: %s\n", whyNot.c_str());
        return 1;
    }
    Console& console = *window;
    // Closing the window surfaces as ProgramEnd from either readKey below, and its status becomes
    // the exit status.
    try {
        leaveGraphics(*surface);
        console.displayModeChanged();
        print(console, "Keys show their codes; Enter shows a graphics page, Esc ends.\n");
        for (;;) {
            int key = console.readKey(false);
            if (key == 0x1B)
                break;
            if (key == 0x0D) {
                drawDemoPage(*surface, console);
                // This key only dismisses the page and its code is discarded, so Esc here returns
                // to the text screen instead of ending the demo.
                console.readKey(false);
                leaveGraphics(*surface);
                console.displayModeChanged();
                continue;
            }
            print(console, "%d ", key);
        }
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    return 0;
}
