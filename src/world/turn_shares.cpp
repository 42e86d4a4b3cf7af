#include "world/turn_shares.h"

#include "world/movement.h"
#include "world/random.h"

// The inverse of the generator's multiplier modulo 2^32, by Newton's steps,
// so that the state before any draw can be named.
constexpr std::uint32_t inverseMultiplier()
{
    std::uint32_t inverse = RANDOM_MULTIPLIER; // right in its low 3 bits, as for any odd number
    for (int step = 0; step < 5; ++step)
        inverse *= 2u - RANDOM_MULTIPLIER * inverse;
    return inverse;
}
static_assert(inverseMultiplier() * RANDOM_MULTIPLIER == 1u);

constexpr int DRAWS = 32768;

void turnShares(const std::int16_t genes[GENE_COUNT], double shares[GENE_COUNT])
{
    int counts[GENE_COUNT]{};
    // each draw once, from the state that gives it, so that the shares are
    // those of the choice a turn makes, remainders, sums and all
    for (int draw = 0; draw < DRAWS; ++draw) {
        std::uint32_t state = (static_cast<std::uint32_t>(draw) << 16) - RANDOM_INCREMENT;
        state *= inverseMultiplier();
        ++counts[chooseTurnOneByOne(genes, state)];
    }
    for (int k = 0; k < GENE_COUNT; ++k)
        shares[k] = static_cast<double>(counts[k]) / DRAWS;
}
