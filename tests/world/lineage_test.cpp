#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "config/settings.h"
#include "world/lineage.h"
#include "world/run.h"
#include "world/world.h"

// The lineage tracker beside a world: it only looks on, keeps every organism
// or just the living and their ancestors, and drops the others at once.
namespace {

// A garden world that breeds and dies quickly, so that a few thousand turns
// see many deaths and splits.
void startBreedingWorld(World& world)
{
    std::int16_t settings[SETTING_SLOTS];
    resetSettingsTable(settings);
    settings[SLOT_GARDEN] = 1;
    settings[SLOT_BREEDAGE] = 60;
    settings[SLOT_BREEDENERGY] = 300;
    settings[SLOT_NOOFBUGS] = 60;
    startWorld(world, settings);
}

// The nodes the living and their ancestors stand on.
std::set<std::int32_t> livingAndAncestors(const LineageTracker& lineage, const World& world)
{
    std::set<std::int32_t> nodes;
    for (int slot = 1; slot <= world.population; ++slot)
        for (std::int32_t node = lineage.slotNode[static_cast<std::size_t>(slot)]; node >= 0;
             node = lineage.links[static_cast<std::size_t>(node)].parent)
            nodes.insert(node);
    return nodes;
}

TEST(Lineage, ExtantKeepsOnlyTheLivingAndTheirAncestorsAfterEveryTurn)
{
    auto world = std::make_unique<World>();
    startBreedingWorld(*world);
    LineageTracker lineage;
    startLineage(lineage, *world, false);
    std::size_t mostKept = 0;
    std::int64_t splits = 0;
    for (int turn = 0; turn < 1200 && world->population > 0; ++turn) {
        std::int64_t before = lineage.nextId;
        runTurn(*world, &lineage);
        splits += (lineage.nextId - before) / 2;
        std::vector<std::int32_t> kept = nodesById(lineage);
        std::set<std::int32_t> wanted = livingAndAncestors(lineage, *world);
        ASSERT_EQ(std::set<std::int32_t>(kept.begin(), kept.end()), wanted) << "turn " << turn;
        for (int slot = 1; slot <= world->population; ++slot)
            ASSERT_EQ(organismAt(lineage, lineage.slotNode[static_cast<std::size_t>(slot)]).destruction, -1);
        mostKept = std::max(mostKept, kept.size());
    }
    EXPECT_GT(splits, 200);
    // dropped nodes are taken again, so the tree's storage is no larger than it ever held
    EXPECT_EQ(lineage.links.size(), mostKept);
}

TEST(Lineage, AllKeepsEveryOrganismAndTheWorldRunsAsUntracked)
{
    auto tracked = std::make_unique<World>();
    auto plain = std::make_unique<World>();
    startBreedingWorld(*tracked);
    startBreedingWorld(*plain);
    LineageTracker lineage;
    startLineage(lineage, *tracked, true);
    for (int turn = 0; turn < 2000; ++turn) {
        runTurn(*tracked, &lineage);
        runTurn(*plain);
    }
    EXPECT_EQ(std::memcmp(&tracked->bugs, &plain->bugs, sizeof plain->bugs), 0);
    EXPECT_EQ(std::memcmp(&tracked->surface, &plain->surface, sizeof plain->surface), 0);
    EXPECT_EQ(tracked->randomState, plain->randomState);
    EXPECT_EQ(tracked->population, plain->population);
    ASSERT_GT(lineage.nextId, 200);
    EXPECT_EQ(nodesById(lineage).size(), static_cast<std::size_t>(lineage.nextId - 1));
    EXPECT_TRUE(lineage.freeNodes.empty());
}

TEST(Lineage, TheBugsOfAWorldTrackedLateAreFoundersOfItsGeneration)
{
    auto world = std::make_unique<World>();
    startBreedingWorld(*world);
    for (int turn = 0; turn < 500; ++turn)
        runTurn(*world);
    ASSERT_GT(world->population, 1);
    LineageTracker lineage;
    startLineage(lineage, *world, false);
    std::vector<std::int32_t> kept = nodesById(lineage);
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(world->population));
    for (int slot = 1; slot <= world->population; ++slot) {
        const Organism founder = organismAt(lineage, lineage.slotNode[static_cast<std::size_t>(slot)]);
        EXPECT_EQ(founder.id, slot);
        EXPECT_EQ(founder.parent, -1);
        EXPECT_EQ(founder.origin, 500);
        EXPECT_EQ(founder.size, world->bugs.size[slot]);
    }
}

} // namespace
