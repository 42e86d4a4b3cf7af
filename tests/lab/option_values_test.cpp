/*
 * Runs parseSeeds and parseShard over tables of good and bad texts; both return an empty string on
 * success or a message on failure, and give their two numbers back through reference parameters.
 */
#include <gtest/gtest.h>

#include <string>

#include "lab/option_values.h"

namespace {

// --seeds and --shard read their values here, and an output folder's record
// reads them back through the same functions.
TEST(SeedsValue, TakesOneSeedOrARangeOfTheDialoguesSeeds)
{
    // A single seed is a range of one, so "7" gives 7 and 7. The bounds are inclusive and 32768 is
    // one too many; a reversed range, a sign, a space or a third number is refused. The numbers of
    // a bad row are not compared.
    const struct {
        const char* text;
        bool good;
        int first;
        int last;
    } cases[] = {
        {"7", true, 7, 7},          {"1-32", true, 1, 32},     {"0-32767", true, 0, 32767},
        {"32767", true, 32767, 32767}, {"5-5", true, 5, 5},
        {"32768", false, 0, 0},     {"0-32768", false, 0, 0},  {"5-1", false, 0, 0},
        {"-1", false, 0, 0},        {"-1-5", false, 0, 0},     {"1-", false, 0, 0},
        {"-", false, 0, 0},         {"", false, 0, 0},         {"1-2-3", false, 0, 0},
        {"+1", false, 0, 0},        {" 1", false, 0, 0},       {"1 -2", false, 0, 0},
        {"x", false, 0, 0},         {"99999999999999999999", false, 0, 0},
    };
    for (const auto& c : cases) {
        // -9 is no valid seed, so a parser that reports success without setting its results is
        // caught.
        int first = -9;
        int last = -9;
        std::string error = parseSeeds(c.text, first, last);
        EXPECT_EQ(error.empty(), c.good) << c.text << ": " << error;
        if (c.good) {
            EXPECT_EQ(first, c.first) << c.text;
            EXPECT_EQ(last, c.last) << c.text;
        } else {
            EXPECT_EQ(error, "--seeds wants a seed or a range A-B of seeds from 0 to 32767, not " + std::string(c.text));
        }
    }
}

TEST(ShardValue, TakesShardIOfNCountedFromZero)
{
    // The index must be below the count, so "2/2" fails and "0/1" is the smallest shard.
    // 2147483647 is the largest 32-bit int; one more is refused and does not wrap.
    const struct {
        const char* text;
        bool good;
        int index;
        int count;
    } cases[] = {
        {"0/1", true, 0, 1},        {"2/4", true, 2, 4},        {"2147483646/2147483647", true, 2147483646, 2147483647},
        {"2/2", false, 0, 0},       {"0/0", false, 0, 0},       {"-1/2", false, 0, 0},
        {"1/", false, 0, 0},        {"/2", false, 0, 0},        {"1", false, 0, 0},
        {"0/2147483648", false, 0, 0}, {"a/b", false, 0, 0},    {"1 /2", false, 0, 0},
        {"1/2/3", false, 0, 0},
    };
    for (const auto& c : cases) {
        int index = -9;
        int count = -9;
        std::string error = parseShard(c.text, index, count);
        // Unlike for seeds, only the presence of a message is checked, not its words.
        EXPECT_EQ(error.empty(), c.good) << c.text << ": " << error;
        if (c.good) {
            EXPECT_EQ(index, c.index) << c.text;
            EXPECT_EQ(count, c.count) << c.text;
        }
    }
}

} // namespace
