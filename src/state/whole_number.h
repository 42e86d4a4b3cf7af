#pragma once

#include <cstdint>
#include <string_view>

// A decimal whole number that is the whole text: digits, after one leading
// '-' when a sign is allowed. No '+', no spaces. A number past what 64 bits
// hold is no number, so that a long row of digits cannot overflow; the
// readers of options, folder records and state headers each keep their own
// range and digit limits around this one.
struct WholeNumber {
    bool good;
    std::int64_t value;
};

WholeNumber readWholeNumber(std::string_view text, bool signAllowed);
