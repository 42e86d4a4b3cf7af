#pragma once

struct DisplaySurface;

// Both pages are drawn on page 1 and stay until their own key, which the
// keyboard code waits for before it closes them.
constexpr int HELP_PAGE_KEY = 0x20; // Space
constexpr int HIDE_PAGE_KEY = 0x62; // b

void openHelpPage(DisplaySurface& surface);
void closeHelpPage(DisplaySurface& surface);
void openHidePage(DisplaySurface& surface);
void closeHidePage(DisplaySurface& surface);
