#pragma once

#include <cstdint>

// The one random generator of a world (World::randomState). A run reproduces
// exactly when every draw happens in the same order, so nothing else may draw
// from it. A pass over every bug may hold the state in a local and store it
// back when it is done.

// A negative seed is taken as its unsigned 16-bit pattern.
inline void seedRandom(std::uint32_t& state, std::int16_t seed)
{
    state = static_cast<std::uint16_t>(seed);
}

// One draw: a value in 0..32767.
inline int drawRandom(std::uint32_t& state)
{
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}
