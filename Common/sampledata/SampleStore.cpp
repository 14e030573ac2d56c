/*
 * Implements the counted life of a block of float frames and of the envelope analysis kept beside
 * it. The base constructor adds the block's bytes to the process count and the base destructor
 * takes the same number off, so count_ must not change in between. The envelope sits in one atomic
 * slot that holds a reference of its own.
 */
#include "sampledata/SampleStore.h"

#include <new>

#include "sampledata/SampleEnvelope.h"
#include "sampledata/SampleMemory.h"

namespace {

// A block of its own on the heap.
class HeapStore final : public SampleStore
{
public:
    HeapStore(float* frames, uint32_t count) : SampleStore(frames, count, true), block_(frames) {}
    ~HeapStore() override { delete[] block_; }

private:
    float* block_;
};

}  // namespace

SampleStore* SampleStore::allocate(uint32_t frames)
{
    // A request for 0 frames still gets one float, set to 0 below, while the store reports 0
    // frames and 0 bytes.
    float* block = new (std::nothrow) float[frames == 0 ? 1 : frames];
    if (block == nullptr)
        return nullptr;
    if (frames == 0)
        block[0] = 0.0f;
    auto* store = new (std::nothrow) HeapStore(block, frames);
    if (store == nullptr)
        delete[] block;
    return store;
}

SampleStore::SampleStore(const float* frames, uint32_t count, bool writable)
    : frames_(frames), count_(count), writable_(writable)
{
    trackSampleMemory(int64_t(bytes()));
}

SampleStore::~SampleStore()
{
    trackSampleMemory(-int64_t(bytes()));
}

float* SampleStore::writableFrames()
{
    if (!writable())
        return nullptr;
    // The analysis describes the old frames, so it goes before the caller can change them.
    dropEnvelope();
    return const_cast<float*>(frames_);
}

SampleEnvelope* EnvelopeKeeper::envelope(int window) const
{
    SampleEnvelope* kept = envelope_.load(std::memory_order_acquire);
    if (kept == nullptr || kept->window() != window)
        return nullptr;
    kept->addRef();
    return kept;
}

void EnvelopeKeeper::keepEnvelope(SampleEnvelope* envelope) const
{
    if (envelope == nullptr)
        return;
    // The slot's reference is taken before the pointer is published; when another analysis is
    // already there, the exchange fails and the reference is given back.
    envelope->addRef();
    SampleEnvelope* none = nullptr;
    if (!envelope_.compare_exchange_strong(none, envelope, std::memory_order_acq_rel))
        envelope->release();
}

EnvelopeKeeper::~EnvelopeKeeper()
{
    dropEnvelope();
}

void EnvelopeKeeper::dropEnvelope()
{
    if (SampleEnvelope* kept = envelope_.exchange(nullptr, std::memory_order_acq_rel))
        kept->release();
}

bool SampleStore::addRefIfAlive()
{
    // A count of 0 is never raised again, because the release that reached it goes on to delete
    // the store; a failed exchange reloads count for the next test.
    int count = refs_.load(std::memory_order_acquire);
    while (count > 0) {
        if (refs_.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

void SampleStore::release()
{
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    lastReleased();
    delete this;
}
