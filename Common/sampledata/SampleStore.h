// The memory that holds one channel of a sample's float frames: a heap block
// of one sample, or a stretch of a mapped sample cache file that the samples
// of every instance in the process share (and, through the page cache, every
// process). Reference counted; a store adds its bytes to the process sample
// memory once, however many samples hold it.
#pragma once

#include <atomic>
#include <cstdint>

class SampleEnvelope;

// The envelope analysis kept with frames nobody writes (a shared store's, a
// mapped view's): frames are analysed once, the first analysis is kept (a
// reference), later ones are not.
class EnvelopeKeeper
{
public:
    EnvelopeKeeper() = default;
    EnvelopeKeeper(const EnvelopeKeeper&) = delete;
    EnvelopeKeeper& operator=(const EnvelopeKeeper&) = delete;

    // The analysis kept for a window (a new reference), or null.
    SampleEnvelope* envelope(int window) const;
    void keepEnvelope(SampleEnvelope* envelope) const;
    // The kept analysis, whatever its window (not a new reference; null none).
    const SampleEnvelope* keptEnvelope() const { return envelope_.load(std::memory_order_acquire); }

protected:
    ~EnvelopeKeeper();
    void dropEnvelope();

private:
    mutable std::atomic<SampleEnvelope*> envelope_{nullptr};
};

class SampleStore : public EnvelopeKeeper
{
public:
    // A heap block of `frames` floats (at least one), not zeroed, with a
    // count of 1 and its bytes counted; null when out of memory.
    static SampleStore* allocate(uint32_t frames);

    SampleStore(const SampleStore&) = delete;
    SampleStore& operator=(const SampleStore&) = delete;

    const float* frames() const { return frames_; }
    uint32_t frameCount() const { return count_; }
    // Bytes it adds to the process sample memory: frames × 4.
    uint64_t bytes() const { return uint64_t(count_) * sizeof(float); }

    void addRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
    // A reference unless the last one is gone already (for a registry that
    // keeps stores it does not hold); false then.
    bool addRefIfAlive();
    // The last release frees the store and subtracts its bytes. Never on the
    // audio thread: samples are retired elsewhere first.
    void release();
    int refCount() const { return refs_.load(std::memory_order_acquire); }

    // Only a heap block that one holder has may be written; a shared or
    // mapped store is copied first (see Farray). Writing drops the kept
    // envelope analysis.
    bool writable() const { return writable_ && refCount() == 1; }
    float* writableFrames();


protected:
    SampleStore(const float* frames, uint32_t count, bool writable);
    virtual ~SampleStore();
    // Runs once, when the count has reached 0 and before the store is freed,
    // under no lock of the store's: a registry forgets the store here.
    virtual void lastReleased() {}

private:
    std::atomic<int> refs_{1};
    const float* frames_;
    uint32_t count_;
    bool writable_;
};
