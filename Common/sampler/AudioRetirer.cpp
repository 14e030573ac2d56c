#include "AudioRetirer.h"

#include "Farray.h"
#include "SampleEnvelope.h"

namespace {

void releaseSample(void* p)
{
    static_cast<Farray*>(p)->release();
}

void releaseEnvelope(void* p)
{
    static_cast<SampleEnvelope*>(p)->release();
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
        add(sample, releaseSample);
}

void AudioRetirer::retire(SampleEnvelope* envelope)
{
    if (envelope != nullptr)
        add(envelope, releaseEnvelope);
}

void AudioRetirer::retire(void* array, void (*free)(void*))
{
    if (array != nullptr)
        add(array, free);
}

bool AudioRetirer::safeNow(uint32_t block) const
{
    if (clock_ == nullptr || !clock_->audioRunning())
        return true;
    // The block in progress at retirement may still read it, and the next one
    // cuts the voices before rendering: two blocks begun since is safe.
    return uint32_t(clock_->audioBlocks() - block) >= 2;
}

void AudioRetirer::add(void* object, void (*free)(void*))
{
    const uint32_t block = clock_ != nullptr ? clock_->audioBlocks() : 0;
    std::lock_guard<std::mutex> guard(mutex_);
    items_.push_back({object, free, block});
}

int AudioRetirer::collect()
{
    std::vector<Item> ready;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        size_t kept = 0;
        for (const Item& item : items_) {
            if (safeNow(item.block))
                ready.push_back(item);
            else
                items_[kept++] = item;
        }
        items_.resize(kept);
    }
    for (const Item& item : ready)
        item.free(item.object);
    return int(ready.size());
}

size_t AudioRetirer::pending() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return items_.size();
}
