/*
 * Drives the question phase of experiment after experiment from a byte string, without running a
 * turn. Session and world are reset once, so answers stored as prompt defaults carry into the next
 * round, and the endless loop ends when ProgramEnd is caught.
 */
#include "entries.h"

#include <string>

#include "byte_console.h"
#include "driver/dialogue.h"
#include "driver/session.h"
#include "config/settings.h"
#include "config/settings_file.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "world/run.h"
#include "world/world.h"

// The questions of one experiment, in the program's order, without its run.
static void askExperiment(Session& session, World& world)
{
    Console& console = *session.console;
    console.flush();
    print(console, "Input from a file ? (y/n) ");
    if (askYesNo(console)) {
        print(console, "\n\tFilename :");
        std::string name = askFileName(console);
        SettingsReadResult read = readSettingsFile(openTextBytes(name), session.settingValues);
        if (!read.allKnown)
            endProgram(0);
        session.skipPrompts = 1;
        // Has to come before runDialogue: with skipPrompts at 1, each question asked takes its
        // prompt default and reads no input.
        loadPromptDefaults(session);
    }
    console.flush();
    runDialogue(session, world);
    storePromptDefaults(session);
    checkWorldBounds(world);
    print(console, "\n\nSave settings to file ? (y/n) ");
    if (askYesNo(console)) {
        print(console, "\n\tFilename :");
        askFileName(console);
    }
    // Back to 0, so that the next experiment reads its answers again unless it loads settings too.
    session.skipPrompts = 0;
    print(console, "\nPRESS ANY KEY TO RESTART");
    if (console.readKey(false) == END_OF_INPUT)
        endProgram(0);
}

void answerDialogue(std::string_view input, Session& session, World& world)
{
    ByteConsole bytes(input);
    resetSession(session, &bytes);
    resetWorld(world);
    loadPromptDefaults(session);
    // every experiment reads at least one key, so the input runs out
    try {
        for (;;)
            askExperiment(session, world);
    } catch (const ProgramEnd&) {
    }
    // The console is a local of this function, so the caller's session must not keep its address.
    session.console = nullptr;
}
