#include "sampledata/Farray.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "sampledata/BlockResampler.h"
#include "sampledata/FarrayRef.h"
#include "foundation/Log.h"
#include "sampledata/SampleMemory.h"
#include "sampledata/SampleStore.h"

Farray* Farray::create(uint32_t frames)
{
    Farray* f = createUnfilled(frames);
    if (f != nullptr)
        std::fill_n(f->store_->writableFrames(), frames == 0 ? 1 : frames, 0.0f);
    return f;
}

Farray* Farray::createUnfilled(uint32_t frames)
{
    auto* f = new (std::nothrow) Farray();
    if (f == nullptr)
        return nullptr;
    SampleStore* store = SampleStore::allocate(frames);
    if (store == nullptr) {
        logError("Out of memory for a sample of %u frames\n", frames);
        delete f;
        return nullptr;
    }
    f->frames_ = frames;
    f->setStore(store);
    return f;
}

Farray* Farray::createPacked(PackedArray&& packed, const EnvelopeKeeper* keeper)
{
    auto* f = new Farray();
    f->frames_ = packed.frames();
    f->packed_ = std::move(packed);
    f->viewKeeper_ = f->packed_.isView() ? keeper : nullptr;
    f->account();
    return f;
}

Farray* Farray::createShared(SampleStore* store)
{
    auto* f = new (std::nothrow) Farray();
    if (f == nullptr) {
        store->release();
        return nullptr;
    }
    f->frames_ = store->frameCount();
    f->setStore(store);
    return f;
}

Farray::~Farray()
{
    if (store_ != nullptr)
        store_->release();
}

void Farray::setStore(SampleStore* store)
{
    if (store_ != nullptr)
        store_->release();
    store_ = store;
    data_ = store != nullptr ? store->frames() : nullptr;
}

bool Farray::makePrivate()
{
    if (store_ == nullptr || store_->writable())
        return store_ != nullptr;
    SampleStore* own = SampleStore::allocate(frames_);
    if (own == nullptr) {
        logError("Out of memory for a copy of a sample of %u frames\n", frames_);
        return false;
    }
    std::copy_n(data_, frames_ == 0 ? 1 : frames_, own->writableFrames());
    setStore(own);
    return true;
}

float* Farray::data()
{
    return makePrivate() ? store_->writableFrames() : nullptr;
}

void Farray::account()
{
    // A view's frames are counted once, by whoever keeps them (the mapped
    // sample cache), however many samples read them.
    const int64_t now = int64_t(packed_.empty() || packed_.isView() ? 0 : packed_.packedSize());
    trackSampleMemory(now - accounted_);
    accounted_ = now;
}

void Farray::release()
{
    const int before = refs_.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1) {
        trackSampleMemory(-accounted_);
        delete this;
    } else if (before <= 0) {
        logError("Sample released more often than it was referenced\n");
    }
}

void FarrayReleaser::operator()(Farray* f) const
{
    if (f != nullptr)
        f->release();
}

void Farray::scale(float volume)
{
    if (!packed_.empty()) {
        packed_.setGain(packed_.gain() * volume);
    } else if (store_ != nullptr && store_->writable()) {
        float* frames = store_->writableFrames();
        for (uint32_t i = 0; i < frames_; ++i)
            frames[i] *= volume;
    } else if (store_ != nullptr) {
        // Shared frames: the scaled copy is made in one pass.
        SampleStore* own = SampleStore::allocate(frames_);
        if (own == nullptr) {
            logError("Out of memory for a copy of a sample of %u frames\n", frames_);
            return;
        }
        float* frames = own->writableFrames();
        for (uint32_t i = 0; i < frames_; ++i)
            frames[i] = data_[i] * volume;
        setStore(own);
    }
    if (figuresKnown_) {
        peak_ *= std::abs(volume);
        energy_ *= volume * volume;
    }
}

void Farray::reverse()
{
    if (!packed_.empty()) {
        std::vector<int32_t> values(frames_);
        packed_.decodeInts(values.data(), 0, frames_);
        std::reverse(values.begin(), values.end());
        const float gain = packed_.gain();
        const int mode = packed_.mode();
        const int bits = packed_.bits();
        packed_.encode(values.data(), frames_, mode, bits);
        packed_.setGain(gain);
        account();
    } else if (makePrivate()) {
        float* frames = store_->writableFrames();
        std::reverse(frames, frames + frames_);
    }
    if (hasTrimmedRange()) {
        const int32_t start = int32_t(frames_) - loopEnd;
        loopEnd = int32_t(frames_) - loopStart;
        loopStart = start;
    }
}

Farray* Farray::resample(double ratio) const
{
    if (!(ratio > 0.0) || frames_ == 0)
        return nullptr;
    BlockResampler resampler(BlockResampler::kSinc);
    resampler.setRatio(1.0 / ratio);
    const double step = 1.0 / resampler.ratio();
    const uint32_t outFrames = uint32_t(std::floor(double(frames_ - 1) / step)) + 1;
    const uint32_t inFrames = resampler.inputFramesFor(outFrames);
    std::vector<float> input(std::max(inFrames, frames_), 0.0f);
    decode(input.data(), 0, frames_);
    Farray* result = create(outFrames);
    if (result == nullptr)
        return nullptr;
    resampler.process(input.data(), inFrames, result->store_->writableFrames(), outFrames);
    result->sampleRate = sampleRate;
    result->rootNote = rootNote;
    result->userValue = userValue;
    if (hasTrimmedRange()) {
        result->loopStart = int32_t(std::lround(loopStart / step));
        result->loopEnd = std::min<int32_t>(int32_t(std::lround(loopEnd / step)), int32_t(outFrames));
    }
    // A view holds frames that were floats once (a float sample's cache):
    // its copy stays floats, as the float sample's would.
    if (!packed_.empty() && !packed_.isView()) {
        result->pack(packed_.mode(), packed_.bits());
        // The packed gain was applied while decoding: the copy starts at 1.
    }
    return result;
}

bool Farray::pack(int mode, int bits)
{
    if (!packed_.empty() || store_ == nullptr)
        return false;
    packed_.encodeFloats(data_, frames_, mode, bits);
    setStore(nullptr);
    account();
    return true;
}
