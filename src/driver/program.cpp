#include "driver/program.h"

#include <string>

#include "config/dialogue.h"
#include "config/settings.h"
#include "config/settings_file.h"
#include "driver/keyboard.h"
#include "driver/run_state.h"
#include "driver/turn.h"
#include "platform/console.h"
#include "platform/printable_text.h"
#include "platform/text_file.h"
#include "screen/display_surface.h"
#include "screen/status_line.h"
#include "world/bug_store.h"

namespace {

// The program's error exits; "@" and the end of the input end it with 0.
constexpr int ERROR_STATUS = 1;

enum class Outcome { ABORT, EXTINCTION };

// A key that the file names and the table does not know ends the program;
// the message goes to the text console, since graphics are not on yet.
// Names and keys in messages come from files and the user: their control
// bytes are shown escaped, never sent to the terminal.
void readSettingsOrEnd(TextFile* file)
{
    SettingsReadResult read = readSettingsFile(file);
    if (!read.allKnown) {
        print("%s not known", printableText(read.unknownKey).text);
        endProgram(ERROR_STATUS);
    }
}

void startProgram(int argumentCount, const char* const* arguments)
{
    if (argumentCount > 1) {
        print("Syntax : genota9 ( filename )");
        endProgram(ERROR_STATUS);
    }
    if (argumentCount == 1) {
        TextFile* file = openTextFile(arguments[0]);
        if (file == nullptr) {
            print("File <%s> doesn't exist", printableText(arguments[0]).text);
            endProgram(ERROR_STATUS);
        }
        readSettingsOrEnd(file);
        skipPrompts = 1;
    }
    loadPromptDefaults();
}

void showTextMode()
{
    leaveGraphics();
    console->displayModeChanged();
}

void offerLoadFile()
{
    print("Input from a file ? (y/n) ");
    if (!askYesNo())
        return;
    print("\n\tFilename :");
    std::string name = askFileName();
    TextFile* file = openTextFile(name.c_str());
    if (file == nullptr) {
        // the skip-prompts flag stays, so a command-line file still governs
        print("No such file <%s>\n", printableText(name).text);
        return;
    }
    readSettingsOrEnd(file);
    skipPrompts = 1;
    loadPromptDefaults();
}

// The name of a save that failed, empty when nothing failed.
std::string offerSaveFile()
{
    print("\n\nSave settings to file ? (y/n) ");
    if (!askYesNo())
        return {};
    print("\n\tFilename :");
    std::string name = askFileName();
    TextFile* file = createTextFile(name.c_str());
    // a file that was not written must not look saved
    if (file != nullptr && writeSettingsFile(file))
        return {};
    print("Could not save <%s>\n", printableText(name).text);
    return name;
}

void writeBackupFile()
{
    // the backup is a convenience: a directory that refuses it does not stop
    // the experiment
    if (TextFile* file = createTextFile("backup.gnt"))
        writeSettingsFile(file);
}

Outcome runUntilEnd()
{
    while (population != 0) {
        runTurn();
        if (!console->keyReady())
            continue;
        int key = console->readKey(false);
        if (key == END_OF_INPUT)
            continue;
        if (isAbortKey(key))
            return Outcome::ABORT;
        handleKey(key);
    }
    return Outcome::EXTINCTION;
}

void endOfRun(Outcome outcome, const std::string& failedSave)
{
    skipPrompts = 0;
    showTextMode();
    print(outcome == Outcome::ABORT ? "You aborted after " : "All your bugs died after ");
    print("%ld generations. \n", static_cast<long>(generation));
    // the graphics screen wiped the message as soon as it was shown, so the
    // user would believe the settings saved
    if (!failedSave.empty())
        print("Could not save <%s>\n", printableText(failedSave).text);
    print("\nPRESS ANY KEY TO RESTART");
    if (console->readKey(false) == END_OF_INPUT)
        endProgram(0);
}

void runExperiment()
{
    generation = 0;
    showTextMode();
    console->flush();
    offerLoadFile();
    console->flush();
    runDialogue();
    storePromptDefaults();
    std::string failedSave = offerSaveFile();
    writeBackupFile();
    setUpGraphics();
    console->displayModeChanged();
    seedRun();
    endOfRun(runUntilEnd(), failedSave);
}

} // namespace

void resetProgramState()
{
    resetSettings();
    clearBugStore();
    generation = 0;
    generationDisplay = 0;
    skipPrompts = 0;
    colourMode = 0;
    autoAverages = 0;
    leaveGraphics();
}

int runProgram(int argumentCount, const char* const* arguments)
{
    resetProgramState();
    try {
        startProgram(argumentCount, arguments);
        for (;;)
            runExperiment();
    } catch (const ProgramEnd& end) {
        console->flush();
        return end.status;
    }
}
