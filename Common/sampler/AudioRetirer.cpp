/*
 * Holds retired objects in a list until no voice can read them, then calls the free function
 * stored with each. Every retire overload ends in add, which stamps the item with the current
 * block count; collect later applies safeNow to each item. The mutex guards the list alone.
 */
#include "sampler/AudioRetirer.h"

#include "sampledata/Farray.h"
#include "sampledata/SampleEnvelope.h"

namespace {

void releaseSample(void* p)
{
    static_cast<Farray*>(p)->release();
}

void releaseEnvelope(void* p)
{
    static_cast<SampleEnvelope*>(p)->release();
}

bool sampleHeld(const void* p)
{
    return static_cast<const Farray*>(p)->heldByVoices();
}

bool envelopeHeld(const void* p)
{
    return static_cast<const SampleEnvelope*>(p)->heldByVoices();
}

}  // namespace

AudioRetirer::~AudioRetirer()
{
    // The owner outlives the audio thread's use of the pads.
    for (const Item& item : items_)
        item.free(item.object);
}

void AudioRetirer::retire(Farray* sample)
{
    if (sample != nullptr)
        add(sample, releaseSample, sampleHeld);
}

void AudioRetirer::retire(SampleEnvelope* envelope)
{
    if (envelope != nullptr)
        add(envelope, releaseEnvelope, envelopeHeld);
}

void AudioRetirer::retire(void* array, void (*free)(void*), bool (*heldByVoices)(const void*))
{
    if (array != nullptr)
        add(array, free, heldByVoices);
}

// The unsigned difference survives a wrap of the counter: retired at 0xFFFFFFFF and checked at 1
// gives 2. Without a clock, or with audio stopped, only the held test counts.
bool AudioRetirer::safeNow(const Item& item) const
{
    // The block in progress at retirement may still start a voice on it:
    // two blocks begun since, and every voice that took it is counted.
    if (clock_ != nullptr && clock_->audioRunning() && uint32_t(clock_->audioBlocks() - item.block) < 2)
        return false;
    return item.held == nullptr || !item.held(item.object);
}

void AudioRetirer::add(void* object, void (*free)(void*), bool (*held)(const void*))
{
    const uint32_t block = clock_ != nullptr ? clock_->audioBlocks() : 0;
    std::lock_guard<std::mutex> guard(mutex_);
    items_.push_back({object, free, held, block});
}

int AudioRetirer::collect()
{
    std::vector<Item> ready;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        size_t kept = 0;
        for (const Item& item : items_) {
            if (safeNow(item))
                ready.push_back(item);
            else
                items_[kept++] = item;
        }
        items_.resize(kept);
    }
    // Freed after the lock is released, so slow destructors do not block other threads and a free
    // function may itself call retire.
    for (const Item& item : ready)
        item.free(item.object);
    return int(ready.size());
}

size_t AudioRetirer::pending() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return items_.size();
}
