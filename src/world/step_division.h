#pragma once

#include <cstdint>

// Division of 16-bit values by one positive 16-bit divisor that stays the same
// for many divisions (the colour step through a move pass), as a multiply by
// its reciprocal rounded up. The rounding adds less than 2^-17 to the quotient
// of any 16-bit value, while a quotient that is not whole lies at least
// 1/32767 below the next whole number, so the result is the division's,
// truncated toward zero as in C++, for every value and divisor.
struct StepDivisor {
    std::uint64_t reciprocal; // 2^32 / divisor, rounded up past the exact value
};

// divisor: 1..32767
inline StepDivisor divisorOf(int divisor)
{
    return StepDivisor{(std::uint64_t{1} << 32) / static_cast<std::uint64_t>(divisor) + 1};
}

// value: -32768..32767
inline int dividedBy(int value, StepDivisor divisor)
{
    const auto magnitude = static_cast<std::uint64_t>(value < 0 ? -value : value);
    const auto quotient = static_cast<int>((magnitude * divisor.reciprocal) >> 32);
    return value < 0 ? -quotient : quotient;
}
