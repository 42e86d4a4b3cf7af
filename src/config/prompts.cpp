/*
 * Tells from the PROMPTS table which range a key accepts and whether its question applies, working
 * only from values the caller passes, without a session or world.
 */
#include "config/prompts.h"

bool isAsked(Asked asked, const std::int16_t answers[])
{
    switch (asked) {
    case Asked::ALWAYS: return true;
    case Asked::GARDEN_ON: return answers[SLOT_GARDEN] == 1;
    case Asked::SIZE_CHANGE_ON: return answers[SLOT_CHANGESIZE] == 1;
    case Asked::FIXED_NEW_ENERGY: return answers[SLOT_NEWENERGYTYPE] == 1;
    // Any type but 1 counts, so 0 and 3 ask for the percentage just as 2 does.
    case Asked::PROPORTIONAL_NEW_ENERGY: return answers[SLOT_NEWENERGYTYPE] != 1;
    }
    return false;
}

std::int16_t boundValue(int bound, std::int16_t maxenergy)
{
    return bound == MAXENERGY_BOUND ? maxenergy : static_cast<std::int16_t>(bound);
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
