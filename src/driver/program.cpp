#include "driver/program.h"

#include <string>

#include "driver/dialogue.h"
#include "driver/keyboard.h"
#include "driver/session.h"
#include "config/settings.h"
#include "config/settings_file.h"
#include "driver/run_loop.h"
#include "driver/turn_pace.h"
#include "platform/console.h"
#include "platform/printable_text.h"
#include "platform/text_file.h"
#include "screen/display_surface.h"
#include "world/run.h"
#include "world/world.h"

namespace {

// The program's error exits; "@" and the end of the input end it with 0.
constexpr int ERROR_STATUS = 1;

// A key that the file names and the table does not know ends the program;
// the message goes to the text console, since graphics are not on yet.
// Names and keys in messages come from files and the user: their control
// bytes are shown escaped, never sent to the terminal.
void readSettingsOrEnd(Session& session, TextFile* file)
{
    SettingsReadResult read = readSettingsFile(file, session.settingValues);
    if (!read.allKnown) {
        print(*session.console, "%s not known", printableText(read.unknownKey).text);
        endProgram(ERROR_STATUS);
    }
}

void startProgram(Session& session, int argumentCount, const char* const* arguments)
{
    Console& console = *session.console;
    if (argumentCount > 1) {
        print(console, "Syntax : genota9 ( filename )");
        endProgram(ERROR_STATUS);
    }
    if (argumentCount == 1) {
        TextFile* file = openTextFile(arguments[0]);
        if (file == nullptr) {
            print(console, "File <%s> doesn't exist", printableText(arguments[0]).text);
            endProgram(ERROR_STATUS);
        }
        readSettingsOrEnd(session, file);
        session.skipPrompts = 1;
    }
    loadPromptDefaults(session);
}

void showTextMode(World& world, Console& console)
{
    leaveGraphics(world.surface);
    console.displayModeChanged();
}

void offerLoadFile(Session& session)
{
    Console& console = *session.console;
    print(console, "Input from a file ? (y/n) ");
    if (!askYesNo(console))
        return;
    print(console, "\n\tFilename :");
    std::string name = askFileName(console);
    TextFile* file = openTextFile(name.c_str());
    if (file == nullptr) {
        // the skip-prompts flag stays, so a command-line file still governs
        print(console, "No such file <%s>\n", printableText(name).text);
        return;
    }
    readSettingsOrEnd(session, file);
    session.skipPrompts = 1;
    loadPromptDefaults(session);
}

// The name of a save that failed, empty when nothing failed.
std::string offerSaveFile(Session& session)
{
    Console& console = *session.console;
    print(console, "\n\nSave settings to file ? (y/n) ");
    if (!askYesNo(console))
        return {};
    print(console, "\n\tFilename :");
    std::string name = askFileName(console);
    TextFile* file = createTextFile(name.c_str());
    // a file that was not written must not look saved
    if (file != nullptr && writeSettingsFile(file, session.settingValues))
        return {};
    print(console, "Could not save <%s>\n", printableText(name).text);
    return name;
}

void writeBackupFile(const Session& session)
{
    // the backup is a convenience: a directory that refuses it does not stop
    // the experiment
    if (TextFile* file = createTextFile("backup.gnt"))
        writeSettingsFile(file, session.settingValues);
}

void endOfRun(Session& session, World& world, RunOutcome outcome, const std::string& failedSave)
{
    Console& console = *session.console;
    session.skipPrompts = 0;
    showTextMode(world, console);
    print(console, outcome == RunOutcome::ABORT ? "You aborted after " : "All your bugs died after ");
    print(console, "%ld generations. \n", static_cast<long>(world.generation));
    // the graphics screen wiped the message as soon as it was shown, so the
    // user would believe the settings saved
    if (!failedSave.empty())
        print(console, "Could not save <%s>\n", printableText(failedSave).text);
    print(console, "\nPRESS ANY KEY TO RESTART");
    if (awaitKey(console, false) == END_OF_INPUT)
        endProgram(0);
}

// The world is the same one experiment after experiment: a key the dialogue
// does not ask keeps the working value the last experiment gave it.
void runExperiment(Session& session, World& world, TurnPace& pace)
{
    Console& console = *session.console;
    world.generation = 0;
    showTextMode(world, console);
    console.flush();
    offerLoadFile(session);
    console.flush();
    runDialogue(session, world);
    storePromptDefaults(session);
    std::string failedSave = offerSaveFile(session);
    writeBackupFile(session);
    beginRun(world);
    console.displayModeChanged();
    endOfRun(session, world, runUntilEnd(world, console, pace), failedSave);
}

} // namespace

int runProgram(World& world, Console& console, int argumentCount, const char* const* arguments,
               long turnsPerSecond)
{
    TurnPace pace;
    pace.turnsPerSecond = turnsPerSecond;
    Session session;
    resetSession(session, &console);
    resetWorld(world);
    try {
        startProgram(session, argumentCount, arguments);
        for (;;)
            runExperiment(session, world, pace);
    } catch (const ProgramEnd& end) {
        console.flush();
        return end.status;
    }
}
