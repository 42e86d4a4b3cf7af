/*
 * Drives the setup dialogue with a scripted console and checks the exact text printed, the lines
 * consumed and the values kept. A run copies the settings table into the prompt defaults and then
 * asks its questions in a fixed order; an answer becomes both a working value and the new prompt
 * default, while the table stays as it was. Some answers decide which questions follow or what
 * range they allow. '@' or the end of input leaves through a ProgramEnd exception. The script
 * replies line by line or, with replyByPrompt, by matching the prompt text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "driver/dialogue.h"
#include "config/settings.h"
#include "platform/console.h"
#include "driver/scripted_console.h"
#include "support/session_world.h"
#include "world/working_values.h"

namespace {

const std::string HEADING = "\n\nAnswer '@' to any question to exit program\n\n";
const std::string OUT_OF_RANGE = "Out of range !\n";

struct DialogueTest : testing::Test, SessionWorld {
    ScriptedConsole script;

    // Hands over the address of script, so a test may assign a new console to script but has to
    // keep the object itself.
    void SetUp() override { resetProgramStart(&script); }

    // Runs the dialogue from the built-in defaults, the way the first
    // experiment does; the status of a program end, or -1 when it returned.
    int runFromDefaults()
    {
        // The dialogue offers promptDefaults, not the table, so this copy has to come first; edits
        // a test made to settingValues are offered through it.
        loadPromptDefaults(session);
        try {
            runDialogue(session, world);
        } catch (const ProgramEnd& end) {
            return end.status;
        }
        return -1;
    }

    // The prompts that were answered, in order (the texts written before each read).
    const std::vector<std::string>& asked() const { return script.prompts; }
};

// label becomes the test's name, so it must be unique and made of letters, digits or underscores.
struct AnswerCase {
    const char* label;
    std::string line;
    std::int16_t lowest;
    std::int16_t highest;
    std::int16_t defaultValue;
    std::int16_t result;
    bool outOfRange; // then a second, empty line takes the default
};

// GoogleTest prints a failing parameter through this operator and finds it because it shares a
// namespace with AnswerCase. Cutting the line at 40 characters keeps the cases of 100000
// characters readable.
std::ostream& operator<<(std::ostream& out, const AnswerCase& c)
{
    return out << testing::PrintToString(c.line.substr(0, 40)) << " in " << c.lowest << ".." << c.highest;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time, beside the one from DialogueTest.
struct AskValue : DialogueTest, testing::WithParamInterface<AnswerCase> {};

TEST_P(AskValue, ReadsOneAnswer)
{
    const AnswerCase& c = GetParam();
    // The empty second line is there for the retry; linesFetched shows that it is left alone when
    // the first answer is accepted.
    script.lines = {c.line, ""};
    EXPECT_EQ(askValue(session, c.lowest, c.highest, c.defaultValue), c.result);
    EXPECT_EQ(script.output, c.outOfRange ? OUT_OF_RANGE : "");
    EXPECT_EQ(script.linesFetched, c.outOfRange ? 2 : 1);
}

// Wrapping to 16 bits comes before the range check: 40000 becomes 40000 - 65536 = -25536, accepted
// in the full range but refused in 1 to 32767. 65536 becomes 0 without being the text "0", so it
// keeps the default. 4294967308 is 2^32 + 12 and gives 12.
INSTANTIATE_TEST_SUITE_P(
    Answers, AskValue,
    testing::Values(
        // an empty or non-numeric answer keeps the default, unchecked
        AnswerCase{"empty", "", 1, 100, 5, 5, false}, AnswerCase{"emptyOverTheRange", "", 1, 30, 40, 40, false},
        AnswerCase{"letters", "abc", 1, 100, 5, 5, false}, AnswerCase{"doubleZero", "00", 0, 100, 5, 5, false},
        AnswerCase{"spaceZero", " 0", 0, 100, 5, 5, false}, AnswerCase{"zeroSpace", "0 ", 0, 100, 5, 5, false},
        AnswerCase{"minusZero", "-0", 0, 100, 5, 5, false}, AnswerCase{"wrapsToZero", "65536", 0, 100, 5, 5, false},
        AnswerCase{"minusSpaceFive", "- 5", 0, 100, 5, 5, false}, AnswerCase{"atSpace", "@ ", 0, 100, 5, 5, false},
        AnswerCase{"twoAts", "@@", 0, 100, 5, 5, false},
        // "0" exactly is a zero answer and is range-checked
        AnswerCase{"zeroAnswer", "0", 0, 15998, 16, 0, false}, AnswerCase{"zeroOutOfRange", "0", 1, 100, 5, 5, true},
        // the leading number
        AnswerCase{"twelve", "12", 1, 100, 5, 12, false}, AnswerCase{"spacesTwelve", "   12", 1, 100, 5, 12, false},
        AnswerCase{"tabTwelve", "\t 12", 1, 100, 5, 12, false}, AnswerCase{"plusTwelve", "+12", 1, 100, 5, 12, false},
        AnswerCase{"twelveLetters", "12abc", 1, 100, 5, 12, false}, AnswerCase{"twelveSpaceNumber", "12 34", 1, 100, 5, 12, false},
        AnswerCase{"wrapsToOne", "65537", 1, 100, 5, 1, false}, AnswerCase{"wrapsNegative", "40000", -32768, 32767, 5, -25536, false},
        AnswerCase{"wrapsPast32Bits", "4294967308", 1, 100, 5, 12, false},
        AnswerCase{"longLeadingBlanks", std::string(100000, ' ') + "7", 1, 100, 5, 7, false},
        AnswerCase{"longTail", std::string("7").append(100000, 'x'), 1, 100, 5, 7, false},
        // the bounds are inclusive, everything beyond is asked again
        AnswerCase{"highestBound", "580", 1, 580, 150, 580, false}, AnswerCase{"pastHighestBound", "581", 1, 580, 150, 150, true},
        AnswerCase{"highestValue", "32767", 1, 32767, 800, 32767, false}, AnswerCase{"lowestBound", "1", 1, 50, 25, 1, false},
        AnswerCase{"minusOne", "-1", 0, 32767, 33, 33, true}, AnswerCase{"lowestValue", "-32768", 0, 32767, 33, 33, true},
        AnswerCase{"pastInt16", "40000", 1, 32767, 10000, 10000, true}, AnswerCase{"pastHundred", "101", 1, 100, 5, 5, true}),
    [](const testing::TestParamInfo<AnswerCase>& param) { return std::string(param.param.label); });

TEST_F(DialogueTest, AnOutOfRangeAnswerIsAskedForAgainWithoutThePrompt)
{
    // askValue prints no prompt of its own, so three refusals leave three messages and nothing
    // else. The 0 is refused too, since it counts as an answer and lies below 1.
    script.lines = {"200", "-3", "0", "77"};
    EXPECT_EQ(askValue(session, 1, 100, 5), 77);
    EXPECT_EQ(script.output, OUT_OF_RANGE + OUT_OF_RANGE + OUT_OF_RANGE);
}

TEST_F(DialogueTest, AtSignAloneEndsTheProgram)
{
    script.lines = {"@"};
    try {
        askValue(session, 0, 100, 5);
        // Without this a plain return would pass, as the only other check sits in the handler.
        FAIL() << "askValue returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
}

TEST_F(DialogueTest, TheEndOfInputEndsTheProgram)
{
    // Takes a generic callable so that different questions can share the check; -1 stands for a
    // return without a program end.
    auto endStatus = [](auto ask) {
        try {
            ask();
        } catch (const ProgramEnd& end) {
            return end.status;
        }
        return -1;
    };
    EXPECT_EQ(endStatus([this] { askValue(session, 0, 100, 5); }), 0);
    script.lines = {"200"}; // out of range, then nothing more
    EXPECT_EQ(endStatus([this] { askValue(session, 0, 100, 5); }), 0);
    EXPECT_EQ(endStatus([this] { askYesNo(script); }), 0);
    script.lines = {"", "   ", "\t"}; // blank lines answer no file name
    EXPECT_EQ(endStatus([this] { askFileName(script); }), 0);
}

TEST_F(DialogueTest, SkipPromptsTakesTheDefaultWithoutReading)
{
    skipPrompts = 1;
    script.lines = {"7"};
    // The default 40 lies above the limit of 30 and still comes back, so skipping bypasses the
    // range check as well.
    EXPECT_EQ(askValue(session, 1, 30, 40), 40);
    EXPECT_EQ(script.linesFetched, 0);
}

TEST(ParseAnswer, TakesTheLeadingNumberInSixteenBits)
{
    // The result is the low sixteen bits read as signed: 32768 gives -32768, -40000 + 65536 gives
    // 25536, and 4294967301 is 2^32 + 5. The row of nines is one less than a power of ten that
    // 65536 divides, so those bits are all ones, which is -1. Text without a number also gives 0,
    // so the value alone cannot tell a typed 0 from no answer.
    struct Case {
        const char* line;
        std::int16_t value;
    } cases[] = {
        {"", 0},          {"x", 0},          {"0", 0},           {"@", 0},           {"12", 12},
        {" \t-12", -12},  {"+", 0},          {"32767", 32767},   {"32768", -32768},  {"-32768", -32768},
        {"65537", 1},     {"-40000", 25536}, {"4294967301", 5},  {"99999999999999999999", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseAnswer(c.line), c.value) << '"' << c.line << '"';
}

TEST_F(DialogueTest, ADefaultRunPrintsEveryPromptByteForByte)
{
    script.lines = {"0"};
    // One typed 0 and sixteen empty lines answer the 17 questions of this run: 21 settings less
    // the two garden sizes, maxsize and percentenergy, which these answers do not bring up.
    script.lines.insert(script.lines.end(), 16, "");
    EXPECT_EQ(runFromDefaults(), -1);
    EXPECT_EQ(script.output,
              "\n\nAnswer '@' to any question to exit program\n\nNumber of microbes  (<15998) [16] :Gene range (>1) [4] "
              ":Initial number of bacteria (food) (<32767) [10000] :Probability of new bacteria (food) (0-100) [5] "
              ":Garden of Eden (1=yes) [0] :Seed [33]: Maximum energy level (>16 & <32767) [1500] :Initial energy "
              "level (<1500) [40] :Energy to breed (<1500) [1000] :Age to breed (<32767) [800] :Bacteria (food) "
              "energy (<1500) [40] :Change size (1=yes) [0] :Initial size (< 8) [3] :Initial energy for new bug "
              "(1=fixed,2=proportional to parent) [1]:\tHow much initial energy (<1500) [40] :Redraw bugs each turn "
              "(1=no) [2] :Size change independent (1) or 1/7 chance (2) [1]:");
    EXPECT_EQ(script.linesFetched, 17);

    // every answer is both the working value and the prompt default
    EXPECT_EQ(population, 0);
    EXPECT_EQ(promptDefaults[SLOT_NOOFBUGS], 0);
    // noofbugs is left out because its answer was 0, not the 16 still in the table.
    for (int slot = SLOT_RANGE; slot < settingCount; ++slot)
        EXPECT_EQ(promptDefaults[slot], settingValues[slot]) << settingKeys[slot];
    EXPECT_EQ(working.maxenergy, 1500);
    EXPECT_EQ(working.newenergy, 40);
    EXPECT_EQ(working.sizerndtype, 1);
    EXPECT_EQ(working.colourStep, 115);
    // sub-prompts not asked leave their working values alone
    EXPECT_EQ(working.gardenxsz, 0);
    EXPECT_EQ(working.maxsize, 0);
    EXPECT_EQ(working.percentenergy, 0);
    EXPECT_EQ(working.gardenCount, 0);
}

TEST_F(DialogueTest, TheGardenOfEdenAsksItsSizesAndCountsItsBacteria)
{
    // Replies are matched by prompt text, so the two extra questions do not shift the other
    // answers. A prompt that matches no reply gets an empty line and keeps its default.
    script.replyByPrompt = true;
    script.replies = {{"Garden of Eden", "1"}, {"Garden X size", "580"}, {"Garden Y size", "290"}};
    EXPECT_EQ(runFromDefaults(), -1);
    ASSERT_GE(asked().size(), 8u);
    EXPECT_EQ(asked()[5], "\tGarden X size (<579) [150] :");
    EXPECT_EQ(asked()[6], "\tGarden Y size (<289) [150] :");
    EXPECT_EQ(asked()[7], "Seed [33]: ");
    EXPECT_EQ(working.gardenxsz, 580);
    EXPECT_EQ(promptDefaults[SLOT_GARDENYSZ], 290);
    EXPECT_EQ(working.gardenCount, 112);
}

TEST_F(DialogueTest, AGardenAnswerOtherThanOneAsksNoSizes)
{
    // The planted 15 shows that an answer of 2 is stored as garden but leaves the earlier count
    // alone.
    working.gardenCount = 15; // from an earlier experiment
    script.replyByPrompt = true;
    script.replies = {{"Garden of Eden", "2"}};
    EXPECT_EQ(runFromDefaults(), -1);
    EXPECT_EQ(script.output.find("Garden X"), std::string::npos);
    EXPECT_EQ(working.garden, 2);
    EXPECT_EQ(working.gardenCount, 15);
}

TEST_F(DialogueTest, SizeChangeAsksTheLargestSize)
{
    script.replyByPrompt = true;
    // 40 is over the limit of 32 and refused. The retry prints no prompt, so no reply matches it
    // and the empty line takes the default 8.
    script.replies = {{"Change size", "1"}, {"Maximum size of bug", "40"}};
    EXPECT_EQ(runFromDefaults(), -1);
    EXPECT_NE(script.output.find("Change size (1=yes) [0] :\tMaximum size of bug (<32) [8] :" + OUT_OF_RANGE +
                                 "Initial size (< 8) [3] :"),
              std::string::npos);
    EXPECT_EQ(working.maxsize, 8) << "the retry was empty, so the default stands";
}

TEST_F(DialogueTest, NewEnergyTypeChoosesBetweenItsTwoSubPrompts)
{
    struct Case {
        const char* type;
        const char* subPrompt;
    } cases[] = {
        {"1", "\tHow much initial energy (<1500) [40] :"},
        {"0", "\tHow many percent of parent (1-50) [25] :"},
        {"2", "\tHow many percent of parent (1-50) [25] :"},
        {"3", "\tHow many percent of parent (1-50) [25] :"},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left. The new console is then assigned into the same
        // script object, so the address given to resetProgramStart stays valid.
        SetUp();
        script = ScriptedConsole{};
        script.replyByPrompt = true;
        // "How m" fits both "How much" and "How many", so 20 answers whichever sub-prompt appears.
        script.replies = {{"Initial energy for new bug", c.type}, {"How m", "20"}};
        EXPECT_EQ(runFromDefaults(), -1);
        // Either branch asks one sub-prompt, so the total stays 17 and the sub-prompt sits at
        // index 14, right after the type question.
        ASSERT_EQ(asked().size(), 17u);
        EXPECT_EQ(asked()[14], c.subPrompt) << c.type;
        EXPECT_EQ(asked()[15], "Redraw bugs each turn (1=no) [2] :") << c.type;
        EXPECT_EQ(c.type[0] == '1' ? working.newenergy : working.percentenergy, 20) << c.type;
    }
}

TEST_F(DialogueTest, TheEnergyPromptsUseTheMaxenergyJustAnswered)
{
    script.replyByPrompt = true;
    // With a maximum of 30, the 31 for breeding is refused and the empty retry keeps the default
    // 1000 unchecked. 30 itself is allowed for the food, as the bound is inclusive.
    script.replies = {{"Maximum energy", "30"}, {"Energy to breed", "31"}, {"Bacteria (food) energy", "30"}};
    EXPECT_EQ(runFromDefaults(), -1);
    EXPECT_NE(script.output.find("Initial energy level (<30) [40] :Energy to breed (<30) [1000] :" + OUT_OF_RANGE +
                                 "Age to breed"),
              std::string::npos);
    EXPECT_EQ(working.initialenergy, 40) << "an empty answer keeps even a default above the range";
    EXPECT_EQ(working.breedenergy, 1000);
    EXPECT_EQ(working.bactenergy, 30);
    EXPECT_EQ(working.colourStep, 2);
}

TEST_F(DialogueTest, AnswersAreStoredAsWorkingValuesAndPromptDefaults)
{
    script.replyByPrompt = true;
    script.replies = {{"Number of microbes", "15998"}, {"Seed", "7"}, {"Redraw", "1"}};
    EXPECT_EQ(runFromDefaults(), -1);
    EXPECT_EQ(population, 15998);
    EXPECT_EQ(promptDefaults[SLOT_NOOFBUGS], 15998);
    EXPECT_EQ(working.seed, 7);
    EXPECT_EQ(promptDefaults[SLOT_SEED], 7);
    EXPECT_EQ(working.redraw, 1);
    EXPECT_EQ(settingValues[SLOT_SEED], 33) << "the table changes only when the driver stores the defaults";
}

TEST_F(DialogueTest, AtSignPartWayEndsTheProgramKeepingEarlierAnswers)
{
    // The 5 after '@' must stay unread, so three lines are fetched. The first two answers are
    // already in promptDefaults because they are stored as they are given, not at the end of the
    // dialogue.
    script.lines = {"100", "7", "@", "5"};
    EXPECT_EQ(runFromDefaults(), 0);
    EXPECT_EQ(promptDefaults[SLOT_NOOFBUGS], 100);
    EXPECT_EQ(promptDefaults[SLOT_RANGE], 7);
    EXPECT_EQ(script.linesFetched, 3);
    const std::string lastPrompt = "Initial number of bacteria (food) (<32767) [10000] :";
    EXPECT_EQ(script.output.substr(script.output.size() - lastPrompt.size()), lastPrompt);
}

TEST_F(DialogueTest, EndOfInputDuringTheDialogueEndsTheProgram)
{
    // Two empty lines accept two defaults; the third prompt is written and counted before its read
    // finds no input.
    script.lines = {"", ""};
    EXPECT_EQ(runFromDefaults(), 0);
    EXPECT_EQ(asked().size(), 3u);
}

TEST_F(DialogueTest, SkipPromptsPrintsThePromptsOfTheDefaultsAndReadsNothing)
{
    skipPrompts = 1;
    script.lines = {"5"};
    // These three values bring up the garden sizes, maxsize and percentenergy, the questions that
    // a run on the plain defaults leaves out.
    settingValues[SLOT_GARDEN] = 1;
    settingValues[SLOT_CHANGESIZE] = 1;
    settingValues[SLOT_NEWENERGYTYPE] = 2;
    // The maxenergy prompt shows 5, but the later limits print as <16 because they follow the
    // clamped working value. The colour step comes from it too: 16 / 13 rounds down to 1.
    settingValues[SLOT_MAXENERGY] = 5; // as a hand-made file may give it
    EXPECT_EQ(runFromDefaults(), -1);
    EXPECT_EQ(script.linesFetched, 0);
    EXPECT_EQ(script.output,
              HEADING +
                  "Number of microbes  (<15998) [16] :Gene range (>1) [4] :Initial number of bacteria (food) "
                  "(<32767) [10000] :Probability of new bacteria (food) (0-100) [5] :Garden of Eden (1=yes) [1] "
                  ":\tGarden X size (<579) [150] :\tGarden Y size (<289) [150] :Seed [33]: Maximum energy level "
                  "(>16 & <32767) [5] :Initial energy level (<16) [40] :Energy to breed (<16) [1000] :Age to "
                  "breed (<32767) [800] :Bacteria (food) energy (<16) [40] :Change size (1=yes) [1] :\tMaximum "
                  "size of bug (<32) [8] :Initial size (< 8) [3] :Initial energy for new bug "
                  "(1=fixed,2=proportional to parent) [2]:\tHow many percent of parent (1-50) [25] :Redraw bugs "
                  "each turn (1=no) [2] :Size change independent (1) or 1/7 chance (2) [1]:");
    EXPECT_EQ(promptDefaults[SLOT_MAXENERGY], 5) << "kept as written";
    EXPECT_EQ(working.maxenergy, 16) << "but safe to run with";
    EXPECT_EQ(working.colourStep, 1);
    EXPECT_EQ(working.gardenCount, 15);
}

// Starting a world from a table without a console must leave exactly the
// working values that the skip-prompts dialogue leaves, sub-prompt
// conditions, clamps, derived values and untouched keys included.
TEST_F(DialogueTest, TakingATableGivesTheWorkingValuesOfTheSkipPromptsDialogue)
{
    struct Change {
        int slot;
        std::int16_t value;
    };
    // The empty entry runs the plain defaults, which leave gardenCount and maxsize as planted. The
    // second opens the garden questions. The third has a garden value that asks no sizes, cuts
    // maxsize 40 to 32 and takes the percentage branch, so newenergy stays 3. The last goes beyond
    // the clamps: 20000 microbes become 15998 and maxenergy 5 becomes 16.
    const std::vector<std::vector<Change>> tables = {
        {},
        {{SLOT_GARDEN, 1}, {SLOT_GARDENXSZ, 580}, {SLOT_GARDENYSZ, 290}},
        {{SLOT_GARDEN, 2}, {SLOT_CHANGESIZE, 1}, {SLOT_MAXSIZE, 40}, {SLOT_NEWENERGYTYPE, 2}},
        {{SLOT_NOOFBUGS, 20000}, {SLOT_RANGE, 0}, {SLOT_MAXENERGY, 5}, {SLOT_STARTSIZE, 9}},
    };
    for (const std::vector<Change>& changes : tables) {
        resetProgramStart(&script);
        // an earlier experiment's values stay where a key is not asked
        working.gardenCount = 7;
        working.maxsize = 5;
        working.newenergy = 3;
        // Taken after the planted values, so that both routes start from the same state.
        WorkingValues before = working;
        for (const Change& change : changes)
            settingValues[change.slot] = change.value;
        skipPrompts = 1;
        ASSERT_EQ(runFromDefaults(), -1);
        WorkingValues asked = working;
        std::int16_t askedPopulation = population;

        working = before;
        // population is not restored with working, so it is cleared by hand; otherwise the
        // dialogue's count would still stand and the comparison would prove nothing.
        population = 0;
        takeWorkingValues(world, settingValues);
        EXPECT_TRUE(working == asked) << changes.size() << " changes";
        EXPECT_EQ(population, askedPopulation);
    }
}

TEST_F(DialogueTest, YesIsOnlyALowercaseY)
{
    struct Case {
        int key;
        bool yes;
    } cases[] = {{'y', true}, {'Y', false}, {'n', false}, {'\r', false}, {0, false}, {0xff, false}};
    for (const Case& c : cases) {
        // The echo is compared with the whole output, so text from the previous key has to go
        // first.
        script.output.clear();
        script.keys = {c.key};
        EXPECT_EQ(askYesNo(script), c.yes) << c.key;
        EXPECT_TRUE(script.lastEcho);
        EXPECT_EQ(script.output, std::string(1, static_cast<char>(c.key)));
    }
}

TEST_F(DialogueTest, AFileNameIsOneWordTakenWhole)
{
    // The empty line and the leading blanks are skipped, and the word ends at the next blank. The
    // "x" line must not be reached while the first name's line still has text left.
    script.lines = {"", "  \tsaved.gnt and more", "x"};
    EXPECT_EQ(askFileName(script), "saved.gnt");
    std::string rest;
    ASSERT_TRUE(script.readLine(rest));
    EXPECT_EQ(rest, " and more") << "the rest of the line waits for the driver's flush";

    const std::string longName(300, 'n');
    script.lines = {longName + ".gnt"};
    EXPECT_EQ(askFileName(script), longName + ".gnt");
}

} // namespace
