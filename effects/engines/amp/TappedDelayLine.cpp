/*
 * Keeps recent input in a ring and mixes delayed copies of it. process stores the block before
 * reading the taps, so a delay of 0 returns the current input, and advances the write position
 * last; readTap then counts from that new position. Wrapping is done by masking, so the ring
 * length must stay a power of two.
 */
#include "effects/engines/amp/TappedDelayLine.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "effects/dsp/AlignedAlloc.h"
#include "effects/dsp/SignalBuffer.h"

namespace amp {

TappedDelayLine::TappedDelayLine(int32_t length)
{
    // Doubles from one block: a length of 100 becomes 128 and the ring 256 samples. Growth stops
    // at 2^24.
    int32_t n = dsp::kBlockSize;
    while (n < length && n < (1 << 24))
        n *= 2;
    buffer_ = static_cast<float*>(dsp::alignedAlloc(sizeof(float) * size_t(2 * n), 16));
    if (buffer_ == nullptr)
        throw std::bad_alloc();
    length_ = n;
    ringLength_ = 2 * n;
    // Must follow the lengths, because clear fills ringLength_ samples.
    clear();
}

TappedDelayLine::~TappedDelayLine()
{
    destroy();
}

void TappedDelayLine::destroy()
{
    dsp::alignedFree(buffer_);
    buffer_ = nullptr;
    length_ = 0;
    ringLength_ = 0;
    tapCount_ = 0;
    writePosition_ = 0;
}

void TappedDelayLine::clear()
{
    writePosition_ = 0;
    if (buffer_ != nullptr)
        std::fill(buffer_, buffer_ + ringLength_, 0.0f);
}

void TappedDelayLine::setTaps(int32_t count, const int32_t* delays, const float* gains)
{
    assert(count >= 0 && count <= kMaxTaps);
    tapCount_ = std::clamp(count, 0, kMaxTaps);
    for (int32_t i = 0; i < tapCount_; ++i) {
        assert(delays[i] >= 0 && delays[i] < std::max(length_, 1));
        delays_[i] = std::clamp(delays[i], 0, std::max(length_ - 1, 0));
        gains_[i] = gains[i];
    }
}

void TappedDelayLine::process(dsp::SignalBuffer& out, const dsp::SignalBuffer& in)
{
    // out is cleared before in is read, so they must be different buffers.
    out.clear();
    if (buffer_ == nullptr)
        return;
    float* write = buffer_ + writePosition_;
    for (int n = 0; n < dsp::kBlockSize; ++n)
        write[n] = in[n];
    const int32_t mask = ringLength_ - 1;
    for (int32_t i = 0; i < tapCount_; ++i) {
        // Adding the ring length keeps the sum non-negative. In a ring of 64 at write position 0,
        // a delay of 5 starts at 59: 5 samples come from the end, 11 from the start.
        const int32_t start = (writePosition_ + ringLength_ - delays_[i]) & mask;
        const float g = gains_[i];
        // At most two contiguous runs: up to the end of the ring, then from its start.
        const int32_t first = std::min(dsp::kBlockSize, ringLength_ - start);
        for (int n = 0; n < first; ++n)
            out[n] += g * buffer_[start + n];
        for (int n = first; n < dsp::kBlockSize; ++n)
            out[n] += g * buffer_[n - first];
    }
    writePosition_ = (writePosition_ + dsp::kBlockSize) & mask;
}

void TappedDelayLine::readTap(dsp::SignalBuffer& destination, int32_t delay) const
{
    if (buffer_ == nullptr) {
        destination.clear();
        return;
    }
    // Unsigned arithmetic wraps modulo 2^32, a multiple of the ring length, so even a negative
    // delay lands inside.
    const int32_t start = int32_t((uint32_t(writePosition_) + uint32_t(ringLength_) - uint32_t(delay))
                                  & uint32_t(ringLength_ - 1));
    const int32_t first = std::min(dsp::kBlockSize, ringLength_ - start);
    for (int n = 0; n < first; ++n)
        destination[n] = buffer_[start + n];
    for (int n = first; n < dsp::kBlockSize; ++n)
        destination[n] = buffer_[n - first];
}

}  // namespace amp
