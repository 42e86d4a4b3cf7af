// The turn choices of four and eight bugs at once as the WebAssembly build
// compiles them, with its own forms of the generator's jumps, the remainders
// and the count of sums, against the choice of one bug after another: built
// by the WebAssembly build (src/web) and run in Node as the test
// web_turn_choice, since the native tests never see those forms. Exits 0
// when every case agrees, 1 when any does not.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "world/movement.h"

namespace {

// Genes from a generator of the check's own, each in -spread/2..spread/2 or,
// for a spread of 65536, anywhere in 16 bits.
struct GenePicker {
    std::uint32_t pick;

    int next()
    {
        pick = pick * 1103515245u + 12345u;
        return static_cast<int>(pick >> 8);
    }

    void fill(std::int16_t genes[GENE_COUNT], int spread)
    {
        for (int k = 0; k < GENE_COUNT; ++k)
            genes[k] = static_cast<std::int16_t>(spread == 65536 ? next() % 65536 - 32768
                                                                 : next() % spread - spread / 2);
    }
};

constexpr int SPREADS[] = {2, 5, 100, 65536};

// Whether the turns in the bytes of `bytes` and the state `end` are those the
// one-bug choice gives the bugs in turn from `start`.
bool chosenOneByOne(const std::int16_t (*genes)[GENE_COUNT], int bugs, std::uint32_t start, std::uint64_t bytes,
                    std::uint32_t end)
{
    std::uint32_t state = start;
    for (int bug = 0; bug < bugs; ++bug)
        if (chooseTurnOneByOne(genes[bug], state) != static_cast<int>(bytes >> (8 * bug) & 0xFFu))
            return false;
    return state == end;
}

} // namespace

int main()
{
    // the sums of the positive genes are 32767 and 32768, either side of the
    // limit past which eight are chosen four at a time
    const std::int16_t widest[2][GENE_COUNT] = {{5461, 5461, 5461, 5461, 5461, 5462},
                                                {16384, -3, 0, 16384, 0, -32768}};
    GenePicker picker{4242};
    int failed = 0;
    constexpr int CASES = 200000;
    for (int n = 0; n < CASES; ++n) {
        std::int16_t genes[8][GENE_COUNT];
        for (auto& bug : genes)
            picker.fill(bug, SPREADS[picker.next() % 4]);
        // every set of bugs with no positive gene, which spend no draw
        const int noneBits = n % 256;
        for (int bug = 0; bug < 8; ++bug)
            for (int k = 0; k < GENE_COUNT && (noneBits >> bug & 1) != 0; ++k)
                genes[bug][k] = static_cast<std::int16_t>(genes[bug][k] > 0 ? -genes[bug][k] : genes[bug][k]);
        if (n % 7 == 1 && (noneBits & 1) == 0)
            std::memcpy(genes[0], widest[n % 2], sizeof genes[0]);
        const auto start = static_cast<std::uint32_t>(picker.next());
        std::uint32_t state = start;
        const EightTurns eight = chooseEightTurns(genes, state);
        const bool eightAgree = chosenOneByOne(genes, 8, start, eight.bytes, state);
        state = start;
        const FourTurns four = chooseFourTurns(genes, state);
        const bool fourAgree = chosenOneByOne(genes, 4, start, four.bytes, state);
        if (!eightAgree || !fourAgree) {
            if (failed < 5)
                std::printf("case %d: the choice of %s differs from the one-bug choice\n", n,
                            eightAgree ? "four" : "eight");
            ++failed;
        }
    }
    std::printf("%d passed, %d failed\n", CASES - failed, failed);
    return failed == 0 ? 0 : 1;
}
