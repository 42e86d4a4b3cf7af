/*
 * Copies values between the settings table and the prompt defaults, which a reset leaves at zero
 * until they are loaded.
 */
#include "driver/session.h"

void resetSession(Session& session, Console* console)
{
    resetSettingsTable(session.settingValues);
    for (std::int16_t& value : session.promptDefaults)
        value = 0;
    session.skipPrompts = 0;
    session.console = console;
}

void loadPromptDefaults(Session& session)
{
    for (int i = 0; i < settingCount; ++i)
        session.promptDefaults[i] = session.settingValues[i];
}

// Storing straight after a reset would overwrite the table's defaults with zeros.
void storePromptDefaults(Session& session)
{
    for (int i = 0; i < settingCount; ++i)
        session.settingValues[i] = session.promptDefaults[i];
}
