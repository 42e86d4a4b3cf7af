/*
 * Runs a table of texts through readWholeNumber and checks whether each is accepted and, if so,
 * which 64-bit value comes back. The rows sit on both sides of the signed limits, so digits that
 * overflow while being gathered show up as a wrong verdict.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "state/whole_number.h"

namespace {

TEST(WholeNumber, ReadsDigitsAndOneMinusAndRefusesWhatSixtyFourBitsCannotHold)
{
    struct Case {
        const char* text;
        // The text -12 is tried with this on and off: it reads as -12 in one row and is refused in
        // the other.
        bool signAllowed;
        bool good;
        std::int64_t value;
    };
    const Case cases[] = {
        {"0", false, true, 0},
        {"007", false, true, 7},
        {"-0", true, true, 0},
        {"-12", true, true, -12},
        {"-12", false, false, 0},
        {"9223372036854775807", false, true, INT64_MAX},
        {"9223372036854775808", false, false, 0},
        {"-9223372036854775808", true, true, INT64_MIN},
        {"-9223372036854775809", true, false, 0},
        // nineteen nines are past 2^63; twenty digits past 2^64 wrap to a small value
        {"9999999999999999999", true, false, 0},
        {"18446744073709551621", true, false, 0},
        {"000000000000000000000000000042", false, true, 42},
        {"", true, false, 0},
        {"-", true, false, 0},
        {"+1", true, false, 0},
        {" 1", true, false, 0},
        {"1 ", true, false, 0},
        {"1e3", true, false, 0},
        {"--1", true, false, 0},
    };
    for (const Case& c : cases) {
        WholeNumber read = readWholeNumber(c.text, c.signAllowed);
        EXPECT_EQ(read.good, c.good) << c.text;
        // The 0 in a refused row is filler, so it is not compared.
        if (c.good) {
            EXPECT_EQ(read.value, c.value) << c.text;
        }
    }
}

} // namespace
