// The voice pools: the audio thread takes and gives without the heap, asks
// for more when it runs low, and adopts what the GUI thread allocated.
#include "sampler/BlockPool.h"

#include "tools/testhost/AllocationCounter.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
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

// The pools are made for the most voices a kit may play; most are never
// used. Objects are handed out in address order as they are first needed,
// so the pages of those never taken are never touched (the kernel's page
// residency tells), and each starts on a cache line.
TEST(BlockPool, ObjectsNeverTakenLeaveTheirPagesUntouched)
{
    constexpr size_t kObject = 320;
    // 38 MB: beyond what the C library ever serves from its heap, so the
    // block is fresh memory from the kernel.
    constexpr int32_t kCount = 120000;
    BlockPool pool(kObject, kCount, 100);
    EXPECT_EQ(pool.freeCount(), kCount);
    std::vector<void*> taken;
    for (int i = 0; i < 10; ++i) {
        taken.push_back(pool.take());
        ASSERT_NE(taken.back(), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(taken.back()) % 64, 0u);
        std::memset(taken.back(), 0xab, kObject);
    }
    EXPECT_EQ(pool.freeCount(), kCount - 10);
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // From a page well past the objects taken to the end of the block.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(taken.back()) + 16 * page) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(taken.front()) + kObject * size_t(kCount - 1);
    ASSERT_LT(first, end);
    std::vector<unsigned char> resident((end - first + page - 1) / page);
    ASSERT_EQ(::mincore(reinterpret_cast<void*>(first), end - first, resident.data()), 0);
    size_t touched = 0;
    for (unsigned char r : resident)
        touched += r & 1u;
    EXPECT_EQ(touched, 0u) << "of " << resident.size() << " pages";

    // Given back and taken again: the free list first, then fresh objects.
    pool.give(taken[3]);
    EXPECT_EQ(pool.take(), taken[3]);
    void* fresh = pool.take();
    EXPECT_EQ(fresh, static_cast<char*>(taken.back()) + kObject);
    pool.give(fresh);
    for (void* object : taken)
        pool.give(object);
    EXPECT_EQ(pool.freeCount(), kCount);
}
