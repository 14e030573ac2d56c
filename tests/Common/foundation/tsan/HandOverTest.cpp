// The hand-overs audio code uses, with a real audio-like thread racing a
// control thread: every record arrives once, whole and in order; a replaced
// object is deleted only after the audio thread has left it; the newest
// value arrives whole and the last one is never lost; a try-lock either
// owns the lock or counts the block, and each skip is reported once.
#include "foundation/HandOverPtr.h"
#include "foundation/LatestValue.h"
#include "foundation/SpscRing.h"
#include "foundation/TryLockOrSkip.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Record
{
    uint64_t sequence = 0;
    uint64_t check = 0;   // a function of the sequence: a torn record shows
};

TEST(SpscRing, EveryRecordArrivesOnceWholeAndInOrderWhileBothSidesRun)
{
    SpscRing<Record, 64> ring;
    constexpr uint64_t kRecords = 20000;
    std::atomic<bool> done{false};
    uint32_t refused = 0;
    std::thread producer([&] {
        for (uint64_t i = 0; i < kRecords;) {
            if (ring.push(Record{i, i * 2654435761u})) {
                ++i;
            } else {
                ++refused;
                std::this_thread::yield();   // a real producer drops; here it retries
            }
        }
        done.store(true, std::memory_order_release);
    });
    uint64_t expected = 0;
    Record r;
    while (expected < kRecords) {
        if (ring.pop(r)) {
            ASSERT_EQ(r.sequence, expected);
            ASSERT_EQ(r.check, r.sequence * 2654435761u);
            ++expected;
        } else if (done.load(std::memory_order_acquire) && ring.size() == 0) {
            break;
        }
    }
    producer.join();
    EXPECT_EQ(expected, kRecords);
    EXPECT_EQ(ring.dropped(), refused);
}

TEST(SpscRing, AFullRingDropsAndCountsWithoutWaiting)
{
    SpscRing<int, 4> ring;
    for (int i = 0; i < 6; ++i)
        ring.push(i);
    EXPECT_EQ(ring.dropped(), 2u);
    int v = -1;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(ring.pop(v));
        EXPECT_EQ(v, i);
    }
    EXPECT_FALSE(ring.pop(v));
}

// An object whose destructor marks it dead: reading a dead one is the fault.
struct Effect
{
    explicit Effect(int v) : value(v) { living.fetch_add(1, std::memory_order_relaxed); }
    ~Effect()
    {
        alive.store(0, std::memory_order_relaxed);
        living.fetch_sub(1, std::memory_order_relaxed);
    }
    static inline std::atomic<int> living{0};
    int process() const { return alive.load(std::memory_order_relaxed) ? value : -1; }
    int value;
    std::atomic<int> alive{1};
};

TEST(HandOverPtr, AReplacedObjectIsDeletedOnlyAfterTheAudioThreadLeftIt)
{
    HandOverPtr<Effect> slot;
    slot.publish(std::make_unique<Effect>(0));
    std::atomic<bool> stop{false};
    std::atomic<int> faults{0};
    std::atomic<uint64_t> blocks{0};
    std::thread audio([&] {
        while (!stop.load(std::memory_order_acquire)) {
            // One block: the object is taken once and worked with for a while.
            if (Effect* e = slot.take())
                for (int i = 0; i < 50; ++i)
                    if (e->process() < 0)
                        faults.fetch_add(1, std::memory_order_relaxed);
            blocks.fetch_add(1, std::memory_order_release);
        }
    });
    for (int v = 1; v <= 2000; ++v) {
        slot.publish(v % 7 == 0 ? nullptr : std::make_unique<Effect>(v));
        slot.collect();
    }
    // Once the audio thread has taken the newest, everything else goes.
    const uint64_t seen = blocks.load(std::memory_order_acquire);
    while (blocks.load(std::memory_order_acquire) < seen + 2)
        std::this_thread::yield();
    slot.collect();
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(slot.leaving(), 0u);
    EXPECT_EQ(Effect::living.load(), 1);   // the current one alone
    ASSERT_NE(slot.get(), nullptr);
    EXPECT_EQ(slot.get()->value, 2000);
}

// A value large enough that a torn copy shows: every word is a function of
// the sequence number.
struct Design
{
    uint64_t sequence = 0;
    uint64_t words[64] = {};
};

TEST(LatestValue, TheReaderTakesWholeNewerValuesAndTheLastOneArrives)
{
    LatestValue<Design> latest;
    constexpr uint64_t kValues = 20000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (uint64_t v = 1; v <= kValues; ++v) {
            Design& d = latest.writing();
            d.sequence = v;
            for (uint64_t& w : d.words)
                w = v * 2654435761u;
            latest.publish();
        }
        done.store(true, std::memory_order_release);
    });
    uint64_t last = 0;
    uint64_t takes = 0;
    bool finished = false;
    while (!finished) {
        // Whether the writer had finished before this take: then the take
        // must bring the last value (or it was taken already).
        finished = done.load(std::memory_order_acquire);
        const Design* d = latest.take();
        if (d == nullptr)
            continue;
        ++takes;
        ASSERT_GT(d->sequence, last);
        for (uint64_t w : d->words)
            ASSERT_EQ(w, d->sequence * 2654435761u);
        last = d->sequence;
    }
    writer.join();
    EXPECT_EQ(last, kValues);
    EXPECT_GE(takes, 1u);
    EXPECT_EQ(latest.take(), nullptr);   // nothing new since
}

TEST(TryLockOrSkip, EachBlockEitherOwnsTheLockOrIsCountedOnce)
{
    SkippedBlocks skips("test blocks skipped");
    std::mutex mutex;
    uint64_t guarded = 0;   // changed only under the mutex
    {
        // Held by another thread: the try fails at once and counts.
        std::lock_guard hold(mutex);
        std::thread([&] {
            TryLockOrSkip held(mutex, skips);
            EXPECT_FALSE(held);
        }).join();
        EXPECT_EQ(skips.total(), 1u);
    }

    constexpr uint64_t kBlocks = 20000;
    constexpr uint64_t kChanges = 5000;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> claimed{0};
    std::thread control([&] {
        for (uint64_t i = 0; i < kChanges; ++i) {
            std::lock_guard change(mutex);
            ++guarded;
        }
    });
    // Two reporters (two instances' idle calls) claim at the same time.
    auto report = [&] {
        while (!stop.load(std::memory_order_acquire))
            claimed.fetch_add(skips.claimUnreported(), std::memory_order_relaxed);
    };
    std::thread reporterA(report);
    std::thread reporterB(report);
    uint64_t owned = 0;
    for (uint64_t b = 0; b < kBlocks; ++b) {
        TryLockOrSkip held(mutex, skips);
        if (held) {
            ++guarded;
            ++owned;
        }
    }
    control.join();
    stop.store(true, std::memory_order_release);
    reporterA.join();
    reporterB.join();
    claimed.fetch_add(skips.claimUnreported(), std::memory_order_relaxed);

    EXPECT_EQ(guarded, kChanges + owned);
    EXPECT_EQ(owned + skips.total(), kBlocks + 1);
    EXPECT_EQ(claimed.load(), skips.total());   // every skip claimed, none twice
    EXPECT_EQ(skips.claimUnreported(), 0u);
}

}  // namespace
