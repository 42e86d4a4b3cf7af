#pragma once

#include <cstdint>

// The one random generator of the program. A run reproduces exactly when every
// draw happens in the same order, so nothing else may draw from it.
extern thread_local std::uint32_t randomState;

// A negative seed is taken as its unsigned 16-bit pattern.
void seedRandom(std::int16_t seed);

// One draw from a generator state kept elsewhere: a pass over every bug holds
// the state in a local and stores it back when it is done.
inline int drawRandomFrom(std::uint32_t& state)
{
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

// One draw: a value in 0..32767.
inline int drawRandom()
{
    return drawRandomFrom(randomState);
}
