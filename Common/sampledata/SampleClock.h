// The rates a microphone set plays at and its sample clock: the engine's
// rate, the rate the library was recorded at, and the frames the engine has
// rendered so far (the audio thread advances it once a block; other threads
// read it to date what they ask of the voices).
#pragma once

#include <atomic>
#include <cstdint>

class SampleClock
{
public:
    float sampleRate() const { return float(sampleRate_); }
    void setSampleRate(int rate) { sampleRate_ = rate; }
    float libraryRate() const { return libraryRate_; }
    void setLibraryRate(float rate) { libraryRate_ = rate; }

    uint32_t now() const { return frames_.load(std::memory_order_acquire); }
    void advance(uint32_t frames) { frames_.fetch_add(frames, std::memory_order_acq_rel); }

private:
    int sampleRate_ = 44100;
    float libraryRate_ = 44100.0f;
    std::atomic<uint32_t> frames_{0};
};
