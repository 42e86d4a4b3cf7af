#include "state/csv_row.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

const char CSV_HEADER[] = "generation,population,gene0,gene1,gene2,gene3,gene4,gene5,size,bacteria";

double rowMean(std::int64_t sum, std::int32_t count)
{
    return static_cast<double>(sum) / static_cast<double>(count);
}

// The digits of 0..99 in pairs, so that a number is written two digits a
// division.
struct DigitPairs {
    char of[200];
};

constexpr DigitPairs digitPairs()
{
    DigitPairs pairs{};
    for (int n = 0; n < 100; ++n) {
        pairs.of[2 * n] = static_cast<char>('0' + n / 10);
        pairs.of[2 * n + 1] = static_cast<char>('0' + n % 10);
    }
    return pairs;
}

constexpr DigitPairs DIGIT_PAIRS = digitPairs();

static void writePair(char* out, unsigned value)
{
    std::memcpy(out, &DIGIT_PAIRS.of[2 * value], 2);
}

struct PowersOfTen {
    std::uint64_t of[20];
};

constexpr PowersOfTen powersOfTen()
{
    PowersOfTen powers{};
    powers.of[0] = 1;
    for (int n = 1; n < 20; ++n)
        powers.of[n] = powers.of[n - 1] * 10;
    return powers;
}

constexpr PowersOfTen POWERS_OF_TEN = powersOfTen();

// From the bits, without a loop whose length a row's numbers keep changing:
// 1233 / 4096 falls short of log10(2) by too little to matter below 2^64, so
// the guess is the digits of 2^bits less one; a value of that many bits has
// that many digits or one more, which the power of ten it names tells.
static int digitCount(std::uint64_t value)
{
    const std::uint64_t atLeastOne = value | 1;
    const int guess = (std::bit_width(atLeastOne) * 1233) >> 12;
    return guess + (atLeastOne >= POWERS_OF_TEN.of[guess] ? 1 : 0);
}

// Writes a whole number's digits at `out`, from its last digit back; returns
// the end. A row's counts divide in 32 bits, which costs less than in 64.
template <typename Unsigned>
static char* writeWhole(char* out, Unsigned value)
{
    char* end = out + digitCount(value);
    char* at = end;
    while (value >= 100) {
        at -= 2;
        writePair(at, static_cast<unsigned>(value % 100));
        value /= 100;
    }
    if (value >= 10)
        writePair(at - 2, static_cast<unsigned>(value));
    else
        at[-1] = static_cast<char>('0' + value);
    return end;
}

static char* writeSigned(char* out, std::int32_t value)
{
    if (value < 0)
        *out++ = '-';
    // in unsigned, so that the lowest value has a magnitude
    const std::uint32_t magnitude = value < 0 ? 0 - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    return writeWhole(out, magnitude);
}

// "%.4f" rounds the double nearest sum / count; that double lies within half
// a unit in its last place of the exact quotient, which for sums below this
// bound is closer to the quotient than any quotient of a count can come to a
// half of 0.0001 without being one. Away from those halves the exact quotient
// therefore rounds as the double does, in whole numbers; on a half, whichever
// side the double fell decides, and the C library is asked.
constexpr std::int64_t EXACT_SUMS = std::int64_t{1} << 38;

static char* writeMeanByLibrary(char* out, std::int64_t sum, std::int32_t count)
{
    const int length = std::snprintf(out, 32, "%.4f", rowMean(sum, count));
    return out + (length < 0 ? 0 : std::min(length, 31));
}

static char* writeMean(char* out, std::int64_t sum, std::int32_t count)
{
    if (sum <= -EXACT_SUMS || sum >= EXACT_SUMS) {
        return writeMeanByLibrary(out, sum, count);
    }
    const std::uint64_t tenThousandths = static_cast<std::uint64_t>(sum < 0 ? -sum : sum) * 10000u;
    const auto divisor = static_cast<std::uint64_t>(count);
    std::uint64_t rounded = tenThousandths / divisor;
    const std::uint64_t twiceRemainder = tenThousandths % divisor * 2;
    if (twiceRemainder == divisor) {
        return writeMeanByLibrary(out, sum, count);
    }
    if (twiceRemainder > divisor)
        ++rounded;
    // a negative quotient keeps its sign even when it rounds to 0, as "%.4f" does
    if (sum < 0)
        *out++ = '-';
    out = writeWhole(out, rounded / 10000);
    *out++ = '.';
    const auto fraction = static_cast<unsigned>(rounded % 10000);
    writePair(out, fraction / 100);
    writePair(out + 2, fraction % 100);
    return out + 4;
}

void formatMean(std::int64_t sum, std::int32_t count, char out[32])
{
    if (count <= 0) {
        out[0] = '\0';
        return;
    }
    *writeMean(out, sum, count) = '\0';
}

// ",mean,mean,...": a comma before each, the means left out without bugs.
static char* writeMeans(char* out, const RunRow& row)
{
    for (int gene = 0; gene <= GENE_COUNT; ++gene) {
        *out++ = ',';
        if (row.population > 0)
            out = writeMean(out, gene < GENE_COUNT ? row.geneSums[gene] : row.sizeSum, row.population);
    }
    return out;
}

static char* writeRowEnd(char* out, const RunRow& row)
{
    *out++ = ',';
    out = writeSigned(out, row.bacteria);
    *out++ = '\n';
    *out = '\0';
    return out;
}

static char* writeRowStart(char* out, const RunRow& row)
{
    out = writeSigned(out, row.generation);
    *out++ = ',';
    return writeSigned(out, row.population);
}

// Formatted by hand: a lab run writes a row every turn, and the C library's
// general formatting cost more than the turn.
std::size_t formatCsvRow(const RunRow& row, char out[CSV_ROW_BYTES])
{
    char* end = writeRowStart(out, row);
    end = writeMeans(end, row);
    return static_cast<std::size_t>(writeRowEnd(end, row) - out);
}

// One test of every sum's bits, rather than a call to compare their bytes.
static bool holdsMeansOf(const CsvRowMemory& memory, const RunRow& row)
{
    std::uint64_t differ = static_cast<std::uint64_t>(memory.sums[GENE_COUNT] ^ row.sizeSum);
    for (int gene = 0; gene < GENE_COUNT; ++gene)
        differ |= static_cast<std::uint64_t>(memory.sums[gene] ^ row.geneSums[gene]);
    return memory.held && memory.population == row.population && differ == 0;
}

// Means of the usual length move as one block of this size: the row's room
// holds it after the first two numbers, and what follows writes over the rest.
constexpr std::size_t MEANS_BLOCK_BYTES = 64;
constexpr std::size_t LONGEST_ROW_START = 2 * 11 + 1; // two 32-bit numbers and their comma
static_assert(LONGEST_ROW_START + MEANS_BLOCK_BYTES <= CSV_ROW_BYTES);

std::size_t formatCsvRow(const RunRow& row, CsvRowMemory& memory, char out[CSV_ROW_BYTES])
{
    char* end = writeRowStart(out, row);
    if (!holdsMeansOf(memory, row)) {
        memory.meansLength = static_cast<std::size_t>(writeMeans(memory.means, row) - memory.means);
        memory.held = true;
        memory.population = row.population;
        std::copy(row.geneSums, row.geneSums + GENE_COUNT, memory.sums);
        memory.sums[GENE_COUNT] = row.sizeSum;
    }
    if (memory.meansLength <= MEANS_BLOCK_BYTES)
        std::memcpy(end, memory.means, MEANS_BLOCK_BYTES);
    else
        std::memcpy(end, memory.means, memory.meansLength);
    end += memory.meansLength;
    return static_cast<std::size_t>(writeRowEnd(end, row) - out);
}

std::string csvText(const std::vector<RunRow>& rows)
{
    std::string text = std::string(CSV_HEADER) + "\n";
    char line[CSV_ROW_BYTES];
    for (const RunRow& row : rows)
        text.append(line, formatCsvRow(row, line));
    return text;
}
