/*
 * Seeds the generator and draws from it, checking fixed sequences and the range of values. The
 * state is a plain variable that each draw moves on, so the expected numbers hold only in this
 * order.
 */
#include <gtest/gtest.h>

#include "world/random.h"

TEST(Random, SeedOneGivesTheKnownSequence)
{
    std::uint32_t randomState = 0;
    seedRandom(randomState, 1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(drawRandom(randomState), value);
}

TEST(Random, ANegativeSeedIsItsUnsignedPattern)
{
    std::uint32_t randomState = 0;
    seedRandom(randomState, -1);
    EXPECT_EQ(randomState, 65535u);
    const int expected[] = {17440, 23604, 14611, 31702, 3417};
    for (int value : expected)
        EXPECT_EQ(drawRandom(randomState), value);

    // Only the low 16 bits are kept, without sign extension: -1 becomes 65535 and -32768 becomes
    // 32768.
    seedRandom(randomState, -32768);
    EXPECT_EQ(randomState, 32768u);
}

TEST(Random, DrawsStayInFifteenBits)
{
    std::uint32_t randomState = 0;
    seedRandom(randomState, 12345);
    for (int n = 0; n < 100000; ++n) {
        int value = drawRandom(randomState);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
}
