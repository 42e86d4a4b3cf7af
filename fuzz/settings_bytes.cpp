/*
 * Puts arbitrary bytes through the settings reader and its result through the warnings, keeping
 * nothing of either.
 */
#include "entries.h"

#include "config/settings.h"
#include "config/settings_file.h"
#include "config/settings_warnings.h"
#include "platform/text_file.h"

void readSettingsBytes(std::string_view bytes)
{
    std::int16_t settings[SETTING_SLOTS];
    resetSettingsTable(settings);
    settingsWarnings(readSettingsFile(openTextBytes(bytes), settings), "fuzz.gnt");
}
