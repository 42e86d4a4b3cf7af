/*
 * Asks for the parameters row by row and turns each typed line into a 16-bit value. An answer is
 * stored in the world and in the prompt defaults before the next row is tested, so earlier answers
 * can affect which rows follow and the bounds they get.
 */
#include "driver/dialogue.h"

#include <cstdint>
#include <string>

#include "config/prompts.h"
#include "config/settings.h"
#include "config/settings_file.h"
#include "driver/keyboard.h"
#include "driver/session.h"
#include "platform/console.h"
#include "world/working_values.h"
#include "world/world.h"

namespace {

std::int16_t worldBound(const World& world, int bound)
{
    return boundValue(bound, world.working.maxenergy);
}

void askRow(Session& session, World& world, const PromptRow& row)
{
    Console& console = *session.console;
    std::int16_t defaultValue = session.promptDefaults[row.slot];
    // A row with an extra bound prints two numbers, the bound before the default.
    if (row.extra != 0)
        print(console, row.text, static_cast<int>(worldBound(world, row.extra)), static_cast<int>(defaultValue));
    else
        print(console, row.text, static_cast<int>(defaultValue));
    std::int16_t answer =
        askValue(session, worldBound(world, row.lowest), worldBound(world, row.highest), defaultValue);
    takeAnswer(world, row.slot, answer);
    session.promptDefaults[row.slot] = answer;
}

} // namespace

void runDialogue(Session& session, World& world)
{
    print(*session.console, "\n\nAnswer '@' to any question to exit program\n\n");
    for (const PromptRow& row : PROMPTS)
        if (isAsked(row.asked, session.promptDefaults))
            askRow(session, world, row);
}

std::int16_t parseAnswer(const std::string& line)
{
    return decimalValue(line);
}

std::int16_t askValue(Session& session, std::int16_t lowest, std::int16_t highest, std::int16_t defaultValue)
{
    // The default goes back without a range check, even when it lies outside the bounds.
    if (session.skipPrompts == 1)
        return defaultValue;
    Console& console = *session.console;
    std::string line;
    for (;;) {
        // with the input gone no answer can ever come, so the program ends
        // as it does for "@"
        if (!console.readLine(line))
            endProgram(0);
        std::int16_t value = 0;
        // Only the exact text "0" answers zero. An empty line, "00", "abc" and "65536", whose low
        // 16 bits are 0, all parse to 0 and take the default, again without a range check.
        if (line != "0") {
            if (line == "@")
                endProgram(0);
            value = parseAnswer(line);
            if (value == 0)
                return defaultValue;
        }
        // The check sees the wrapped value, so 70000 is compared as 4464. A refused answer leads
        // to another read, without the prompt being printed again.
        if (lowest <= value && value <= highest)
            return value;
        print(console, "Out of range !\n");
    }
}

bool askYesNo(Console& console)
{
    int key = awaitKey(console, true);
    // Tested before the comparison below, which would otherwise take ended input for a no.
    if (key == END_OF_INPUT)
        endProgram(0);
    return key == 'y';
}

std::string askFileName(Console& console)
{
    std::string word;
    if (!console.readWord(word))
        endProgram(0);
    return word;
}
