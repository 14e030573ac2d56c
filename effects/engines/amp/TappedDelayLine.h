// A ring buffer with up to 32 read taps of their own delay and gain: the
// short reflections of a speaker cabinet, the early echoes of a spring.
#pragma once

#include <cstdint>

namespace dsp {
class SignalBuffer;
}

namespace amp {

// Every 16-sample block stores the input and outputs the sum of the taps. The
// buffer is allocated once, 16-byte aligned, by the constructor; nothing is
// allocated after that.
class TappedDelayLine
{
public:
    static constexpr int32_t kMaxTaps = 32;
    static constexpr int32_t kDefaultLength = 2048;  // samples

    // length: a power of two and a multiple of 16 (others are rounded up to
    // one, at least 16).
    explicit TappedDelayLine(int32_t length = kDefaultLength);
    ~TappedDelayLine();
    TappedDelayLine(const TappedDelayLine&) = delete;
    TappedDelayLine& operator=(const TappedDelayLine&) = delete;

    // Frees the buffer; the line then outputs silence.
    void destroy();
    // Write position 0, the whole buffer silent.
    void clear();
    // Takes the first count delays (samples) and gains. A count above 32 is
    // cut to 32 and delays outside 0 … length − 1 are clamped into it; in
    // debug builds either stops at an assertion.
    void setTaps(int32_t count, const int32_t* delays, const float* gains);
    void process(dsp::SignalBuffer& out, const dsp::SignalBuffer& in);
    // Copies the 16 stored samples that start `delay` samples behind the
    // write position, without gain; the line is unchanged. Right after
    // process, a delay of 16 returns the block just stored. Any delay reads
    // inside the ring (taken modulo its length).
    void readTap(dsp::SignalBuffer& destination, int32_t delay) const;
    int32_t ringLength() const { return ringLength_; }
    int32_t writePosition() const { return writePosition_; }

    // Longest delay + 1, in samples.
    int32_t length() const { return length_; }
    int32_t tapCount() const { return tapCount_; }
    int32_t tapDelay(int32_t i) const { return delays_[i]; }
    float tapGain(int32_t i) const { return gains_[i]; }

private:
    int32_t delays_[kMaxTaps] = {};
    float gains_[kMaxTaps] = {};
    int32_t length_ = 0;
    // The ring holds twice the length: a block is written before the taps
    // read, so a ring of only `length` samples would return the new block to
    // taps longer than length − 16.
    int32_t ringLength_ = 0;
    int32_t tapCount_ = 0;
    int32_t writePosition_ = 0;  // multiple of 16, below the ring length
    float* buffer_ = nullptr;
};

}  // namespace amp
