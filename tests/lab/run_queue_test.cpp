#include "lab/run_queue.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// A sweep of `files` files with `seeds` runs each, indexed file by file.
RunQueue queueOf(std::size_t files, std::size_t seeds)
{
    RunQueue queue;
    for (std::size_t file = 0; file < files; ++file)
        for (std::size_t seed = 0; seed < seeds; ++seed)
            addRun(queue, file, file * seeds + seed);
    return queue;
}

std::vector<std::size_t> takeFiles(RunQueue& queue, int count)
{
    std::vector<std::size_t> files;
    std::size_t index;
    std::size_t file;
    for (int i = 0; i < count && takeRun(queue, index, file); ++i)
        files.push_back(file);
    return files;
}

} // namespace

TEST(RunQueue, UnmeasuredFilesTakeTurnsSoThatEachIsMeasuredEarly)
{
    RunQueue queue = queueOf(3, 4);
    EXPECT_EQ(takeFiles(queue, 7), (std::vector<std::size_t>{0, 1, 2, 0, 1, 2, 0}));
}

TEST(RunQueue, TheDearestMeasuredFileGoesFirstAndAnUnmeasuredOneBeforeIt)
{
    RunQueue queue = queueOf(3, 4);
    takeFiles(queue, 3);
    noteRunTime(queue, 0, 0.1);
    noteRunTime(queue, 1, 0.4);
    // file 2 is not measured yet, then file 1 costs four times file 0
    EXPECT_EQ(takeFiles(queue, 1), (std::vector<std::size_t>{2}));
    noteRunTime(queue, 2, 0.2);
    EXPECT_EQ(takeFiles(queue, 4), (std::vector<std::size_t>{1, 1, 1, 2}));
    // a later, cheaper run of file 2 brings its mean below file 0's
    noteRunTime(queue, 2, 0.0);
    noteRunTime(queue, 2, 0.0);
    EXPECT_EQ(takeFiles(queue, 5), (std::vector<std::size_t>{0, 0, 0, 2}));
}

TEST(RunQueue, EveryRunIsTakenOnceInSeedOrderWithinItsFile)
{
    RunQueue queue = queueOf(2, 5);
    noteRunTime(queue, 1, 1.0);
    std::vector<std::size_t> taken;
    std::size_t index;
    std::size_t file;
    while (takeRun(queue, index, file)) {
        EXPECT_EQ(file, index / 5);
        taken.push_back(index);
    }
    EXPECT_FALSE(takeRun(queue, index, file));
    // file 0 has no finished run, so it goes before the measured file 1
    EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(RunQueue, AnEmptySweepHasNothingToTake)
{
    RunQueue queue;
    std::size_t index;
    std::size_t file;
    EXPECT_FALSE(takeRun(queue, index, file));
}
