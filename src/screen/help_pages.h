#pragma once

// Both pages are drawn on page 1 and hold the run until their own key.
void showHelpPage();
void showHidePage();
