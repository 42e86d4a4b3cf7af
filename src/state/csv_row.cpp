#include "state/csv_row.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const char CSV_HEADER[] = "generation,population,gene0,gene1,gene2,gene3,gene4,gene5,size,bacteria";

double rowMean(std::int64_t sum, std::int32_t count)
{
    return static_cast<double>(sum) / static_cast<double>(count);
}

void formatMean(std::int64_t sum, std::int32_t count, char out[32])
{
    if (count <= 0) {
        out[0] = '\0';
        return;
    }
    std::snprintf(out, 32, "%.4f", rowMean(sum, count));
}

std::size_t formatCsvRow(const RunRow& row, char out[CSV_ROW_BYTES])
{
    char means[GENE_COUNT + 1][32];
    for (int gene = 0; gene < GENE_COUNT; ++gene)
        formatMean(row.geneSums[gene], row.population, means[gene]);
    formatMean(row.sizeSum, row.population, means[GENE_COUNT]);
    int length = std::snprintf(out, CSV_ROW_BYTES, "%ld,%d,%s,%s,%s,%s,%s,%s,%s,%d\n",
                               static_cast<long>(row.generation), row.population, means[0], means[1],
                               means[2], means[3], means[4], means[5], means[6], row.bacteria);
    return length < 0 ? 0 : std::min(static_cast<std::size_t>(length), CSV_ROW_BYTES - 1);
}

std::string csvText(const std::vector<RunRow>& rows)
{
    std::string text = std::string(CSV_HEADER) + "\n";
    char line[CSV_ROW_BYTES];
    for (const RunRow& row : rows)
        text.append(line, formatCsvRow(row, line));
    return text;
}
