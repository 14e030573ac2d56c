// A reference-counted block of interleaved float frames (rendered or bounced
// audio), counted in the process sample memory like loaded samples.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class SampleBuffer
{
public:
    // Zeroed frames × channels samples, reference count 1.
    SampleBuffer(uint32_t frames, float nominalRate, int channels);
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;

    void addRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
    // The last release frees the buffer (the object deletes itself).
    void release();

    uint32_t frames() const { return frames_; }
    int channels() const { return channels_; }
    float nominalRate() const { return rate_; }
    float* data() { return data_.get(); }
    const float* data() const { return data_.get(); }

    // Keeps the first n frames (n above the length changes nothing).
    void keepFrames(uint32_t n);
    // Fades out the last (int)(rate × seconds) frames: the gain starts at 1 and
    // falls by 1/n per frame.
    void fadeOut(double seconds);

private:
    ~SampleBuffer();

    std::atomic<int> refs_{1};
    uint32_t frames_;
    int channels_;
    float rate_;
    std::unique_ptr<float[]> data_;
    int64_t accounted_;
};
