#include "driver/keyboard.h"

#include "driver/run_state.h"
#include "screen/help_pages.h"
#include "screen/status_line.h"

int keyMatches(std::int16_t key, std::int16_t letter)
{
    return (key & 0x1F) == (letter & 0x1F) ? 1 : 0;
}

void handleKey(int key)
{
    auto code = static_cast<std::int16_t>(key);
    // every test is made whatever the earlier ones found, so g both shows the
    // averages and switches their refresh
    if (keyMatches(code, 'g'))
        showAverages();
    if (keyMatches(code, 'c')) {
        colourMode = colourMode == 0 ? 1 : 0;
        showColourMode();
    }
    if (keyMatches(code, 't'))
        generationDisplay = generationDisplay == 1 ? 0 : 1;
    if (keyMatches(code, 'g'))
        autoAverages = static_cast<std::int16_t>(1 - autoAverages);
    if (keyMatches(code, 'b'))
        showHidePage();
    if (keyMatches(code, 'h'))
        showHelpPage();
}

bool isAbortKey(int key)
{
    return key == 0x41 || key == 0x1B;
}
