// The voice pools: the audio thread takes and gives without the heap, asks
// for more when it runs low, and adopts what the GUI thread allocated.
#include "BlockPool.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST(BlockPool, TakesAndGivesWithoutTheHeapAndCountsAnEmptyTake)
{
    BlockPool pool(40, 8, 4);
    EXPECT_EQ(pool.freeCount(), 8);
    std::vector<void*> taken;
    taken.reserve(8);
    testhost::AllocationScope scope;
    for (int i = 0; i < 8; ++i)
        taken.push_back(pool.take());
    void* none = pool.take();
    for (void* object : taken)
        pool.give(object);
    pool.beginEvents();
    const auto counts = scope.stop();
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(pool.dropped(), 1u);
    EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).size(), 8u);
    for (void* object : taken)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % alignof(std::max_align_t), 0u);
    if (testhost::AllocationCounter::available()) {
        EXPECT_EQ(counts.allocations, 0);
    }
}

TEST(BlockPool, RunningLowAsksTheGuiThreadWhichPostsABlockForTheNextEvents)
{
    BlockPool pool(32, 10, 6);
    std::vector<void*> taken;
    for (int i = 0; i < 7; ++i)
        taken.push_back(pool.take());
    EXPECT_FALSE(pool.refill());   // nothing asked yet
    pool.beginEvents();            // 3 free, below 6: asks for 2 x 6 - 3
    EXPECT_EQ(pool.freeCount(), 3);
    EXPECT_TRUE(pool.refill());
    EXPECT_FALSE(pool.refill());   // one block at a time
    EXPECT_EQ(pool.freeCount(), 3);
    pool.beginEvents();
    EXPECT_EQ(pool.freeCount(), 12);
    EXPECT_EQ(pool.blockCount(), 2);
    for (void* object : taken)
        pool.give(object);
}
