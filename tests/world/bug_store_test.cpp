/*
 * Checks copyBug by building a twin of the source bug in a slot the copy is not given, then
 * comparing slots value by value, so that a changed source shows as well as an incomplete copy.
 */
#include <gtest/gtest.h>

#include "world_fixture.h"

namespace {

struct CopyBugTest : WorldTest {
    void expectSameBug(int a, int b) const;
};

void CopyBugTest::expectSameBug(int a, int b) const
{
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(bugs.genes[a][k], bugs.genes[b][k]) << k;
    EXPECT_EQ(bugs.size[a], bugs.size[b]);
    EXPECT_EQ(bugs.energy[a], bugs.energy[b]);
    EXPECT_EQ(bugs.x[a], bugs.x[b]);
    EXPECT_EQ(bugs.y[a], bugs.y[b]);
    EXPECT_EQ(bugs.heading[a], bugs.heading[b]);
    EXPECT_EQ(bugs.age[a], bugs.age[b]);
}

TEST_F(CopyBugTest, CopiesTheWholeRecordAndLeavesTheSourceAsItWas)
{
    placeBug(7, 610, 320, 9, -12, 4, {-32768, 32767, 1, -1, 0, 5});
    bugs.age[7] = 2000000000;
    // Slot 2 starts out different from slot 7 in each gene, place, size, energy and heading, so a
    // value left uncopied fails the comparison.
    placeBug(2, 1, 2, 3, 4, 5, {6, 6, 6, 6, 6, 6});
    placeBug(8, 610, 320, 9, -12, 4, {-32768, 32767, 1, -1, 0, 5});
    bugs.age[8] = 2000000000;
    std::uint32_t state = randomState;
    copyBug(bugs, 7, 2);
    expectSameBug(2, 8);
    expectSameBug(7, 8);
    EXPECT_EQ(randomState, state);
    // Copying must draw nothing: the field stays colour 0, both edges counted, hence the + 1.
    EXPECT_EQ(countWorldPixels(0), (WORLD_WIDTH + 1) * (WORLD_HEIGHT + 1));
}

TEST_F(CopyBugTest, OntoItselfChangesNothing)
{
    placeBug(3, 10, 20, 2, 300, 1, {1, 2, 3, 4, 5, 6});
    placeBug(4, 10, 20, 2, 300, 1, {1, 2, 3, 4, 5, 6});
    copyBug(bugs, 3, 3);
    expectSameBug(3, 4);
}

} // namespace
