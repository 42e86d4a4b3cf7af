#include "world/measure.h"

#include "world/world.h"

std::int32_t countBacteria(const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH])
{
    return countInRows(&page[0][0], SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH, BACTERIUM_COLOUR);
}

RunRow measureWorld(const World& world)
{
    RunRow row{};
    row.generation = world.generation;
    row.population = world.population;
    for (int slot = 1; slot <= world.population; ++slot) {
        for (int gene = 0; gene < GENE_COUNT; ++gene)
            row.geneSums[gene] += world.bugs.genes[slot][gene];
        row.sizeSum += world.bugs.size[slot];
    }
    row.bacteria = countBacteria(world.surface.pixels[0]);
    return row;
}
