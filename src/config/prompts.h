#pragma once

#include <cstdint>

#include "config/settings.h"

// The dialogue's question for each key: its text, the range an answer must
// lie in and when it is asked at all. Every edition takes a key's range from
// here, so that the dialogue, the lab, the page and Python accept the same.

// When a question is asked, from the answer its parent key has just been given.
enum class Asked { ALWAYS, GARDEN_ON, SIZE_CHANGE_ON, FIXED_NEW_ENERGY, PROPORTIONAL_NEW_ENERGY };

// MAXENERGY_BOUND stands for the maxenergy answered earlier in the same dialogue.
constexpr int MAXENERGY_BOUND = -1;

struct PromptRow {
    int slot;
    const char* text;
    int extra;   // printed before the default when the text has two %d; 0: none
    int lowest;
    int highest; // or MAXENERGY_BOUND
    Asked asked;
};

// One row a key, in slot order.
inline constexpr PromptRow PROMPTS[settingCount] = {
    {SLOT_NOOFBUGS, "Number of microbes  (<%d) [%d] :", 15998, 0, 15998, Asked::ALWAYS},
    {SLOT_RANGE, "Gene range (>1) [%d] :", 0, 2, 32767, Asked::ALWAYS},
    {SLOT_ININUMBER, "Initial number of bacteria (food) (<32767) [%d] :", 0, 1, 32767, Asked::ALWAYS},
    {SLOT_PROBACT, "Probability of new bacteria (food) (0-100) [%d] :", 0, 1, 100, Asked::ALWAYS},
    {SLOT_GARDEN, "Garden of Eden (1=yes) [%d] :", 0, 0, 32767, Asked::ALWAYS},
    {SLOT_GARDENXSZ, "\tGarden X size (<579) [%d] :", 0, 1, 580, Asked::GARDEN_ON},
    {SLOT_GARDENYSZ, "\tGarden Y size (<289) [%d] :", 0, 1, 290, Asked::GARDEN_ON},
    {SLOT_SEED, "Seed [%d]: ", 0, 0, 32767, Asked::ALWAYS},
    {SLOT_MAXENERGY, "Maximum energy level (>16 & <32767) [%d] :", 0, 16, 32767, Asked::ALWAYS},
    {SLOT_INITIALENERGY, "Initial energy level (<%d) [%d] :", MAXENERGY_BOUND, 1, MAXENERGY_BOUND, Asked::ALWAYS},
    {SLOT_BREEDENERGY, "Energy to breed (<%d) [%d] :", MAXENERGY_BOUND, 1, MAXENERGY_BOUND, Asked::ALWAYS},
    {SLOT_BREEDAGE, "Age to breed (<32767) [%d] :", 0, 1, 32767, Asked::ALWAYS},
    {SLOT_BACTENERGY, "Bacteria (food) energy (<%d) [%d] :", MAXENERGY_BOUND, 1, MAXENERGY_BOUND, Asked::ALWAYS},
    {SLOT_CHANGESIZE, "Change size (1=yes) [%d] :", 0, 0, 32767, Asked::ALWAYS},
    {SLOT_MAXSIZE, "\tMaximum size of bug (<32) [%d] :", 0, 1, 32, Asked::SIZE_CHANGE_ON},
    {SLOT_STARTSIZE, "Initial size (< 8) [%d] :", 0, 1, 8, Asked::ALWAYS},
    {SLOT_NEWENERGYTYPE, "Initial energy for new bug (1=fixed,2=proportional to parent) [%d]:", 0, 0, 3,
     Asked::ALWAYS},
    {SLOT_NEWENERGY, "\tHow much initial energy (<%d) [%d] :", MAXENERGY_BOUND, 1, MAXENERGY_BOUND, Asked::FIXED_NEW_ENERGY},
    {SLOT_PERCENTENERGY, "\tHow many percent of parent (1-50) [%d] :", 0, 1, 50, Asked::PROPORTIONAL_NEW_ENERGY},
    {SLOT_REDRAW, "Redraw bugs each turn (1=no) [%d] :", 0, 0, 32767, Asked::ALWAYS},
    {SLOT_SIZERNDTYPE, "Size change independent (1) or 1/7 chance (2) [%d]:", 0, 1, 2, Asked::ALWAYS},
};

constexpr bool rowsInSlotOrder()
{
    for (int i = 0; i < settingCount; ++i)
        if (PROMPTS[i].slot != i)
            return false;
    return true;
}
static_assert(rowsInSlotOrder(), "a key's row is looked up by its slot");

// The seeds the dialogue takes, and so every edition's seed options and the
// lab's seed ranges.
constexpr int LOWEST_SEED = PROMPTS[SLOT_SEED].lowest;
constexpr int HIGHEST_SEED = PROMPTS[SLOT_SEED].highest;

// A bound of a row, with MAXENERGY_BOUND read as the maxenergy given.
std::int16_t boundValue(int bound, std::int16_t maxenergy);

bool isAsked(Asked asked, const std::int16_t answers[]);

// The range the dialogue accepts for a key; the keys bounded by the maximum
// energy take the maxenergy answered before them.
struct PromptBounds {
    std::int16_t lowest;
    std::int16_t highest;
};
PromptBounds promptBounds(int slot, std::int16_t maxenergy);

// Whether the dialogue asks a key, given the answers to the keys before it
// (the garden's sizes only with the garden on, and so on).
bool isPromptAsked(int slot, const std::int16_t answers[settingCount]);
