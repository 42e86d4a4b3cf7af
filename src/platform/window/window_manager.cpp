#include "platform/window/window_manager.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

bool fullScreenIsManaged()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0)
        return true;
    // a connection of its own: SDL's is in use by the presenting thread
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return true;
    // a manager that follows the desktop conventions names its check window
    // on the root window, and handles the full-screen state
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    bool managed = false;
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &left, &value) == Success) {
            managed = type == XA_WINDOW && format == 32 && count == 1;
            if (value != nullptr)
                XFree(value);
        }
    }
    XCloseDisplay(display);
    return managed;
}
