#include "entries.h"

#include <string>

#include "byte_console.h"
#include "config/dialogue.h"
#include "config/settings.h"
#include "config/settings_file.h"
#include "driver/run_state.h"
#include "platform/console.h"
#include "platform/text_file.h"

// The questions of one experiment, in the program's order, without its run.
static void askExperiment()
{
    console->flush();
    print("Input from a file ? (y/n) ");
    if (askYesNo()) {
        print("\n\tFilename :");
        std::string name = askFileName();
        SettingsReadResult read = readSettingsFile(openTextBytes(name));
        if (!read.allKnown)
            endProgram(0);
        skipPrompts = 1;
        loadPromptDefaults();
    }
    console->flush();
    runDialogue();
    storePromptDefaults();
    checkWorldBounds();
    print("\n\nSave settings to file ? (y/n) ");
    if (askYesNo()) {
        print("\n\tFilename :");
        askFileName();
    }
    skipPrompts = 0;
    print("\nPRESS ANY KEY TO RESTART");
    if (console->readKey(false) == END_OF_INPUT)
        endProgram(0);
}

void answerDialogue(std::string_view input)
{
    ByteConsole bytes(input);
    console = &bytes;
    resetSettings();
    skipPrompts = 0;
    generation = 0;
    loadPromptDefaults();
    // every experiment reads at least one key, so the input runs out
    try {
        for (;;)
            askExperiment();
    } catch (const ProgramEnd&) {
    }
    console = nullptr;
}
