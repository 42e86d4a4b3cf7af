#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "config/settings.h"
#include "world/bug_pick.h"
#include "world/lineage.h"
#include "world/lineage_queries.h"
#include "world/movement.h"
#include "world/random.h"
#include "world/run.h"
#include "world/turn_shares.h"
#include "world/world.h"

// What the page's inspector asks of a world and its tracker: which bug a
// click means, how a bug turns, its line back to its founder and its clade.
namespace {

struct TurnCase {
    std::array<std::int16_t, GENE_COUNT> genes;
    std::array<double, GENE_COUNT> shares;
};

// Cases whose shares follow from the choice's own rule: a remainder of 0
// asks for the first positive gene as 1 does, so that genes of 1 and 1 never
// take the second; a total past the draw's 32768 values never reaches the
// genes whose sums lie beyond them.
TEST(TurnShares, FollowTheChoiceOfATurnToTheLastDraw)
{
    const TurnCase cases[] = {
        {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}},
        {{-4, -1, 0, -7, 0, -2}, {0, 0, 0, 1, 0, 0}},
        {{1, 1, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}},
        {{0, 0, 5, 0, 0, 0}, {0, 0, 1, 0, 0, 0}},
        {{4, 0, 0, 0, 0, 4}, {5 / 8.0, 0, 0, 0, 0, 3 / 8.0}},
        {{32767, 32767, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}},
    };
    for (const TurnCase& c : cases) {
        double shares[GENE_COUNT];
        turnShares(c.genes.data(), shares);
        for (int k = 0; k < GENE_COUNT; ++k)
            EXPECT_NEAR(shares[k], c.shares[k], 1e-4) << "genes " << c.genes[0] << ".. turn " << k;
    }
}

TEST(TurnShares, MatchTheTurnsAWorldsGeneratorGives)
{
    const std::int16_t geneSets[][GENE_COUNT] = {{9, 3, -2, 1, 0, 30}, {100, 200, 300, 400, 500, 600}};
    for (const auto& genes : geneSets) {
        double shares[GENE_COUNT];
        turnShares(genes, shares);
        std::uint32_t state = 12345;
        std::array<int, GENE_COUNT> counts{};
        constexpr int TURNS = 200000;
        for (int n = 0; n < TURNS; ++n)
            ++counts[static_cast<std::size_t>(chooseTurn(genes, state))];
        double sum = 0;
        for (int k = 0; k < GENE_COUNT; ++k) {
            EXPECT_NEAR(static_cast<double>(counts[static_cast<std::size_t>(k)]) / TURNS, shares[k], 0.005) << k;
            sum += shares[k];
        }
        EXPECT_NEAR(sum, 1.0, 1e-12);
    }
}

// Three bugs laid out by hand on a started world: two overlapping squares
// and a small one apart.
class BugPick : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::int16_t settings[SETTING_SLOTS];
        resetSettingsTable(settings);
        startWorld(*world, settings);
        world->population = 3;
        place(1, 100, 100, 6);
        place(2, 104, 104, 6);
        place(3, 300, 200, 1);
    }

    void place(int slot, int x, int y, int size)
    {
        world->bugs.x[slot] = static_cast<std::int16_t>(x);
        world->bugs.y[slot] = static_cast<std::int16_t>(y);
        world->bugs.size[slot] = static_cast<std::int16_t>(size);
    }

    std::unique_ptr<World> world = std::make_unique<World>();
};

TEST_F(BugPick, TakesTheSquareUnderThePointElseTheNearestWithinReach)
{
    const int left = world->surface.originX;
    const int top = world->surface.originY;
    struct Case {
        int x, y, slot;
    };
    const Case cases[] = {
        {100, 100, 1}, // the corner of the first
        {102, 103, 1},
        {105, 105, 2}, // where both lie, the later drawn over the first
        {106, 106, 2},
        {110, 110, 2}, // the far corner, both corners drawn
        {301, 201, 3},
        {300 + 1 + PICK_REACH, 200, 3}, // a size-1 bug reached from beside it
        {300 + 2 + PICK_REACH, 200, 0},
        {96, 96, 1},
        {95, 100, 0},
        {500, 50, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bugAtPoint(*world, left + c.x, top + c.y), c.slot) << c.x << "," << c.y;
    world->population = 0;
    EXPECT_EQ(bugAtPoint(*world, left + 100, top + 100), 0);
}

// A garden that breeds and dies quickly, tracked from its start.
class LineageQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::int16_t settings[SETTING_SLOTS];
        resetSettingsTable(settings);
        settings[SLOT_GARDEN] = 1;
        settings[SLOT_BREEDAGE] = 60;
        settings[SLOT_BREEDENERGY] = 300;
        settings[SLOT_NOOFBUGS] = 60;
        startWorld(*world, settings);
        startLineage(lineage, *world, false);
        for (int turn = 0; turn < 1500 && world->population > 0; ++turn)
            runTurn(*world, &lineage);
        ASSERT_GT(world->population, 20);
    }

    Organism at(std::int32_t node) const { return organismAt(lineage, node); }
    std::int32_t nodeOfSlot(int slot) const { return lineage.slotNode[static_cast<std::size_t>(slot)]; }

    std::unique_ptr<World> world = std::make_unique<World>();
    LineageTracker lineage;
};

TEST_F(LineageQueries, ALineRunsByParentsFromTheBugToItsFounder)
{
    for (int slot = 1; slot <= world->population; ++slot) {
        const std::int32_t node = nodeOfSlot(slot);
        ASSERT_EQ(nodeOfId(lineage, at(node).id), node);
        const std::vector<std::int32_t> line = lineOfDescent(lineage, node);
        ASSERT_EQ(line.size(), static_cast<std::size_t>(at(node).depth) + 1);
        EXPECT_EQ(line.front(), node);
        EXPECT_EQ(line.back(), at(node).founder);
        for (std::size_t k = 1; k < line.size(); ++k)
            EXPECT_EQ(at(line[k - 1]).parent, line[k]);
    }
    EXPECT_EQ(nodeOfId(lineage, lineage.nextId), -1);
    EXPECT_EQ(nodeOfId(lineage, 0), -1);
    EXPECT_TRUE(lineOfDescent(lineage, -1).empty());
}

TEST_F(LineageQueries, ACladeIsEveryLivingBugWhoseLinePassesThroughTheOrganism)
{
    // every kept organism, founders, inner clades and the living themselves
    for (std::int32_t node : nodesById(lineage)) {
        std::vector<int> wanted;
        for (int slot = 1; slot <= world->population; ++slot) {
            const std::vector<std::int32_t> line = lineOfDescent(lineage, nodeOfSlot(slot));
            if (std::find(line.begin(), line.end(), node) != line.end())
                wanted.push_back(slot);
        }
        ASSERT_EQ(cladeSlots(lineage, *world, node), wanted) << "organism " << at(node).id;
    }
    EXPECT_TRUE(cladeSlots(lineage, *world, -1).empty());
}

TEST_F(LineageQueries, AnOrganismPrunedIsFoundByIdNoMore)
{
    // a freed node keeps its last organism's traits until a birth takes it
    ASSERT_FALSE(lineage.freeNodes.empty());
    std::vector<std::int64_t> kept;
    for (std::int32_t node : nodesById(lineage))
        kept.push_back(at(node).id);
    for (std::int64_t id = 1; id < lineage.nextId; ++id) {
        const bool isKeptId = std::binary_search(kept.begin(), kept.end(), id);
        const std::int32_t node = nodeOfId(lineage, id);
        ASSERT_EQ(node >= 0, isKeptId) << "organism " << id;
        if (node >= 0) {
            EXPECT_EQ(at(node).id, id);
        }
    }
    for (std::int32_t node : lineage.freeNodes) {
        EXPECT_EQ(at(node).id, 0);
        EXPECT_TRUE(lineOfDescent(lineage, node).empty());
        EXPECT_TRUE(cladeSlots(lineage, *world, node).empty());
    }
}

TEST_F(LineageQueries, StepsThroughTheLivingInIdOrderAndRound)
{
    std::vector<std::int64_t> living;
    for (int slot = 1; slot <= world->population; ++slot)
        living.push_back(at(nodeOfSlot(slot)).id);
    std::sort(living.begin(), living.end());
    std::vector<std::int64_t> forward;
    for (std::int64_t id = nextLivingId(lineage, *world, 0, 1); forward.size() < living.size();
         id = nextLivingId(lineage, *world, id, 1))
        forward.push_back(id);
    EXPECT_EQ(forward, living);
    EXPECT_EQ(nextLivingId(lineage, *world, living.back(), 1), living.front());
    EXPECT_EQ(nextLivingId(lineage, *world, living.front(), -1), living.back());
    EXPECT_EQ(nextLivingId(lineage, *world, 0, -1), living.back());
    EXPECT_EQ(nextLivingId(lineage, *world, living[3], -1), living[2]);
    for (int slot : {1, int{world->population}})
        EXPECT_EQ(slotOfId(lineage, *world, at(nodeOfSlot(slot)).id), slot);
    EXPECT_EQ(slotOfId(lineage, *world, lineage.nextId), 0);
    world->population = 0;
    EXPECT_EQ(nextLivingId(lineage, *world, 5, 1), 0);
}

} // namespace
