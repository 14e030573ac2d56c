/*
 * Holds interleaved frames in one zeroed array and keeps the process's sample memory count in step
 * as the buffer is made, shortened and freed.
 */
#include "sampledata/SampleBuffer.h"

#include <algorithm>

#include "sampledata/SampleMemory.h"

// The array has one float more than is accounted: 100 stereo frames allocate 201 floats and count
// 800 bytes.
SampleBuffer::SampleBuffer(uint32_t frames, float nominalRate, int channels)
    : frames_(frames), channels_(std::max(1, channels)), rate_(nominalRate),
      data_(new float[size_t(frames) * size_t(std::max(1, channels)) + 1]()),
      accounted_(int64_t(frames) * std::max(1, channels) * int64_t(sizeof(float)))
{
    trackSampleMemory(accounted_);
}

SampleBuffer::~SampleBuffer() { trackSampleMemory(-accounted_); }

void SampleBuffer::release()
{
    // fetch_sub returns the count before the drop, so 1 marks the last holder.
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void SampleBuffer::keepFrames(uint32_t n)
{
    if (n >= frames_)
        return;
    std::unique_ptr<float[]> kept(new float[size_t(n) * channels_ + 1]());
    std::copy(data_.get(), data_.get() + size_t(n) * channels_, kept.get());
    // The old array is freed here, so pointers taken earlier from data() no longer hold.
    data_ = std::move(kept);
    frames_ = n;
    const int64_t now = int64_t(n) * channels_ * int64_t(sizeof(float));
    trackSampleMemory(now - accounted_);
    accounted_ = now;
}

void SampleBuffer::fadeOut(double seconds)
{
    const int64_t n = int64_t(double(rate_) * seconds);
    if (n <= 0)
        return;
    const uint32_t count = uint32_t(std::min<int64_t>(n, frames_));
    // The step comes from n, not count: with n = 4 the gains are 1, 0.75, 0.5, 0.25, and a
    // two-frame buffer gets only the first two.
    const float step = 1.0f / float(n);
    float gain = 1.0f;
    float* frame = data_.get() + size_t(frames_ - count) * channels_;
    for (uint32_t i = 0; i < count; ++i, gain -= step, frame += channels_)
        for (int c = 0; c < channels_; ++c)
            frame[c] *= std::max(0.0f, gain);
}
