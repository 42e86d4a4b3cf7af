#include <gtest/gtest.h>

#include "world/step_division.h"

namespace {

// Every 16-bit value against the divisors a colour step takes most often and
// those where a rounding error would show first: 1, powers of two and their
// neighbours, the largest.
TEST(StepDivision, EveryValueDividesAsTheDivisionDoes)
{
    const int divisors[] = {1, 2, 3, 7, 13, 100, 115, 127, 128, 129, 1153, 2520, 16383, 16384, 16385, 32766, 32767};
    for (int divisor : divisors) {
        const StepDivisor step = divisorOf(divisor);
        for (int value = -32768; value <= 32767; ++value)
            ASSERT_EQ(dividedBy(value, step), value / divisor) << value << " / " << divisor;
    }
}

// Every divisor against the values nearest to its multiples, where a
// quotient rounded up one too far would first show.
TEST(StepDivision, EveryDivisorDividesTheValuesAroundItsMultiples)
{
    for (int divisor = 1; divisor <= 32767; ++divisor) {
        const StepDivisor step = divisorOf(divisor);
        for (int multiple = divisor; multiple <= 32768; multiple += divisor * (divisor >= 512 ? 1 : 512 / divisor))
            for (int value : {multiple - 1, multiple, -multiple + 1, -multiple}) {
                if (value > 32767 || value < -32768)
                    continue;
                ASSERT_EQ(dividedBy(value, step), value / divisor) << value << " / " << divisor;
            }
        for (int value : {32767, -32768, 0, 1, -1})
            ASSERT_EQ(dividedBy(value, step), value / divisor) << value << " / " << divisor;
    }
}

} // namespace
