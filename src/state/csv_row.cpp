#include "state/csv_row.h"

#include <algorithm>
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

static int digitCount(std::uint64_t value)
{
    int count = 1;
    for (std::uint64_t limit = 10; value >= limit && count < 20; limit *= 10)
        ++count;
    return count;
}

// Writes a whole number's digits at `out`, from its last digit back; returns
// the end.
static char* writeWhole(char* out, std::uint64_t value)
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

static char* writeSigned(char* out, std::int64_t value)
{
    if (value < 0)
        *out++ = '-';
    // in unsigned, so that the lowest value has a magnitude
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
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

// Formatted by hand: a lab run writes a row every turn, and the C library's
// general formatting cost more than the turn.
std::size_t formatCsvRow(const RunRow& row, char out[CSV_ROW_BYTES])
{
    char* end = out;
    end = writeSigned(end, row.generation);
    *end++ = ',';
    end = writeSigned(end, row.population);
    for (int gene = 0; gene <= GENE_COUNT; ++gene) {
        *end++ = ',';
        if (row.population > 0)
            end = writeMean(end, gene < GENE_COUNT ? row.geneSums[gene] : row.sizeSum, row.population);
    }
    *end++ = ',';
    end = writeSigned(end, row.bacteria);
    *end++ = '\n';
    *end = '\0';
    return static_cast<std::size_t>(end - out);
}

std::string csvText(const std::vector<RunRow>& rows)
{
    std::string text = std::string(CSV_HEADER) + "\n";
    char line[CSV_ROW_BYTES];
    for (const RunRow& row : rows)
        text.append(line, formatCsvRow(row, line));
    return text;
}
