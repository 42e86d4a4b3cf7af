/*
 * Builds the expected console texts of a session from one ordered table of prompts. Each prompt's
 * number comes from the caller's changed defaults first and from the table otherwise, and the same
 * lookup decides which sub-prompts appear. The dialogue text and its empty answer lines walk the
 * table under the same condition, so for equal defaults they agree on the number of questions.
 */
#include "session_text.h"

#include <cstdio>
#include <vector>

namespace {

struct Prompt {
    const char* key;
    const char* text;
    // True when the text holds two %d, the maximum energy before the default. It must match the
    // text, since it decides how many arguments are passed to snprintf.
    bool withMaxEnergy;
    int builtIn;
};

// constant-initialised, since the tables of sessions use it while starting up
constexpr Prompt PROMPTS[] = {
    {"noofbugs", "Number of microbes  (<15998) [%d] :", false, 16},
    {"range", "Gene range (>1) [%d] :", false, 4},
    {"ininumber", "Initial number of bacteria (food) (<32767) [%d] :", false, 10000},
    {"probact", "Probability of new bacteria (food) (0-100) [%d] :", false, 5},
    {"garden", "Garden of Eden (1=yes) [%d] :", false, 0},
    {"gardenxsz", "\tGarden X size (<579) [%d] :", false, 150},
    {"gardenysz", "\tGarden Y size (<289) [%d] :", false, 150},
    {"seed", "Seed [%d]: ", false, 33},
    {"maxenergy", "Maximum energy level (>16 & <32767) [%d] :", false, 1500},
    {"initialenergy", "Initial energy level (<%d) [%d] :", true, 40},
    {"breedenergy", "Energy to breed (<%d) [%d] :", true, 1000},
    {"breedage", "Age to breed (<32767) [%d] :", false, 800},
    {"bactenergy", "Bacteria (food) energy (<%d) [%d] :", true, 40},
    {"changesize", "Change size (1=yes) [%d] :", false, 0},
    {"maxsize", "\tMaximum size of bug (<32) [%d] :", false, 8},
    {"startsize", "Initial size (< 8) [%d] :", false, 3},
    {"newenergytype", "Initial energy for new bug (1=fixed,2=proportional to parent) [%d]:", false, 1},
    {"newenergy", "\tHow much initial energy (<%d) [%d] :", true, 40},
    {"percentenergy", "\tHow many percent of parent (1-50) [%d] :", false, 25},
    {"redraw", "Redraw bugs each turn (1=no) [%d] :", false, 2},
    {"sizerndtype", "Size change independent (1) or 1/7 chance (2) [%d]:", false, 1},
};

// An entry in changed wins over the built-in default. A key found in neither gives 0.
int valueOf(const Defaults& changed, const std::string& key)
{
    auto found = changed.find(key);
    if (found != changed.end())
        return found->second;
    for (const Prompt& prompt : PROMPTS)
        if (key == prompt.key)
            return prompt.builtIn;
    return 0;
}

// Sub-prompts depend on the default of their parent question. With nothing changed, garden and
// changesize are 0 and newenergytype is 1, so both garden sizes, maxsize and percentenergy are
// left out.
bool asked(const Defaults& changed, const std::string& key)
{
    if (key == "gardenxsz" || key == "gardenysz")
        return valueOf(changed, "garden") == 1;
    if (key == "maxsize")
        return valueOf(changed, "changesize") == 1;
    if (key == "newenergy")
        return valueOf(changed, "newenergytype") == 1;
    // Any value but 1 selects this prompt, so exactly one of newenergy and percentenergy is asked.
    if (key == "percentenergy")
        return valueOf(changed, "newenergytype") != 1;
    return true;
}

std::string formatPrompt(const Prompt& prompt, const Defaults& changed)
{
    char text[128];
    // With maxenergy changed to 200, the initialenergy prompt reads "(<200) [40]".
    if (prompt.withMaxEnergy)
        std::snprintf(text, sizeof text, prompt.text, valueOf(changed, "maxenergy"), valueOf(changed, prompt.key));
    else
        std::snprintf(text, sizeof text, prompt.text, valueOf(changed, prompt.key));
    return text;
}

} // namespace

std::string dialogueText(const Defaults& changed)
{
    std::string text = HEADING;
    for (const Prompt& prompt : PROMPTS)
        if (asked(changed, prompt.key))
            text += formatPrompt(prompt, changed);
    return text;
}

// Ignores the sub-prompt conditions, so a prompt that the dialogue would leave out can still be
// had. An unknown key gives an empty string.
std::string promptText(const std::string& key, const Defaults& changed)
{
    for (const Prompt& prompt : PROMPTS)
        if (key == prompt.key)
            return formatPrompt(prompt, changed);
    return "";
}

std::string emptyAnswers(const Defaults& changed)
{
    std::string lines;
    // With no changes, 17 of the 21 prompts are asked, giving 17 newlines; garden set to 1 makes
    // it 19.
    for (const Prompt& prompt : PROMPTS)
        if (asked(changed, prompt.key))
            lines += "\n";
    return lines;
}

std::string endOfRun(bool aborted, long generations, const std::string& failedSave)
{
    std::string text = std::string(aborted ? "You aborted after " : "All your bugs died after ") +
                       std::to_string(generations) + " generations. \n";
    if (!failedSave.empty())
        text += "Could not save <" + failedSave + ">\n";
    return text + RESTART;
}
