/*
 * Builds a signed 64-bit value from decimal text digit by digit in an unsigned magnitude, testing
 * the limit before each step.
 */
#include "state/whole_number.h"

WholeNumber readWholeNumber(std::string_view text, bool signAllowed)
{
    const bool negative = signAllowed && !text.empty() && text[0] == '-';
    std::size_t at = negative ? 1 : 0;
    if (at == text.size())
        return {false, 0};
    // the magnitude of INT64_MIN is one more than INT64_MAX
    const std::uint64_t most = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return {false, 0};
        const auto digit = static_cast<std::uint64_t>(text[at] - '0');
        // The test comes before the multiplication, so nothing wraps. With the positive limit
        // 9223372036854775807, 922337203685477580 may still take a 7, but an 8 is refused.
        if (magnitude > (most - digit) / 10)
            return {false, 0};
        magnitude = magnitude * 10 + digit;
    }
    if (!negative)
        return {true, static_cast<std::int64_t>(magnitude)};
    // -(2^63) itself has no positive counterpart to negate
    return {true, magnitude == most ? INT64_MIN : -static_cast<std::int64_t>(magnitude)};
}
