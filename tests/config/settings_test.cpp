/*
 * Checks the settings table, the working values made from it and the key lookup against literal
 * numbers. Values pass from settingValues to promptDefaults and back through two copying calls,
 * while setWorkingValue writes a single working value and clamps it where needed. The fixture
 * tests use the state that comes with SessionWorld and dirty or reset it before judging it. The
 * other tests call plain functions and need no world.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "support/session_world.h"
#include "world/working_values.h"

namespace {

// Written out by hand in slot order, so that a changed default shows up as a failure. Too many
// entries would not compile, but missing ones would silently become 0.
constexpr std::int16_t DEFAULTS[settingCount] = {
    16, 4, 10000, 5, 0, 150, 150, 33, 1500, 40, 1000, 800, 40, 0, 8, 3, 1, 40, 25, 2, 1,
};

struct SettingsTest : testing::Test, SessionWorld {};

TEST_F(SettingsTest, ProgramStartHoldsTheDefaultsAndZeroElsewhere)
{
    // Nines are planted first, because a fresh world could already hold zeros and pass without any
    // reset. Slot 30 lies past the named keys.
    settingValues[30] = 9;
    promptDefaults[3] = 9;
    working.colourStep = 9;
    population = 9;
    resetProgramStart(nullptr);
    for (int slot = 0; slot < settingCount; ++slot) {
        EXPECT_EQ(settingValues[slot], DEFAULTS[slot]) << settingKeys[slot];
        EXPECT_EQ(promptDefaults[slot], 0) << settingKeys[slot];
        EXPECT_EQ(workingValue(world, slot), 0) << settingKeys[slot];
    }
    for (int slot = settingCount; slot < SETTING_SLOTS; ++slot)
        EXPECT_EQ(settingValues[slot], 0) << slot;
    EXPECT_EQ(working.colourStep, 0);
    EXPECT_EQ(working.gardenCount, 0);
}

TEST_F(SettingsTest, KeyNamesStandInTableOrderAndTheUnusedEntriesAreEmpty)
{
    EXPECT_STREQ(settingKeys[SLOT_NOOFBUGS], "noofbugs");
    EXPECT_STREQ(settingKeys[SLOT_GARDENYSZ], "gardenysz");
    EXPECT_STREQ(settingKeys[SLOT_PERCENTENERGY], "percentenergy");
    EXPECT_STREQ(settingKeys[SLOT_SIZERNDTYPE], "sizerndtype");
    // Comparing the full entry also catches bytes left behind a leading NUL, which a string
    // comparison would miss.
    const char zeros[SETTING_KEY_BYTES] = {};
    for (int slot = settingCount; slot < SETTING_SLOTS; ++slot)
        EXPECT_EQ(std::memcmp(settingKeys[slot], zeros, SETTING_KEY_BYTES), 0) << slot;
}

TEST_F(SettingsTest, PromptDefaultsCopyTheTwentyOneSlotsBothWays)
{
    settingValues[SLOT_SEED] = -7;
    // The 99 in the first unnamed slot must outlast the store below, which shows that the copy
    // ends at settingCount.
    settingValues[settingCount] = 99; // never one of the keys
    loadPromptDefaults(session);
    for (int slot = 0; slot < settingCount; ++slot)
        EXPECT_EQ(promptDefaults[slot], settingValues[slot]) << settingKeys[slot];
    EXPECT_EQ(promptDefaults[SLOT_SEED], -7);

    promptDefaults[SLOT_RANGE] = 12;
    promptDefaults[SLOT_SIZERNDTYPE] = 2;
    storePromptDefaults(session);
    EXPECT_EQ(settingValues[SLOT_RANGE], 12);
    EXPECT_EQ(settingValues[SLOT_SIZERNDTYPE], 2);
    EXPECT_EQ(settingValues[settingCount], 99);
    EXPECT_EQ(workingValue(world, SLOT_RANGE), 0) << "no working value moves";
}

TEST(DerivedValues, ColourStepAndGardenCount)
{
    // The expected steps equal the argument divided by 13, rounded down: 1500 / 13 is 115.4 and
    // gives 115.
    EXPECT_EQ(computeColourStep(1500), 115);
    EXPECT_EQ(computeColourStep(16), 1);
    EXPECT_EQ(computeColourStep(32767), 2520);
    // The counts equal the area divided by 1500, rounded down: 150 * 150 = 22500 gives 15, while
    // 30 * 49 = 1470 gives 0.
    EXPECT_EQ(computeGardenCount(150, 150), 15);
    EXPECT_EQ(computeGardenCount(580, 290), 112); // the product exceeds 16 bits
    EXPECT_EQ(computeGardenCount(30, 49), 0);
    EXPECT_EQ(computeGardenCount(32767, 32767), 715784);
}

TEST_F(SettingsTest, WorkingValuesAreClampedOnlyWhereARunWouldBreak)
{
    struct Case {
        int slot;
        std::int16_t changesize;
        std::int16_t value;
        std::int16_t stored;
    } cases[] = {
        {SLOT_NOOFBUGS, 0, 20000, 15998}, {SLOT_NOOFBUGS, 0, -1, 0},     {SLOT_NOOFBUGS, 0, 15998, 15998},
        {SLOT_RANGE, 0, 1, 2},            {SLOT_RANGE, 0, -5, 2},        {SLOT_RANGE, 0, 32767, 32767},
        {SLOT_MAXENERGY, 0, 12, 16},      {SLOT_MAXENERGY, 0, -1, 16},   {SLOT_MAXENERGY, 0, 17, 17},
        {SLOT_STARTSIZE, 0, 0, 1},        {SLOT_STARTSIZE, 0, 9, 8},     {SLOT_STARTSIZE, 0, 8, 8},
        {SLOT_MAXSIZE, 1, 40, 32},        {SLOT_MAXSIZE, 1, 0, 1},       {SLOT_MAXSIZE, 0, 40, 40},
        {SLOT_MAXSIZE, 0, 0, 0},          {SLOT_PROBACT, 0, 500, 500},   {SLOT_SEED, 0, -5, -5},
        {SLOT_INITIALENERGY, 0, 0, 0},    {SLOT_PERCENTENERGY, 0, 99, 99},
    };
    for (const Case& c : cases) {
        resetProgramStart(nullptr);
        // changesize goes in first because the limit on maxsize depends on it: 40 is cut to 32
        // when it is 1 and stays 40 when it is 0.
        setWorkingValue(world, SLOT_CHANGESIZE, c.changesize);
        setWorkingValue(world, c.slot, c.value);
        EXPECT_EQ(workingValue(world, c.slot), c.stored) << settingKeys[c.slot] << " " << c.value;
    }
}

TEST_F(SettingsTest, TheNoofbugsWorkingValueIsThePopulation)
{
    setWorkingValue(world, SLOT_NOOFBUGS, 123);
    EXPECT_EQ(population, 123);
    setWorkingValue(world, SLOT_GARDENXSZ, 300);
    EXPECT_EQ(working.gardenxsz, 300);
    setWorkingValue(world, SLOT_SIZERNDTYPE, 2);
    EXPECT_EQ(working.sizerndtype, 2);
}

// Every edition looks a key up here: settings files, write-settings, a
// branch's --set, a state's changes, Python's dicts and the page's set().
TEST(SettingSlotOfKey, FindsEveryKeyAndNothingElse)
{
    for (int slot = 0; slot < settingCount; ++slot)
        EXPECT_EQ(settingSlotOfKey(settingKeys[slot]), slot) << settingKeys[slot];
    // The last two carry explicit lengths so that the NUL counts as part of the key; built from a
    // plain literal they would end before it and match seed.
    const std::string_view others[] = {
        "", "Seed", "SEED", "seed ", " seed", "seedx", "see", "seed=1", "noofbugs:",
        std::string_view("seed\0", 5), std::string_view("seed\0x", 6),
    };
    for (std::string_view other : others)
        EXPECT_EQ(settingSlotOfKey(other), -1) << other;
}

TEST(UnknownKeyMessage, NamesTheKeyAndTheFileAsAPersonCanPrintThem)
{
    EXPECT_EQ(unknownKeyMessage("bogus"), "unknown key \"bogus\"");
    EXPECT_EQ(unknownKeyInFile("my.gnt", "bogus"), "my.gnt: unknown key \"bogus\"");
    EXPECT_EQ(unknownKeyInFile("\x1b[2J.gnt", std::string("red\x1b]0;\0", 8)),
              "\\x1b[2J.gnt: unknown key \"red\\x1b]0;\\x00\"");
}

} // namespace
