#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/settings.h"
#include "world/lineage.h"
#include "world/lineage_clades.h"
#include "world/run.h"
#include "world/world.h"

// The clades a Muller plot draws, row by row, against a count made the long
// way: every living bug walked up to its founder.
namespace {

// Many births and deaths between rows, and a crowd of founders at the start.
void startBreedingWorld(World& world, int bugs)
{
    std::int16_t settings[SETTING_SLOTS];
    resetSettingsTable(settings);
    settings[SLOT_GARDEN] = 1;
    settings[SLOT_BREEDAGE] = 40;
    settings[SLOT_BREEDENERGY] = 200;
    settings[SLOT_NOOFBUGS] = static_cast<std::int16_t>(bugs);
    startWorld(world, settings);
}

// The living members of each organism's clade, by its id.
std::map<std::int64_t, std::int32_t> membersById(const LineageTracker& lineage, const World& world)
{
    std::map<std::int64_t, std::int32_t> members;
    for (int slot = 1; slot <= world.population; ++slot)
        for (std::int32_t node = lineage.slotNode[static_cast<std::size_t>(slot)]; node >= 0;
             node = lineage.links[static_cast<std::size_t>(node)].parent)
            ++members[lineage.traits[static_cast<std::size_t>(node)].id];
    return members;
}

// What befalls the table between rows besides the turns: nothing; now and
// then its last row dropped, as a resumed run drops a row it counts again;
// or once a clade put in by hand with an id above every organism's, so that
// the new clades of the rows after it come below it.
enum class Between { turns, droppedRow, cladeAbove };

struct CladeRowsCase {
    int bugs;
    Between between;
};

std::string cladeRowsName(const testing::TestParamInfo<CladeRowsCase>& tested)
{
    const char* const names[] = {"Turns", "DroppedRow", "CladeAbove"};
    return std::to_string(tested.param.bugs) + "Bugs" + names[static_cast<int>(tested.param.between)];
}

class CladeRows : public testing::TestWithParam<CladeRowsCase> {};

TEST_P(CladeRows, CountEveryLivingMemberOfEveryCladeAndFollowEachOneWithMembers)
{
    auto world = std::make_unique<World>();
    startBreedingWorld(*world, GetParam().bugs);
    LineageTracker lineage;
    startLineage(lineage, *world, false);
    CladeShares shares;
    std::vector<std::map<std::int64_t, std::int32_t>> counted; // each row's members, by id
    // every row of every clade kept reads as its members were counted then
    const auto expectWholeHistories = [&](int row) {
        for (const auto& [id, clade] : shares.clades)
            for (auto k = static_cast<std::size_t>(clade.firstRow); k < counted.size(); ++k) {
                const auto at = counted[k].find(id);
                ASSERT_EQ(cladeCountAt(clade, k), at == counted[k].end() ? 0 : at->second)
                    << "organism " << id << " at row " << k << " of " << row;
            }
    };
    for (int row = 0; row < 200 && world->population > 0; ++row) {
        appendCladeRow(shares, lineage, *world);
        const std::map<std::int64_t, std::int32_t> members = membersById(lineage, *world);
        counted.push_back(members);
        for (const auto& [id, count] : members) {
            const auto clade = shares.clades.find(id);
            ASSERT_NE(clade, shares.clades.end()) << "organism " << id << " at row " << row;
            ASSERT_EQ(cladeCountAt(clade->second, shares.generations.size() - 1), count)
                << "organism " << id << " at row " << row;
        }
        // a history runs to this row while the clade has members, and ends
        // at its last row with any once it has died out
        for (const auto& [id, clade] : shares.clades) {
            const std::size_t rows = shares.generations.size() - static_cast<std::size_t>(clade.firstRow);
            if (members.contains(id))
                EXPECT_EQ(clade.counts.size(), rows) << "organism " << id << " at row " << row;
            else
                EXPECT_TRUE(clade.counts.size() < rows && (clade.counts.empty() || clade.counts.back() > 0))
                    << "organism " << id << " at row " << row;
        }
        if (GetParam().between == Between::droppedRow && row % 3 == 2) {
            dropLastCladeRow(shares);
            counted.pop_back();
            if (row % 30 == 2)
                expectWholeHistories(row);
        }
        if (GetParam().between == Between::cladeAbove && row == 20) {
            CladeHistory above;
            above.id = lineage.nextId + 1000000;
            above.founder = true;
            above.firstRow = static_cast<std::int32_t>(shares.generations.size() - 1);
            above.counts = {}; // died out by its first row
            shares.clades.emplace(above.id, above);
        }
        for (int turn = 0; turn < 7; ++turn)
            runTurn(*world, &lineage);
    }
    expectWholeHistories(200);
    // the room a history holds grows with what it fills, not with the
    // histories of the clades that went before it
    for (const auto& [id, clade] : shares.clades)
        EXPECT_LE(clade.counts.capacity(), std::max<std::size_t>(64, 2 * clade.counts.size() + 2)) << "organism " << id;
}

// a few founders, and a store near full where most births replace a death
INSTANTIATE_TEST_SUITE_P(Worlds, CladeRows,
                         testing::Values(CladeRowsCase{40, Between::turns}, CladeRowsCase{3000, Between::turns},
                                         CladeRowsCase{3000, Between::droppedRow},
                                         CladeRowsCase{3000, Between::cladeAbove}),
                         cladeRowsName);

// An erase in a pass leaves the pass at the clade that followed: it must
// still reach every clade once, and every id left must still find its own.
TEST(CladeTable, ErasingInAPassVisitsEveryCladeOnceAndKeepsEachIdOnItsOwn)
{
    const std::int64_t ids[] = {7, 3, 11, 5, 9, 2};
    for (const std::int64_t erased : {7, 11, 2}) {
        CladeTable table;
        for (const std::int64_t id : ids) {
            CladeHistory history;
            history.id = id;
            history.origin = static_cast<std::int32_t>(id * 10);
            table.emplace(id, history);
        }
        CladeHistory again;
        again.origin = -1;
        table.emplace(3, again); // an id that is there already keeps its clade
        std::map<std::int64_t, int> visits;
        for (auto clade = table.begin(); clade != table.end();) {
            ++visits[clade->first];
            clade = clade->first == erased || clade->first == 5 ? table.erase(clade) : clade + 1;
        }
        EXPECT_EQ(visits.size(), 6u) << "erasing " << erased;
        for (const auto& [id, count] : visits)
            EXPECT_EQ(count, 1) << "id " << id << " erasing " << erased;
        ASSERT_EQ(table.size(), 4u);
        for (const std::int64_t id : ids) {
            const bool gone = id == erased || id == 5;
            EXPECT_EQ(table.count(id), gone ? 0u : 1u) << id;
            if (!gone) {
                ASSERT_NE(table.find(id), table.end()) << id;
                EXPECT_EQ(table.find(id)->second.origin, id * 10) << id;
            }
        }
    }
}

} // namespace
