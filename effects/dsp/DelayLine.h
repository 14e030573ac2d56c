// Circular sample memory under every delay, echo, chorus, reverb and
// look-ahead path: integer and interpolated block reads, combs, allpasses and
// a reverse mode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/dsp/Biquad.h"

namespace dsp {

class OnePoleFilter;
class SimdBiquadCascade;
class SimdFilter4;
class SoftClipper;

// Smallest power of two ≥ n (1 for n ≤ 1; 2^30 at most).
int32_t nextPowerOfTwo(int32_t n);

// The size is a power of two, so positions wrap with a mask. Everything runs
// in 16-sample blocks on the audio thread; the memory is allocated once, in
// the constructor (16-byte aligned), and never cleared there: `clear` must run
// before the first block.
//
// A line whose memory the heap refused logs the failure once and then stays
// silent: reads give zeros, writes and set-ups change nothing.
//
// Fixed-point positions: ramped reads in 19.13 (units of 1/8192 sample), the
// modulated comb in 20.12 (1/4096 sample).
class DelayLine
{
public:
    // size = nextPowerOfTwo(length); delay = size/2 (0 for size 1). The second
    // buffer is for the reverse mode.
    explicit DelayLine(int32_t length, bool withSecondBuffer = false);
    virtual ~DelayLine();
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    // Zeroes both buffers and restarts: read index 0, write index = delay.
    void clear();
    // d is clamped to 0 … size − 1. Once cleared, a longer delay zeroes the
    // samples that become audible, so stale audio never replays. In reverse
    // mode the delay waits for the next segment end.
    void setDelay(int32_t d);
    // On: records segments of the current delay (lowest bit cleared) from
    // position 0 and plays each one backwards in the next.
    void setReverse(bool on);

    bool allocated() const { return buffer_ != nullptr; }
    int32_t size() const { return size_; }
    int32_t mask() const { return mask_; }
    int32_t delay() const { return delay_; }
    int32_t writeIndex() const { return writeIndex_; }
    int32_t readIndex() const { return readIndex_; }
    bool reverse() const { return reverse_ != 0; }
    int32_t pendingDelay() const { return pendingDelay_; }
    int32_t segmentLength(int bufferIndex) const { return segmentLength_[bufferIndex & 1]; }

    // Block reads d samples behind a block that has just been written (the
    // write index is 16 past its first sample).
    void readInt(float* out, int32_t d) const;
    void readIntScaled(float* out, int32_t d, float gain) const;
    void readIntAdd(float* out, int32_t d, float gain) const;
    // Fractional delay ramped across the block from `current` (19.13) to
    // `target` samples; each answers the position reached, which can fall
    // short of the target by the remainder of the step's division.
    int32_t readLinear(float* out, int32_t current, float target, float gain) const;
    int32_t readLinearAdd(float* out, int32_t current, float target, float gain) const;
    // Catmull-Rom through four points, read three samples further back than
    // the linear read so that no point lies ahead of the written block.
    int32_t readCubic(float* out, int32_t current, float target, float gain) const;
    int32_t readCubicAdd(float* out, int32_t current, float target, float gain) const;

    // 16 samples from the read index into out, then `in` at the write index.
    void readWrite16(float* out, const float* in);
    // `in` at the write index; both indices advance.
    void write16(const float* in);
    // Feedback comb: out = line; line ← out·g + in.
    void processComb(float* out, const float* in);
    // Schroeder allpass: out = line − g·in; line ← out·g + in.
    void processAllpass(float* out, const float* in);
    // Feedback comb whose delay ramps to `target` samples in 20.12 fixed
    // point (the `combDelay` field), read with linear interpolation.
    void processModulatedComb(float* out, const float* in, float target);
    // The same with the read value passed through `combFilter` before it is
    // output and fed back.
    void processFilteredModulatedComb(float* out, const float* in, float target);
    // Reverse delay: plays the previous segment backwards with crossfades at
    // both ends; h·feedback + in, through the feedback biquad, is recorded.
    void processReverse(float* out, const float* in, Biquad& feedbackFilter, float feedback);
    // The same, with the recorded values passed through a first-order section,
    // a clipper and a four-lane cascade on their way in.
    void processReverseShaped(float* out, const float* in, OnePoleFilter& preFilter,
                              const SoftClipper& clipper, SimdBiquadCascade& laneFilter,
                              float feedback);
    // The same with four first-order sections as the lane filter.
    void processReverseShaped(float* out, const float* in, OnePoleFilter& preFilter,
                              const SoftClipper& clipper, SimdFilter4& laneFilter, float feedback);

    float coefficient = 0.5f;  // feedback / allpass coefficient g
    int32_t combDelay = 0;     // current delay of the modulated combs, 20.12
    Biquad combFilter;         // the filtered modulated comb's section

protected:
    // Where the memory comes from: alignedAlloc, or a stand-in that refuses
    // (tests of the silent line). Blocks are released with alignedFree.
    using BufferAllocator = void* (*)(size_t bytes, size_t alignment);
    DelayLine(int32_t length, bool withSecondBuffer, BufferAllocator allocate);

    template <bool kAdd>
    int32_t readRampedLinear(float* out, int32_t current, float target, float gain) const;
    template <bool kAdd>
    int32_t readRampedCubic(float* out, int32_t current, float target, float gain) const;
    template <class LaneFilter>
    void processReverseShapedWith(float* out, const float* in, OnePoleFilter& preFilter,
                                  const SoftClipper& clipper, LaneFilter& laneFilter, float feedback);
    template <class Filter>
    void processModulatedCombWith(float* out, const float* in, float target, Filter filter);
    // Catmull-Rom between buffer[i] (t = 0) and buffer[i − 1] (t = 1).
    float cubicAt(int32_t i, float t) const;
    void silence(float* out) const;

    int32_t prepared_ = 0;
    float* buffer_ = nullptr;
    float* secondBuffer_ = nullptr;
    int32_t segmentLength_[2] = {0, 0};  // reverse mode: the length recorded in each buffer
    int32_t activeBuffer_ = 0;          // reverse mode: the buffer being played
    int32_t pendingDelay_ = -1;         // reverse mode: delay taken at the next segment end
    uint8_t reverse_ = 0;
    int32_t size_ = 1;
    int32_t mask_ = 0;
    int32_t delay_ = 0;
    int32_t writeIndex_ = 0;
    int32_t readIndex_ = 0;  // ModulatedDelayLine: a running sample counter
};

}  // namespace dsp
