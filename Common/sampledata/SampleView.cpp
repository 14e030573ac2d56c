/*
 * Reads a sample's frames through one interface, whether they are packed or lie in a float store.
 * A non-empty packed_ takes precedence in decode and memorySize. Peak and energy are worked out
 * together on the first request for either, by decoding the whole sample block by block, so that
 * first call costs far more than later ones.
 */
#include "sampledata/SampleView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sampledata/SampleStore.h"

const EnvelopeKeeper* SampleView::sharedAnalysis() const
{
    // A writable store has a single holder who may still change the frames, so no shared analysis
    // is offered for it.
    if (store_ != nullptr)
        return store_->writable() ? nullptr : store_;
    // Re-encoded (reversed), the array holds integers of its own.
    return packed_.isView() ? viewKeeper_ : nullptr;
}

size_t SampleView::memorySize() const
{
    if (!packed_.empty())
        return packed_.packedSize();
    return store_ != nullptr ? size_t(frames_) * sizeof(float) : 0;
}

bool SampleView::hasTrimmedRange() const
{
    // With 1000 frames, 0 to 999 counts as trimmed and 0 to 1000 does not; an end of -1 fails the
    // second test.
    return loopStart >= 0 && loopEnd > loopStart && (loopStart > 0 || uint32_t(loopEnd) < frames_);
}

void SampleView::decode(float* out, uint32_t first, uint32_t count, DecodePos* pos) const
{
    if (!packed_.empty()) {
        PackedArray::decode(packed_, out, first, count, pos);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // The 64-bit sum cannot wrap round to the sample's start, and frames past the end come out
        // as 0.
        const uint64_t at = uint64_t(first) + i;
        out[i] = data_ && at < frames_ ? data_[at] : 0.0f;
    }
    if (pos != nullptr) {
        pos->nextFrame = first + count;
        pos->lastValue = 0;
    }
}

void SampleView::computeFigures() const
{
    std::vector<float> buffer(PackedArray::kBlockFrames);
    float peak = 0.0f;
    double energy = 0.0;
    DecodePos pos;
    for (uint32_t at = 0; at < frames_; at += PackedArray::kBlockFrames) {
        const uint32_t n = std::min<uint32_t>(PackedArray::kBlockFrames, frames_ - at);
        // pos carries the decoder's place from one block to the next, so the blocks must be read
        // in order.
        decode(buffer.data(), at, n, &pos);
        for (uint32_t i = 0; i < n; ++i) {
            peak = std::max(peak, std::abs(buffer[i]));
            energy += double(buffer[i]) * buffer[i];
        }
    }
    peak_ = peak;
    energy_ = float(energy);
    figuresKnown_ = true;
}

float SampleView::peakLevel() const
{
    if (!figuresKnown_)
        computeFigures();
    return peak_;
}

float SampleView::energy() const
{
    if (!figuresKnown_)
        computeFigures();
    return energy_;
}
