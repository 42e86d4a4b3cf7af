/*
 * Asks an experiment's settings row by row from one table and stores them in the world.
 * runDialogue walks PROMPTS in order; for each row that applies, askRow prints the question,
 * askValue returns an accepted answer or the default, and takeAnswer makes it a working value
 * along with what is derived from it. Answers also land in the session's promptDefaults, which the
 * conditions of later rows read. takeWorkingValues sends a settings table through the same
 * conditions and takeAnswer without a console.
 */
#include "config/dialogue.h"

#include <cstdint>
#include <string>

#include "config/session.h"
#include "config/settings.h"
#include "config/settings_file.h"
#include "platform/console.h"
#include "world/world.h"

namespace {

enum class Asked { ALWAYS, GARDEN_ON, SIZE_CHANGE_ON, FIXED_NEW_ENERGY, PROPORTIONAL_NEW_ENERGY };

// MAXENERGY stands for the maxenergy answered earlier in the same dialogue.
constexpr int MAXENERGY = -1;

struct PromptRow {
    int slot;
    const char* text;
    int extra;   // printed before the default when the text has two %d; 0: none
    int lowest;
    int highest; // or MAXENERGY
    Asked asked;
};

// Row order is question order and carries dependencies: the garden, change size and new energy
// type rows stand above the sub-prompts they switch, and maxenergy stands above the four rows
// whose upper bound it is.
constexpr PromptRow PROMPTS[settingCount] = {
    {SLOT_NOOFBUGS, "Number of microbes  (<%d) [%d] :", 15998, 0, 15998, Asked::ALWAYS},
    {SLOT_RANGE, "Gene range (>1) [%d] :", 0, 2, 32767, Asked::ALWAYS},
    {SLOT_ININUMBER, "Initial number of bacteria (food) (<32767) [%d] :", 0, 1, 32767, Asked::ALWAYS},
    {SLOT_PROBACT, "Probability of new bacteria (food) (0-100) [%d] :", 0, 1, 100, Asked::ALWAYS},
    {SLOT_GARDEN, "Garden of Eden (1=yes) [%d] :", 0, 0, 32767, Asked::ALWAYS},
    {SLOT_GARDENXSZ, "\tGarden X size (<579) [%d] :", 0, 1, 580, Asked::GARDEN_ON},
    {SLOT_GARDENYSZ, "\tGarden Y size (<289) [%d] :", 0, 1, 290, Asked::GARDEN_ON},
    {SLOT_SEED, "Seed [%d]: ", 0, 0, 32767, Asked::ALWAYS},
    {SLOT_MAXENERGY, "Maximum energy level (>16 & <32767) [%d] :", 0, 16, 32767, Asked::ALWAYS},
    {SLOT_INITIALENERGY, "Initial energy level (<%d) [%d] :", MAXENERGY, 1, MAXENERGY, Asked::ALWAYS},
    {SLOT_BREEDENERGY, "Energy to breed (<%d) [%d] :", MAXENERGY, 1, MAXENERGY, Asked::ALWAYS},
    {SLOT_BREEDAGE, "Age to breed (<32767) [%d] :", 0, 1, 32767, Asked::ALWAYS},
    {SLOT_BACTENERGY, "Bacteria (food) energy (<%d) [%d] :", MAXENERGY, 1, MAXENERGY, Asked::ALWAYS},
    {SLOT_CHANGESIZE, "Change size (1=yes) [%d] :", 0, 0, 32767, Asked::ALWAYS},
    {SLOT_MAXSIZE, "\tMaximum size of bug (<32) [%d] :", 0, 1, 32, Asked::SIZE_CHANGE_ON},
    {SLOT_STARTSIZE, "Initial size (< 8) [%d] :", 0, 1, 8, Asked::ALWAYS},
    {SLOT_NEWENERGYTYPE, "Initial energy for new bug (1=fixed,2=proportional to parent) [%d]:", 0, 0, 3,
     Asked::ALWAYS},
    {SLOT_NEWENERGY, "\tHow much initial energy (<%d) [%d] :", MAXENERGY, 1, MAXENERGY, Asked::FIXED_NEW_ENERGY},
    {SLOT_PERCENTENERGY, "\tHow many percent of parent (1-50) [%d] :", 0, 1, 50, Asked::PROPORTIONAL_NEW_ENERGY},
    {SLOT_REDRAW, "Redraw bugs each turn (1=no) [%d] :", 0, 0, 32767, Asked::ALWAYS},
    {SLOT_SIZERNDTYPE, "Size change independent (1) or 1/7 chance (2) [%d]:", 0, 1, 2, Asked::ALWAYS},
};

// Evaluated while compiling, so swapping two rows stops the build. A row left out at the end would
// be zero-filled, and its slot 0 would fail the comparison too.
constexpr bool rowsInSlotOrder()
{
    for (int i = 0; i < settingCount; ++i)
        if (PROMPTS[i].slot != i)
            return false;
    return true;
}
static_assert(rowsInSlotOrder(), "a key's row is looked up by its slot");

// Sub-prompts look at the answer their parent key has just been given.
bool isAsked(Asked asked, const std::int16_t answers[])
{
    switch (asked) {
    case Asked::ALWAYS: return true;
    case Asked::GARDEN_ON: return answers[SLOT_GARDEN] == 1;
    case Asked::SIZE_CHANGE_ON: return answers[SLOT_CHANGESIZE] == 1;
    case Asked::FIXED_NEW_ENERGY: return answers[SLOT_NEWENERGYTYPE] == 1;
    case Asked::PROPORTIONAL_NEW_ENERGY: return answers[SLOT_NEWENERGYTYPE] != 1;
    }
    return false;
}

// The marker -1 cannot clash with a real bound, since the table's literal bounds run from 0 to
// 32767, which also fits them to the cast.
std::int16_t boundValue(int bound, std::int16_t maxenergy)
{
    return bound == MAXENERGY ? maxenergy : static_cast<std::int16_t>(bound);
}

std::int16_t boundValue(const World& world, int bound)
{
    return boundValue(bound, world.working.maxenergy);
}

// An answer becomes the working value; the derived values follow the key
// they are worked out after.
void takeAnswer(World& world, int slot, std::int16_t answer)
{
    WorkingValues& working = world.working;
    setWorkingValue(world, slot, answer);
    // The X size is the row above, so both sizes are set by now.
    if (slot == SLOT_GARDENYSZ)
        working.gardenCount = computeGardenCount(working.gardenxsz, working.gardenysz);
    if (slot == SLOT_BACTENERGY)
        working.colourStep = computeColourStep(working.maxenergy);
}

void askRow(Session& session, World& world, const PromptRow& row)
{
    Console& console = *session.console;
    std::int16_t defaultValue = session.promptDefaults[row.slot];
    // extra has to agree with the number of %d in text, as it decides how many values are passed
    // to print.
    if (row.extra != 0)
        print(console, row.text, static_cast<int>(boundValue(world, row.extra)), static_cast<int>(defaultValue));
    else
        print(console, row.text, static_cast<int>(defaultValue));
    // With maxenergy answered as 500, the initial energy row prints 500 as its limit and accepts 1
    // to 500 inclusive.
    std::int16_t answer =
        askValue(session, boundValue(world, row.lowest), boundValue(world, row.highest), defaultValue);
    takeAnswer(world, row.slot, answer);
    // Stored before the next row is considered: a garden answer of 1 makes isAsked let the two
    // garden sizes through.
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

PromptBounds promptBounds(int slot, std::int16_t maxenergy)
{
    const PromptRow& row = PROMPTS[slot];
    return PromptBounds{boundValue(row.lowest, maxenergy), boundValue(row.highest, maxenergy)};
}

bool isPromptAsked(int slot, const std::int16_t answers[settingCount])
{
    return isAsked(PROMPTS[slot].asked, answers);
}

void takeWorkingValues(World& world, const std::int16_t table[])
{
    // These values do not pass askValue's range check, so the caller's table has to hold
    // acceptable ones.
    for (const PromptRow& row : PROMPTS)
        if (isAsked(row.asked, table))
            takeAnswer(world, row.slot, table[row.slot]);
}

std::int16_t parseAnswer(const std::string& line)
{
    return decimalValue(line);
}

std::int16_t askValue(Session& session, std::int16_t lowest, std::int16_t highest, std::int16_t defaultValue)
{
    // The default goes back as it stands, with no input read and no range check.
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
        // A bare 0 is a real answer and must still pass the range: with 1 to 100 it is refused and
        // another line is read. Other text that parses to 0, such as an empty line, abc or 65536,
        // means the default.
        if (line != "0") {
            if (line == "@")
                endProgram(0);
            value = parseAnswer(line);
            if (value == 0)
                return defaultValue;
        }
        if (lowest <= value && value <= highest)
            return value;
        print(console, "Out of range !\n");
    }
}

bool askYesNo(Console& console)
{
    int key = console.readKey(true);
    // Tested before the comparison below, which would otherwise take the end of input for a no.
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
