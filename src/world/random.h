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

constexpr std::uint32_t RANDOM_MULTIPLIER = 214013u;
constexpr std::uint32_t RANDOM_INCREMENT = 2531011u;

// The draw that a state gives once it has been advanced to.
inline int drawOf(std::uint32_t state)
{
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

// One draw: a value in 0..32767.
inline int drawRandom(std::uint32_t& state)
{
    state = state * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    return drawOf(state);
}

// The state `draws` draws ahead of any state is one multiply and one add away
// from it, with the generator's own step composed that many times; a pass
// that knows how many draws come next can work out their states side by side.
struct RandomJump {
    std::uint32_t multiplier;
    std::uint32_t increment;
};

constexpr RandomJump jumpOf(int draws)
{
    RandomJump jump{1u, 0u};
    for (int n = 0; n < draws; ++n)
        jump = RandomJump{jump.multiplier * RANDOM_MULTIPLIER, jump.increment * RANDOM_MULTIPLIER + RANDOM_INCREMENT};
    return jump;
}

inline std::uint32_t jumped(std::uint32_t state, RandomJump jump)
{
    return state * jump.multiplier + jump.increment;
}
