// genota9 with standard input and output on pipes: every byte it prints is
// a console text, and the input is one stream of keys and lines.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "driver/turn_pace.h"
#include "genota_process.h"
#include "session_text.h"

namespace {

// One run of the program as a table row: what is on disk, what is typed, and the exact bytes and
// exit status expected back. Rows are filled by position, so a new field belongs at the end with a
// default, or the rows before it shift.
struct PipeSession {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> files; // written to the folder first
    // Keys and lines share this one string: a yes/no question takes a single byte, a dialogue
    // question takes a line up to its "\n". One byte too many or too few shifts the meaning of
    // what follows.
    std::string input;
    std::string output;
    // Has a default so that a row may stop after the output; a row that expects another status
    // must still write {} here to reach it.
    std::vector<std::string> folders = {}; // made in the folder first
    int status = 0;
};

// Defaults name the settings that differ from the built-in ones. These constants mirror what a
// session typed or loaded, because the answers of one experiment come back in brackets as the
// defaults of the next.
const Defaults ZERO_BUGS = {{"noofbugs", 0}};
// Must agree with SHORT_SETTINGS below: one is the file's text, the other the prompts expected
// after loading it.
const Defaults SHORT_FILE = {{"noofbugs", 0}, {"seed", 7}};
// Must agree with the three answers typed in subPromptAnswers.
const Defaults SUB_PROMPTS = {{"noofbugs", 0}, {"garden", 1}, {"changesize", 1}, {"newenergytype", 2}};

// Zero bugs typed, every other default kept.
const std::string ZERO_ANSWERS = "0\n" + emptyAnswers(ZERO_BUGS).substr(1);

// The next experiment asked and left with "@" at its first question.
std::string quitNext(const Defaults& now)
{
    // The "n" is the echo of the key typed at the load question. Lines typed at the prompts are
    // not echoed on a pipe, so neither the "@" nor the numbers appear in an expected text.
    return LOAD_QUESTION + "n" + HEADING + promptText("noofbugs", now);
}

// Puts the text behind the first place where the marker stands and returns the changed copy. A
// marker that is not found leaves the text as it was, and the comparison in the test then shows
// the missing piece.
std::string insertAfter(std::string text, const std::string& marker, const std::string& inserted)
{
    // For 15999 typed at noofbugs, the refusal goes right behind that prompt and the next prompt
    // follows it: the program reads another line without printing the question again.
    std::size_t at = text.find(marker);
    if (at != std::string::npos)
        text.insert(at + marker.size(), inserted);
    return text;
}

// Twenty lines, one for each key listed in subPromptDialogue and in the same order. After the 1
// for garden come eight empty lines, from gardenxsz to bactenergy; after the 1 for changesize two,
// maxsize and startsize; after the 2 for newenergytype three, from percentenergy to the end.
std::string subPromptAnswers()
{
    // noofbugs 0; garden, changesize and newenergytype switched on their sub-prompts
    return "0\n\n\n\n1\n\n\n\n\n\n\n\n\n1\n\n\n2\n\n\n\n";
}

// The dialogue in which the sub-prompts are switched on for the first time. It is joined prompt by
// prompt because the brackets still show the built-in defaults, such as garden [0], while the
// questions already follow the new answers.
std::string subPromptDialogue()
{
    std::string text = HEADING;
    // The order is that of the questions. The question for a fixed energy amount is absent, since
    // newenergytype 2 asks for percentenergy in its place.
    for (const char* key : {"noofbugs", "range", "ininumber", "probact", "garden", "gardenxsz", "gardenysz", "seed",
                            "maxenergy", "initialenergy", "breedenergy", "breedage", "bactenergy", "changesize",
                            "maxsize", "startsize", "newenergytype", "percentenergy", "redraw", "sizerndtype"})
        text += promptText(key);
    return text;
}

// Names two keys; the rest keep their built-in defaults. The line ends are CR LF, the same as in
// the files the program writes.
const std::string SHORT_SETTINGS = "noofbugs: 0\r\nseed: 7\r\n";
// The keys differ in the first letter alone. The first line is accepted and the second ends the
// program, which shows that case counts in a key.
const std::string BAD_SETTINGS = "noofbugs: 3\r\nNoofbugs: 4\r\n";
// 43 characters, far beyond an 8.3 name, so a name cut short would show when the file is looked up
// again under its full name.
const std::string LONG_NAME = "settings-of-a-long-afternoon-in-the-lab.gnt";

// The first row spells its dialogue out in full, while later rows join theirs from the shared
// helpers, so it also holds the helpers to the real text. To read an input, take "nnxn@\n" with a
// command-line file: n at the load question, nothing for the dialogue because the file answers it,
// n at the save question, x as the restart key, n at the next load question, and "@" to leave. The
// constants joined here must be defined above this array, since they are built in order of
// definition.
const PipeSession PIPE_SESSIONS[] = {
    {"ZeroBugsAsTheIssueShowsIt",
     {},
     {},
     "n0\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nnxn@\n",
     "Input from a file ? (y/n) n\n\nAnswer '@' to any question to exit program\n\nNumber of microbes  (<15998) "
     "[16] :Gene range (>1) [4] :Initial number of bacteria (food) (<32767) [10000] :Probability of new bacteria "
     "(food) (0-100) [5] :Garden of Eden (1=yes) [0] :Seed [33]: Maximum energy level (>16 & <32767) [1500] :Initial "
     "energy level (<1500) [40] :Energy to breed (<1500) [1000] :Age to breed (<32767) [800] :Bacteria (food) energy "
     "(<1500) [40] :Change size (1=yes) [0] :Initial size (< 8) [3] :Initial energy for new bug "
     "(1=fixed,2=proportional to parent) [1]:\tHow much initial energy (<1500) [40] :Redraw bugs each turn (1=no) "
     "[2] :Size change independent (1) or 1/7 chance (2) [1]:\n\nSave settings to file ? (y/n) nAll your bugs died "
     "after 0 generations. \n\nPRESS ANY KEY TO RESTARTInput from a file ? (y/n) n\n\nAnswer '@' to any question to "
     "exit program\n\nNumber of microbes  (<15998) [0] :"},
    // the error exits end with status 1
    {"TwoArguments", {"a.gnt", "b.gnt"}, {}, "n", "Syntax : genota9 ( filename )", {}, 1},
    {"MissingCommandLineFile", {"none.gnt"}, {}, "n", "File <none.gnt> doesn't exist", {}, 1},
    {"UnknownKeyInCommandLineFile", {"bad.gnt"}, {{"bad.gnt", BAD_SETTINGS}}, "n", "Noofbugs not known", {}, 1},
    // names and keys in messages show their control bytes escaped
    {"UnknownKeyWithControlBytes",
     {"esc.gnt"},
     {{"esc.gnt", "\x1b[31mred\x1b]0;TITLE\x07: 1\r\n"}},
     "n",
     "\\x1b[31mred\\x1b]0;TITLE\\x07 not known",
     {},
     1},
    {"MissingCommandLineFileWithControlBytes", {"no\x1b[2J.gnt"}, {}, "n", "File <no\\x1b[2J.gnt> doesn't exist", {}, 1},
    {"MissingFileWithControlBytesAtTheQuestion",
     {},
     {},
     "yno\x07ne.gnt\n" + ZERO_ANSWERS + "nxn@\n",
     LOAD_QUESTION + "y" + FILE_NAME_PROMPT + "No such file <no\\x07ne.gnt>\n" + dialogueText() + SAVE_QUESTION + "n" +
         endOfRun(false, 0) + quitNext(ZERO_BUGS)},
    {"CommandLineFileAnswersTheFirstDialogue",
     {"short.gnt"},
     {{"short.gnt", SHORT_SETTINGS}},
     "nnxn@\n",
     LOAD_QUESTION + "n" + dialogueText(SHORT_FILE) + SAVE_QUESTION + "n" + endOfRun(false, 0) +
         quitNext(SHORT_FILE)},
    // a byte-order mark is skipped; a value that is not a number reads as
    // ever, with no word of it
    {"CommandLineFileWithAByteOrderMark",
     {"bom.gnt"},
     {{"bom.gnt", "\xEF\xBB\xBF" + SHORT_SETTINGS}},
     "nnxn@\n",
     LOAD_QUESTION + "n" + dialogueText(SHORT_FILE) + SAVE_QUESTION + "n" + endOfRun(false, 0) +
         quitNext(SHORT_FILE)},
    {"ValueThatIsNotANumberReadsSilently",
     {"many.gnt"},
     {{"many.gnt", "noofbugs: many\r\nseed: 7\r\n"}},
     "nnxn@\n",
     LOAD_QUESTION + "n" + dialogueText(SHORT_FILE) + SAVE_QUESTION + "n" + endOfRun(false, 0) +
         quitNext(SHORT_FILE)},
    {"FileLoadedAtTheQuestion",
     {},
     {{"short.gnt", SHORT_SETTINGS}},
     "yshort.gnt\nnxn@\n",
     LOAD_QUESTION + "y" + FILE_NAME_PROMPT + dialogueText(SHORT_FILE) + SAVE_QUESTION + "n" + endOfRun(false, 0) +
         quitNext(SHORT_FILE)},
    {"EmptyLinesDoNotAnswerTheFileName",
     {},
     {{"short.gnt", SHORT_SETTINGS}},
     "y\n\n  short.gnt\nnxn@\n",
     LOAD_QUESTION + "y" + FILE_NAME_PROMPT + dialogueText(SHORT_FILE) + SAVE_QUESTION + "n" + endOfRun(false, 0) +
         quitNext(SHORT_FILE)},
    {"MissingFileAtTheQuestion",
     {},
     {},
     "ynone.gnt\n" + ZERO_ANSWERS + "nxn@\n",
     LOAD_QUESTION + "y" + FILE_NAME_PROMPT + "No such file <none.gnt>\n" + dialogueText() + SAVE_QUESTION + "n" +
         endOfRun(false, 0) + quitNext(ZERO_BUGS)},
    {"UnknownKeyInFileAtTheQuestion",
     {},
     {{"bad.gnt", BAD_SETTINGS}},
     "ybad.gnt\n",
     LOAD_QUESTION + "y" + FILE_NAME_PROMPT + "Noofbugs not known",
     {},
     1},
    {"OutOfRangeIsAskedAgain",
     {},
     {},
     "n15999\n0\n1\n\n" + emptyAnswers().substr(2) + "nxn@\n",
     LOAD_QUESTION + "n" +
         insertAfter(insertAfter(dialogueText(), promptText("noofbugs"), "Out of range !\n"), promptText("range"),
                     "Out of range !\n") +
         SAVE_QUESTION + "n" + endOfRun(false, 0) + quitNext(ZERO_BUGS)},
    {"SubPromptsFollowTheirAnswersAndStayAsDefaults",
     {},
     {},
     "n" + subPromptAnswers() + "nx" + "n" + emptyAnswers(SUB_PROMPTS) + "nx" + "n@\n",
     LOAD_QUESTION + "n" + subPromptDialogue() + SAVE_QUESTION + "n" + endOfRun(false, 0) + LOAD_QUESTION + "n" +
         dialogueText(SUB_PROMPTS) + SAVE_QUESTION + "n" + endOfRun(false, 0) + quitNext(SUB_PROMPTS)},
    {"SaveFile",
     {},
     {},
     "n" + ZERO_ANSWERS + "ysaved.gnt\nxn@\n",
     LOAD_QUESTION + "n" + dialogueText() + SAVE_QUESTION + "y" + FILE_NAME_PROMPT + endOfRun(false, 0) +
         quitNext(ZERO_BUGS)},
    {"LongFileNameIsTakenWhole",
     {},
     {},
     "n" + ZERO_ANSWERS + "y" + LONG_NAME + "\nxy" + LONG_NAME + "\n@\n",
     LOAD_QUESTION + "n" + dialogueText() + SAVE_QUESTION + "y" + FILE_NAME_PROMPT + endOfRun(false, 0) +
         LOAD_QUESTION + "y" + FILE_NAME_PROMPT + dialogueText(ZERO_BUGS) + SAVE_QUESTION + "@" + endOfRun(false, 0) +
         LOAD_QUESTION},
    {"SaveFileThatCannotBeWritten",
     {},
     {},
     "n" + ZERO_ANSWERS + "ymissing/saved.gnt\nxn@\n",
     LOAD_QUESTION + "n" + dialogueText() + SAVE_QUESTION + "y" + FILE_NAME_PROMPT +
         "Could not save <missing/saved.gnt>\n" + endOfRun(false, 0, "missing/saved.gnt") + quitNext(ZERO_BUGS)},
    {"SaveFileWithControlBytesThatCannotBeWritten",
     {},
     {},
     "n" + ZERO_ANSWERS + "ymissing/\x1b[2J.gnt\nxn@\n",
     LOAD_QUESTION + "n" + dialogueText() + SAVE_QUESTION + "y" + FILE_NAME_PROMPT +
         "Could not save <missing/\\x1b[2J.gnt>\n" + endOfRun(false, 0, "missing/\\x1b[2J.gnt") + quitNext(ZERO_BUGS)},
    {"BackupThatCannotBeWrittenIsSkippedSilently",
     {},
     {},
     "n" + ZERO_ANSWERS + "nxn@\n",
     LOAD_QUESTION + "n" + dialogueText() + SAVE_QUESTION + "n" + endOfRun(false, 0) + quitNext(ZERO_BUGS),
     {"backup.gnt"}},
    {"RestOfTheNameLineWaitsAndTheNextKeyReachesTheRun",
     {},
     {},
     "n" + emptyAnswers() + "ysaved.gnt rest of the line\nAxn@\n",
     LOAD_QUESTION + "n" + dialogueText() + SAVE_QUESTION + "y" + FILE_NAME_PROMPT + endOfRun(true, 1) + quitNext({})},
    {"EndOfInputAtTheFirstQuestion", {}, {}, "", LOAD_QUESTION},
    {"EndOfInputInTheDialogue",
     {},
     {},
     "n5\n",
     LOAD_QUESTION + "n" + HEADING + promptText("noofbugs") + promptText("range")},
    {"EndOfInputAtTheRestartKey",
     {},
     {},
     "n" + ZERO_ANSWERS + "n",
     LOAD_QUESTION + "n" + dialogueText() + SAVE_QUESTION + "n" + endOfRun(false, 0)},
};

// Carries no state of its own; the row comes in through GetParam().
struct PipeSessionTest : ::testing::TestWithParam<PipeSession> {};

// Lays out the folder, runs the program once and compares the whole output, so a stray byte
// anywhere fails the row.
TEST_P(PipeSessionTest, PrintsExactlyTheConsoleTexts)
{
    const PipeSession& session = GetParam();
    std::filesystem::path folder = freshFolder();
    for (const auto& [name, bytes] : session.files)
        writeBytes(folder / name, bytes);
    // A folder called backup.gnt stands where the program wants to write its file, which makes the
    // write fail whatever rights the user running the tests has.
    for (const std::string& name : session.folders)
        std::filesystem::create_directory(folder / name);
    GenotaExit result = runWithPipes(folder, session.arguments, session.input);
    EXPECT_EQ(result.status, session.status);
    EXPECT_EQ(result.output, session.output);
}

// The row's name becomes part of the test's name, so it must be unique in its table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Sessions, PipeSessionTest, ::testing::ValuesIn(PIPE_SESSIONS),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Splits at CR LF and nothing else: a lone "\n" stays inside its line and spoils the comparison.
// "a\r\nb" gives "a" and "b<no line end>"; an empty text gives no lines.
std::vector<std::string> crlfLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Stepping by two passes over both bytes of the line end, so a finished text leaves start
    // equal to its size.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // An unfinished last line is kept and marked, so it changes the count and is plain to see in a
    // failure message.
    if (start != text.size())
        lines.push_back(text.substr(start) + "<no line end>");
    return lines;
}

TEST(PipeFiles, BackupHoldsTheExperimentsAnswersIn21Lines)
{
    std::filesystem::path folder = freshFolder();
    // The 77 is the sixth line typed: noofbugs, range, ininumber, probact and garden come before
    // it, and with garden 0 its two sizes are not asked. The substr(6) drops the six empty answers
    // that these lines replace.
    GenotaExit result = runWithPipes(folder, {}, "n0\n\n\n\n\n77\n" + emptyAnswers().substr(6) + "nxn@\n");
    ASSERT_EQ(result.status, 0);
    std::vector<std::string> lines = crlfLines(readBytes(folder / "backup.gnt"));
    // An assertion, not an expectation: the lines below are read by index, which needs the full
    // count.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "noofbugs: 0");
    // Written although the question was not asked: the file holds unasked settings too. That is
    // why seed, the sixth answer, stands at index 7.
    EXPECT_EQ(lines[5], "gardenxsz: 150");
    EXPECT_EQ(lines[7], "seed: 77");
    EXPECT_EQ(lines[20], "sizerndtype: 1");
}

TEST(PipeFiles, SaveFileAndBackupHoldTheSameLines)
{
    std::filesystem::path folder = freshFolder();
    // The long name is typed at the save question; backup.gnt is written in the same run without
    // being asked for.
    GenotaExit result = runWithPipes(folder, {}, "n" + ZERO_ANSWERS + "y" + LONG_NAME + "\nxn@\n");
    ASSERT_EQ(result.status, 0);
    std::string saved = readBytes(folder / LONG_NAME);
    EXPECT_EQ(crlfLines(saved).size(), 21u);
    // Compared byte for byte, line ends included, not line by line.
    EXPECT_EQ(saved, readBytes(folder / "backup.gnt"));
}

TEST(PipeFiles, BackupIsRewrittenFromAFileThatChangedNothing)
{
    std::filesystem::path folder = freshFolder();
    writeBytes(folder / "short.gnt", SHORT_SETTINGS);
    // Old contents that could not pass for a backup, so finding 21 lines afterwards proves that
    // the file was replaced and not added to or left alone.
    writeBytes(folder / "backup.gnt", "stale");
    // The command-line file answers the whole dialogue, so no answer is typed, and the backup must
    // still be written.
    GenotaExit result = runWithPipes(folder, {"short.gnt"}, "nnxn@\n");
    ASSERT_EQ(result.status, 0);
    std::string backup = readBytes(folder / "backup.gnt");
    EXPECT_EQ(crlfLines(backup).size(), 21u);
    EXPECT_NE(backup.find("seed: 7\r\n"), std::string::npos);
}

TEST(PipeFiles, NothingIsWrittenWhenTheProgramEndsBeforeTheDialogueEnds)
{
    std::filesystem::path folder = freshFolder();
    // Both early ends share one folder: the error exit for two arguments, then "@" at the first
    // question. A backup left by either would be found below.
    EXPECT_EQ(runWithPipes(folder, {"a", "b"}, "").status, 1);
    EXPECT_EQ(runWithPipes(folder, {}, "n@\n").status, 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "backup.gnt"));
}

// --help and --version answer on standard output and end at once, before any
// dialogue; a settings file of that name is reached through its folder.
TEST(PipeCommandLine, HelpAndVersionPrintAndEndWithoutADialogue)
{
    std::filesystem::path folder = freshFolder();
    // The input could start a dialogue and leave it, so the check for the load question below has
    // something to catch.
    GenotaExit help = runWithPipes(folder, {"--help"}, "n@\n");
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 looks at the very start and nowhere else, so this is a prefix test;
    // the text after the usage line is free to change.
    EXPECT_EQ(help.output.rfind("Usage: genota9 [SETTINGS-FILE]\n", 0), 0u) << help.output;
    EXPECT_EQ(help.output.find(LOAD_QUESTION), std::string::npos);
    GenotaExit version = runWithPipes(folder, {"--version"}, "n@\n");
    EXPECT_EQ(version.status, 0);
    // The whole output, with GENOTA_VERSION joined in as a string literal when the test is
    // compiled.
    EXPECT_EQ(version.output, "genota9 " GENOTA_VERSION "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "backup.gnt"));
}

TEST(PipeCommandLine, HelpGivesTheSpeedAndItsRange)
{
    GenotaExit help = runWithPipes(freshFolder(), {"--help"}, "");
    // The newlines at both ends hold the text to a full line of its own.
    EXPECT_NE(help.output.find("\n       genota9 --speed N [SETTINGS-FILE]\n"), std::string::npos) << help.output;
    // The limit comes from the program's constant, so the help must follow when the constant
    // changes.
    EXPECT_NE(help.output.find("  --speed N  at most N turns a second, 1 to " + std::to_string(MOST_TURNS_PER_SECOND)),
              std::string::npos)
        << help.output;
}

// A refused --speed is told in one line on standard error, before anything
// is shown or written.
struct RefusedSpeed {
    // Part of the test's name, as in PipeSession.
    const char* name;
    std::vector<std::string> arguments;
    std::string error;
};

// The common start of the messages; a row adds ", not " and the refused word, or " after it" when
// there is no word. The limit is written out here, so a new limit means changing this text and the
// TooLarge row, which lies one above it.
const std::string SPEED_WANTS = "genota9: --speed wants a whole number of turns a second from 1 to 1000000";

// Both spellings, "--speed N" and "--speed=N", before and after a file name. BeforeHelp shows that
// a refused speed wins over a --help that comes later.
const RefusedSpeed REFUSED_SPEEDS[] = {
    {"Zero", {"--speed", "0"}, SPEED_WANTS + ", not 0\n"},
    {"Negative", {"--speed", "-5"}, SPEED_WANTS + ", not -5\n"},
    {"NotWhole", {"--speed=2.5"}, SPEED_WANTS + ", not 2.5\n"},
    {"TooLarge", {"--speed", "1000001", "short.gnt"}, SPEED_WANTS + ", not 1000001\n"},
    {"AfterTheFile", {"short.gnt", "--speed", "fast"}, SPEED_WANTS + ", not fast\n"},
    {"Missing", {"short.gnt", "--speed"}, SPEED_WANTS + " after it\n"},
    {"EmptyAfterTheEqualsSign", {"--speed="}, SPEED_WANTS + " after it\n"},
    {"BeforeHelp", {"--speed", "0", "--help"}, SPEED_WANTS + ", not 0\n"},
    {"ControlBytesEscaped", {"--speed", "\x1b[2J"}, SPEED_WANTS + ", not \\x1b[2J\n"},
};

struct RefusedSpeedTest : ::testing::TestWithParam<RefusedSpeed> {};

// Status 2 sets a refused option apart from the error exits of the pipe sessions, which end with
// 1.
TEST_P(RefusedSpeedTest, EndsWithStatusTwoAndOneLine)
{
    const RefusedSpeed& refused = GetParam();
    std::filesystem::path folder = freshFolder();
    // Some rows name this file; it exists, so that the speed is the one thing wrong with them.
    writeBytes(folder / "short.gnt", SHORT_SETTINGS);
    // Enough input for a whole experiment: had the program gone on, there would be output and a
    // backup.gnt to find.
    GenotaExit result = runWithPipes(folder, refused.arguments, "n" + ZERO_ANSWERS + "nxn@\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, refused.error);
    EXPECT_EQ(result.output, "");
    EXPECT_FALSE(std::filesystem::exists(folder / "backup.gnt"));
}

INSTANTIATE_TEST_SUITE_P(Speeds, RefusedSpeedTest, ::testing::ValuesIn(REFUSED_SPEEDS),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PipeCommandLine, TheSpeedGoesWithTheOtherOptionsAndArguments)
{
    std::filesystem::path folder = freshFolder();
    // A valid speed is taken in and the option after it is still obeyed.
    GenotaExit version = runWithPipes(folder, {"--speed", "5", "--version"}, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "genota9 " GENOTA_VERSION "\n");
    // the option is no file name: two files are still one too many
    GenotaExit twoFiles = runWithPipes(folder, {"--speed", "1", "a.gnt", "--speed=9", "b.gnt"}, "n");
    // Neither file exists, yet the message is the one about syntax: the names are counted before a
    // file is opened.
    EXPECT_EQ(twoFiles.status, 1);
    EXPECT_EQ(twoFiles.output, "Syntax : genota9 ( filename )");
    EXPECT_EQ(twoFiles.errors, "");
}

TEST(PipeCommandLine, ASettingsFileNamedLikeAnOptionLoadsThroughItsFolder)
{
    std::filesystem::path folder = freshFolder();
    writeBytes(folder / "--help", SHORT_SETTINGS);
    // The word begins with "./" and not with dashes, so it is read as a file name, and the file
    // then answers the dialogue as usual.
    GenotaExit result = runWithPipes(folder, {"./--help"}, "nnxn@\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, LOAD_QUESTION + "n" + dialogueText(SHORT_FILE) + SAVE_QUESTION + "n" +
                                 endOfRun(false, 0) + quitNext(SHORT_FILE));
}

// Keys during a run with the sixteen default bugs, which outlive any of these
// sessions: one key is read per turn, so the count of generations tells how
// many keys the run itself took.
struct RunKeys {
    const char* name;
    // Typed after the save question; the last one must end the run, or the keys that leave the
    // program would be taken by the run.
    std::string keys;
    // Turns up to and including the one that takes the ending key. Keys dropped while help or the
    // hidden screen is up are not counted.
    long generations;
};

// In "bxBA\x1b" "bA" the first b hides, x, B, A and Escape are dropped, the next b shows the
// screen again and A ends the run: two turns. Some literals are split because a hex escape takes
// in the hex digits after it, so "\x01A" would be one byte. The zero byte is made with a count,
// since a plain literal would end there.
const RunKeys RUN_KEYS[] = {
    {"CapitalA", "A", 1},
    {"Escape", "\x1b", 1},
    {"LowercaseAIsNoAbort", "aA", 2},
    {"CtrlAIsNoAbort", "\x01" "A", 2},
    {"ZeroOfAnExtendedKeyMatchesNothing", std::string(1, '\0') + "A", 2},
    {"CommandsTakeOneTurnEach", "tcgTCG4#'A", 10},
    {"HideDropsKeysUntilLowercaseB", "bxBA\x1b" "bA", 2},
    {"DoubleQuoteHides", "\"hb\x1b", 2},
    {"HelpDropsKeysUntilSpace", "hAb\x1b A", 2},
    {"BackspaceOpensHelp", "\x08xA A", 2},
    {"ParenthesisOpensHelp", "( \x1b", 2},
};

struct RunKeysTest : ::testing::TestWithParam<RunKeys> {};

// The x after the run's keys is the restart key. The empty answers changed no setting, so the next
// dialogue is expected with the built-in defaults, quitNext({}).
TEST_P(RunKeysTest, EndTheRunAfterTheirTurns)
{
    const RunKeys& run = GetParam();
    std::filesystem::path folder = freshFolder();
    std::string input = "n";
    input += emptyAnswers();
    input += "n";
    input += run.keys;
    input += "xn@\n";
    GenotaExit result = runWithPipes(folder, {}, input);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output,
              LOAD_QUESTION + "n" + dialogueText() + SAVE_QUESTION + "n" + endOfRun(true, run.generations) + quitNext({}));
}

INSTANTIATE_TEST_SUITE_P(Keys, RunKeysTest, ::testing::ValuesIn(RUN_KEYS),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A single bug and a single bacterium, so the run dies out by itself soon. DYING below must name
// the same values.
const std::string DYING_SETTINGS = "noofbugs: 1\r\nininumber: 1\r\n";
const Defaults DYING = {{"noofbugs", 1}, {"ininumber", 1}};

// Reads the count from the first extinction text in the output: "after 0 generations" gives 0,
// because stol stops at the space. Gives -1 when the text is absent, which the callers' check for
// more than 0 turns into a failure.
long diedAfter(const std::string& output)
{
    const std::string before = "All your bugs died after ";
    std::size_t at = output.find(before);
    if (at == std::string::npos)
        return -1;
    return std::stol(output.substr(at + before.size()));
}

TEST(PipeRuns, EndOfInputDuringARunIsNoKeySoTheRunGoesOnToExtinction)
{
    std::filesystem::path folder = freshFolder();
    writeBytes(folder / "dying.gnt", DYING_SETTINGS);
    // One n for the load question, one for the save question, then nothing. The run has to finish
    // without keys, and the end of input at the restart key then ends the program with status 0.
    GenotaExit result = runWithPipes(folder, {"dying.gnt"}, "nn");
    EXPECT_EQ(result.status, 0);
    long generations = diedAfter(result.output);
    EXPECT_GT(generations, 0);
    // The count was read from this same output, so the comparison checks the text around it and
    // that no further question follows.
    EXPECT_EQ(result.output, LOAD_QUESTION + "n" + dialogueText(DYING) + SAVE_QUESTION + "n" +
                                 endOfRun(false, generations));
}

// A byte that is no command, once per turn, until extinction: the keys after
// them are the restart key and the next experiment's answers, and the same
// settings give the same run again.
TEST(PipeRuns, ExtinctionTakesOneKeyPerTurnAndTheNextExperimentAsksAgain)
{
    std::filesystem::path folder = freshFolder();
    writeBytes(folder / "dying.gnt", DYING_SETTINGS);
    // A first run without keys measures how long the bugs live; the second run needs that number
    // to have one key ready for each turn.
    long generations = diedAfter(runWithPipes(folder, {"dying.gnt"}, "nn").output);
    ASSERT_GT(generations, 0);
    std::string turns(static_cast<std::size_t>(generations), 'z');
    // The file answers the first dialogue alone, so the second gets typed empty answers, which
    // keep the loaded values as defaults. With one z too few, the run would take the x meant for
    // the restart.
    GenotaExit result = runWithPipes(folder, {"dying.gnt"},
                                     "nn" + turns + "x" + "n" + emptyAnswers(DYING) + "n" + turns + "x" + "n@\n");
    EXPECT_EQ(result.status, 0);
    std::string experiment = dialogueText(DYING) + SAVE_QUESTION + "n" + endOfRun(false, generations);
    EXPECT_EQ(result.output,
              LOAD_QUESTION + "n" + experiment + LOAD_QUESTION + "n" + experiment + quitNext(DYING));
}

// The speed changes when the turns run, never what they do: the same input
// gives the same bytes, on screen and in backup.gnt, with keys typed ahead
// still taken one a turn; and a slowed run is never ahead of its pace.
struct SlowedRun {
    const char* name;
    // The option as one word or two; the last word holds the number in both spellings, and the
    // test relies on that.
    std::vector<std::string> speed;
    bool fileFirst;
    std::string input; // after the command-line file's load question
    // Counts the waits between turns, not the turns: 40 turns have 39 waits between them, and two
    // such runs have 78.
    long leastTurns;   // turns that must be paced, over all runs
};

// A byte that is no command for each of the 40 turns the dying settings
// live, so that the keys after them reach the summary and the next dialogue.
const std::string DYING_TURNS(40, 'z');

// KeysTypedAhead has ten keys, the last being A, hence nine waits. In HelpAndHidePages the turns
// are h, b and A, each of the first two followed by a page that restarts the count, so no wait is
// owed and the bytes alone are compared.
const SlowedRun SLOWED_RUNS[] = {
    {"ToExtinction", {"--speed", "100"}, false, "n", 39},
    {"ToExtinctionTwice", {"--speed=100"}, true,
     "n" + DYING_TURNS + "xn" + emptyAnswers(DYING) + "n" + DYING_TURNS + "xn@\n", 78},
    {"KeysTypedAhead", {"--speed", "50"}, false, "ntcgTCG4#'A" "xn@\n", 9},
    // help drops keys until Space, hide until b; the count starts again after
    // each, so the turn after a page runs at once
    {"HelpAndHidePages", {"--speed", "50"}, true, "nhAb\x1b bxBAbA" "xn@\n", 0},
};

struct SlowedRunTest : ::testing::TestWithParam<SlowedRun> {};

TEST_P(SlowedRunTest, GivesTheBytesOfTheFullSpeedRun)
{
    const SlowedRun& run = GetParam();
    std::filesystem::path fast = freshFolder();
    std::filesystem::path slow = freshFolder();
    writeBytes(fast / "dying.gnt", DYING_SETTINGS);
    writeBytes(slow / "dying.gnt", DYING_SETTINGS);
    std::vector<std::string> slowArguments = run.speed;
    // The file name goes before or after the option, so both orders are tried.
    slowArguments.insert(run.fileFirst ? slowArguments.begin() : slowArguments.end(), "dying.gnt");

    GenotaExit full = runWithPipes(fast, {"dying.gnt"}, "n" + run.input);
    auto started = std::chrono::steady_clock::now();
    GenotaExit slowed = runWithPipes(slow, slowArguments, "n" + run.input);
    auto took = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(full.status, 0);
    EXPECT_EQ(slowed.status, 0);
    EXPECT_EQ(slowed.output, full.output);
    EXPECT_EQ(slowed.errors, "");
    EXPECT_EQ(readBytes(slow / "backup.gnt"), readBytes(fast / "backup.gnt"));
    // Skips to the first digit, so "--speed=100" and "100" both give 100.
    long turnsPerSecond = std::stol(run.speed.back().substr(run.speed.back().find_first_of("0123456789")));
    // For 39 waits at 100 turns a second that is 390 milliseconds. Starting the program adds to
    // the time measured, which cannot break a lower bound; no upper bound is set, as a busy
    // machine may take longer.
    EXPECT_GE(took, std::chrono::milliseconds(run.leastTurns * 1000 / turnsPerSecond));
}

INSTANTIATE_TEST_SUITE_P(Runs, SlowedRunTest, ::testing::ValuesIn(SLOWED_RUNS),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
