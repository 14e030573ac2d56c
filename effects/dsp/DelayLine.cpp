/*
 * Stores samples in a power-of-two ring and reads them back later. Block reads look back from the
 * write index once a block is stored, fixed-delay methods keep a read index `delay_` samples
 * behind it, and the modulated combs work from `combDelay`. Reverse mode instead alternates two
 * buffers as segments, with `writeIndex_` counting from the segment's start. `clear` places the
 * indices for the forward modes. A null `buffer_` marks a line without memory, which the
 * processing methods test before touching samples.
 */
#include "effects/dsp/DelayLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/dsp/AlignedAlloc.h"
#include "foundation/Log.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SimdFilter4.h"
#include "effects/dsp/SoftClipper.h"

namespace dsp {

namespace {

// The largest power of two an int32_t holds; one more doubling in `nextPowerOfTwo` would overflow.
constexpr int32_t kLargestSize = 1 << 30;  // samples
// Bits, mask and float scale must change together: 1.5 samples is 12288, which the shift splits
// into 1 and the mask into 4096/8192 = 0.5.
constexpr int32_t kLinearFractionBits = 13;
constexpr int32_t kLinearFractionMask = (1 << kLinearFractionBits) - 1;
constexpr float kLinearOne = 8192.0f;
constexpr int32_t kCombFractionBits = 12;
constexpr int32_t kCombFractionMask = (1 << kCombFractionBits) - 1;
constexpr float kCombOne = 4096.0f;
// Longest reverse crossfade, samples.
constexpr int32_t kLongestCrossfade = 896;

// Float to int toward zero, saturating (NaN gives 0): a target from a wild
// parameter still gives a defined position.
int32_t truncateToInt(float x)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(x))
        return 0;
    if (x >= 2147483520.0f)
        return INT32_MAX;
    if (x <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(x);
}

}  // namespace

int32_t nextPowerOfTwo(int32_t n)
{
    int32_t size = 1;
    while (size < n && size < kLargestSize)
        size <<= 1;
    return size;
}

DelayLine::DelayLine(int32_t length, bool withSecondBuffer)
    : DelayLine(length, withSecondBuffer, &alignedAlloc)
{
}

DelayLine::DelayLine(int32_t length, bool withSecondBuffer, BufferAllocator allocate)
{
    if (length > kLargestSize) {
        logError("Delay line of %d samples refused; using %d\n", length, kLargestSize);
        length = kLargestSize;
    }
    size_ = nextPowerOfTwo(length);
    mask_ = size_ - 1;
    delay_ = size_ / 2;
    writeIndex_ = delay_;
    const size_t bytes = size_t(size_) * sizeof(float);
    buffer_ = static_cast<float*>(allocate(bytes, 16));
    if (withSecondBuffer && buffer_ != nullptr)
        secondBuffer_ = static_cast<float*>(allocate(bytes, 16));
    // If the second allocation alone fails, the first buffer is released too, so that a null
    // `buffer_` is enough to tell that the line is silent.
    if (buffer_ == nullptr || (withSecondBuffer && secondBuffer_ == nullptr)) {
        logError("Delay line: no memory for %d samples; the line stays silent\n", size_);
        alignedFree(buffer_);
        buffer_ = nullptr;
    }
}

DelayLine::~DelayLine()
{
    alignedFree(secondBuffer_);
    alignedFree(buffer_);
}

void DelayLine::clear()
{
    prepared_ = 1;
    if (buffer_ != nullptr)
        std::memset(buffer_, 0, size_t(size_) * sizeof(float));
    if (secondBuffer_ != nullptr)
        std::memset(secondBuffer_, 0, size_t(size_) * sizeof(float));
    activeBuffer_ = 0;
    readIndex_ = 0;
    writeIndex_ = delay_;
}

void DelayLine::setDelay(int32_t d)
{
    d = std::clamp(d, 0, size_ - 1);
    if (reverse_ != 0) {
        pendingDelay_ = d;
        return;
    }
    if (prepared_ != 0 && buffer_ != nullptr) {
        // With size 16, write index 10 and a delay raised from 4 to 7, the new read index is (10 +
        // 16 − 7) & 15 = 3, and positions 3 to 5 are zeroed, up to the old index 6.
        const int32_t newRead = (writeIndex_ + size_ - d) & mask_;
        if (d >= delay_) {
            // The stretch between the new and the old read position becomes
            // audible now: it holds audio from before the old delay.
            for (int32_t i = newRead; i != readIndex_; i = (i + 1) & mask_)
                buffer_[i] = 0.0f;
        }
        readIndex_ = newRead;
    }
    delay_ = d;
}

void DelayLine::setReverse(bool on)
{
    if (on == (reverse_ != 0))
        return;
    reverse_ = on ? 1 : 0;
    if (on) {
        segmentLength_[0] = segmentLength_[1] = delay_ & ~1;
        writeIndex_ = 0;
    } else if (pendingDelay_ >= 0) {
        // A delay set while reversing takes effect in the forward mode too.
        const int32_t d = pendingDelay_;
        pendingDelay_ = -1;
        // `reverse_` is already 0 here, so this call applies the delay instead of storing it as
        // pending again.
        setDelay(d);
    }
}

void DelayLine::silence(float* out) const
{
    std::memset(out, 0, kBlockSize * sizeof(float));
}

void DelayLine::readInt(float* out, int32_t d) const
{
    readIntScaled(out, d, 1.0f);
}

void DelayLine::readIntScaled(float* out, int32_t d, float gain) const
{
    if (buffer_ == nullptr)
        return silence(out);
    // The base may be negative; the mask wraps it because the size is a power of two. With size 64
    // and write index 16, d = 20 gives −20 & 63 = 44.
    const int32_t base = writeIndex_ - kBlockSize - d;
    for (int k = 0; k < kBlockSize; ++k)
        out[k] = buffer_[(base + k) & mask_] * gain;
}

void DelayLine::readIntAdd(float* out, int32_t d, float gain) const
{
    if (buffer_ == nullptr)
        return;
    const int32_t base = writeIndex_ - kBlockSize - d;
    for (int k = 0; k < kBlockSize; ++k)
        out[k] += buffer_[(base + k) & mask_] * gain;
}

template <bool kAdd>
int32_t DelayLine::readRampedLinear(float* out, int32_t current, float target, float gain) const
{
    // The division drops the remainder: going from 0 to 0.01 samples is 81 units, so the step is 5
    // and the returned position 80. Passing that position back as `current` starts the next ramp
    // without a jump.
    const int32_t step = (truncateToInt(target * kLinearOne) - current) / kBlockSize;
    if (buffer_ == nullptr) {
        if (!kAdd)
            silence(out);
        return current + kBlockSize * step;
    }
    int32_t p = current;
    for (int k = 0; k < kBlockSize; ++k, p += step) {
        const int32_t i = (writeIndex_ - kBlockSize + k - (p >> kLinearFractionBits)) & mask_;
        const float t = float(p & kLinearFractionMask) * (1.0f / kLinearOne);
        const float value = (1.0f - t) * buffer_[i] + t * buffer_[(i - 1) & mask_];
        if (kAdd)
            out[k] += gain * value;
        else
            out[k] = gain * value;
    }
    return current + kBlockSize * step;
}

// Evaluates the cubic by Horner's scheme; indices fall because older samples lie at lower
// positions. On a straight ramp 0, 1, 2, 3 both c2 and c3 vanish and the result is 1 + t.
float DelayLine::cubicAt(int32_t i, float t) const
{
    const float ym1 = buffer_[(i + 1) & mask_];
    const float y0 = buffer_[i & mask_];
    const float y1 = buffer_[(i - 1) & mask_];
    const float y2 = buffer_[(i - 2) & mask_];
    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
    return ((c3 * t + c2) * t + c1) * t + y0;
}

template <bool kAdd>
int32_t DelayLine::readRampedCubic(float* out, int32_t current, float target, float gain) const
{
    const int32_t step = (truncateToInt(target * kLinearOne) - current) / kBlockSize;
    if (buffer_ == nullptr) {
        if (!kAdd)
            silence(out);
        return current + kBlockSize * step;
    }
    int32_t p = current;
    for (int k = 0; k < kBlockSize; ++k, p += step) {
        // At position 0 the block's last output has its newest point at write index − 3. The
        // result comes 3 samples later than `readLinear` gives for the same position.
        const int32_t i = (writeIndex_ - (kBlockSize + 3) + k - (p >> kLinearFractionBits)) & mask_;
        const float t = float(p & kLinearFractionMask) * (1.0f / kLinearOne);
        const float value = cubicAt(i, t);
        if (kAdd)
            out[k] += gain * value;
        else
            out[k] = gain * value;
    }
    return current + kBlockSize * step;
}

int32_t DelayLine::readLinear(float* out, int32_t current, float target, float gain) const
{
    return readRampedLinear<false>(out, current, target, gain);
}

int32_t DelayLine::readLinearAdd(float* out, int32_t current, float target, float gain) const
{
    return readRampedLinear<true>(out, current, target, gain);
}

int32_t DelayLine::readCubic(float* out, int32_t current, float target, float gain) const
{
    return readRampedCubic<false>(out, current, target, gain);
}

int32_t DelayLine::readCubicAdd(float* out, int32_t current, float target, float gain) const
{
    return readRampedCubic<true>(out, current, target, gain);
}

// Reads the whole block before writing, so the delay must be at least 16 for out to be the delayed
// input. out must not overlap in, as it is filled before in is read.
void DelayLine::readWrite16(float* out, const float* in)
{
    if (buffer_ == nullptr)
        return silence(out);
    for (int k = 0; k < kBlockSize; ++k)
        out[k] = buffer_[(readIndex_ + k) & mask_];
    readIndex_ = (readIndex_ + kBlockSize) & mask_;
    for (int k = 0; k < kBlockSize; ++k)
        buffer_[(writeIndex_ + k) & mask_] = in[k];
    writeIndex_ = (writeIndex_ + kBlockSize) & mask_;
}

void DelayLine::write16(const float* in)
{
    if (buffer_ == nullptr)
        return;
    for (int k = 0; k < kBlockSize; ++k)
        buffer_[(writeIndex_ + k) & mask_] = in[k];
    writeIndex_ = (writeIndex_ + kBlockSize) & mask_;
    // Moving the read index along, though nothing is read, keeps its distance for a later call
    // that does read through it.
    readIndex_ = (readIndex_ + kBlockSize) & mask_;
}

void DelayLine::processComb(float* out, const float* in)
{
    if (buffer_ == nullptr)
        return silence(out);
    const float g = coefficient;
    // Working sample by sample lets delays of 1 to 15 feed back within the block. An impulse at g
    // = 0.5 returns as 1, 0.5, 0.25, one delay apart.
    for (int k = 0; k < kBlockSize; ++k) {
        const float y = buffer_[readIndex_];
        buffer_[writeIndex_] = y * g + in[k];
        out[k] = y;
        readIndex_ = (readIndex_ + 1) & mask_;
        writeIndex_ = (writeIndex_ + 1) & mask_;
    }
}

void DelayLine::processAllpass(float* out, const float* in)
{
    if (buffer_ == nullptr)
        return silence(out);
    const float g = coefficient;
    for (int k = 0; k < kBlockSize; ++k) {
        const float x = in[k];
        // At g = 0.5 an impulse gives −0.5 at once and leaves 1 − 0.25 = 0.75 in the line, which
        // then returns as 0.75, 0.375 and so on; the squares sum to 1.
        const float y = buffer_[readIndex_] - g * x;
        buffer_[writeIndex_] = y * g + x;
        out[k] = y;
        readIndex_ = (readIndex_ + 1) & mask_;
        writeIndex_ = (writeIndex_ + 1) & mask_;
    }
}

// The write index here is the sample being made, so a delay below 1 sample (4096 units) would read
// a position not yet written. `readIndex_` stays put: `clear` or `setDelay` must place it again
// before a fixed-delay method uses the line.
template <class Filter>
void DelayLine::processModulatedCombWith(float* out, const float* in, float target, Filter filter)
{
    const int32_t step = (truncateToInt(target * kCombOne) - combDelay) / kBlockSize;
    if (buffer_ == nullptr) {
        combDelay += kBlockSize * step;
        return silence(out);
    }
    const float g = coefficient;
    for (int k = 0; k < kBlockSize; ++k) {
        const int32_t d = combDelay;
        combDelay += step;
        const int32_t i = (writeIndex_ - (d >> kCombFractionBits)) & mask_;
        const float a = buffer_[i];
        const float b = buffer_[(i - 1) & mask_];
        const float y = filter(a + (b - a) * (float(d & kCombFractionMask) * (1.0f / kCombOne)));
        buffer_[writeIndex_] = y * g + in[k];
        out[k] = y;
        writeIndex_ = (writeIndex_ + 1) & mask_;
    }
}

void DelayLine::processModulatedComb(float* out, const float* in, float target)
{
    processModulatedCombWith(out, in, target, [](float x) { return x; });
}

void DelayLine::processFilteredModulatedComb(float* out, const float* in, float target)
{
    processModulatedCombWith(out, in, target, [this](float x) { return combFilter.processSample(x); });
}

namespace {

// One segment's geometry in reverse mode: L, the crossfade F and 1/F.
struct ReverseSegment
{
    int32_t length;
    int32_t fade;
    float fadeStep;

    explicit ReverseSegment(int32_t delay)
    {
        // The fade is a sixteenth of the segment, 300 samples for 4800, and stays at 896 from
        // 14336 samples on.
        length = delay & ~1;
        // A segment shorter than 16 samples would get no crossfade at all
        // (and a division by zero): it fades over one sample.
        fade = std::max(1, std::min(length / kBlockSize, kLongestCrossfade));
        fadeStep = 1.0f / float(fade);
    }

    // The played sample at w of a segment of length s, faded out at its end.
    float played(const float* play, int32_t w, int32_t s) const
    {
        // After a delay change the played segment may be shorter than the present one; the rest is
        // silent.
        if (w >= s)
            return 0.0f;
        const float h = play[w];
        return w > s - fade ? h * float(s - w) * fadeStep : h;
    }

    // Scales the output alone, on top of the fade in `played`. With two segments of 4800, w = 4650
    // gives 0.5 from each: the output is at 0.25, the fed-back value at 0.5.
    float window(int32_t w) const
    {
        if (w < fade)
            return float(w) * fadeStep;
        if (w > length - fade)
            return float(length - w) * fadeStep;
        return 1.0f;
    }
};

}  // namespace

// Records from the segment's end downwards, so that playing upwards reverses it: of 4800 samples
// the first is stored at 4799 and played last. `setDelay` leaves `delay_` alone in reverse mode,
// so the geometry rebuilt per call fits the segment in progress. out and in must be separate, as
// out[k] is written before in[k] is read.
void DelayLine::processReverse(float* out, const float* in, Biquad& feedbackFilter, float feedback)
{
    if (buffer_ == nullptr || secondBuffer_ == nullptr)
        return silence(out);
    ReverseSegment segment(delay_);
    for (int k = 0; k < kBlockSize; ++k) {
        if (writeIndex_ >= segment.length) {
            // Stored before the swap: the length belongs to the buffer just recorded, which is
            // played next.
            segmentLength_[activeBuffer_ ^ 1] = segment.length;
            activeBuffer_ ^= 1;
            writeIndex_ = 0;
            // The delay changes between segments, so a segment keeps one length throughout. A
            // pending 0 is not taken here and waits for `setReverse(false)`.
            if (pendingDelay_ > 0) {
                delay_ = pendingDelay_;
                pendingDelay_ = -1;
                segment = ReverseSegment(delay_);
            }
        }
        const float* play = activeBuffer_ == 1 ? secondBuffer_ : buffer_;
        float* record = activeBuffer_ == 1 ? buffer_ : secondBuffer_;
        const int32_t w = writeIndex_;
        const float h = segment.played(play, w, segmentLength_[activeBuffer_]);
        out[k] = h * segment.window(w);
        const float y = feedbackFilter.processSample(h * feedback + in[k]);
        // A delay of 0 or 1 makes the length 0 and this index −1, so nothing is recorded.
        const int32_t at = segment.length - w - 1;
        if (at >= 0)
            record[at] = y;
        writeIndex_ = w + 1;
    }
}

void DelayLine::processReverseShaped(float* out, const float* in, OnePoleFilter& preFilter,
                                     const SoftClipper& clipper, SimdBiquadCascade& laneFilter,
                                     float feedback)
{
    processReverseShapedWith(out, in, preFilter, clipper, laneFilter, feedback);
}

void DelayLine::processReverseShaped(float* out, const float* in, OnePoleFilter& preFilter,
                                     const SoftClipper& clipper, SimdFilter4& laneFilter, float feedback)
{
    processReverseShapedWith(out, in, preFilter, clipper, laneFilter, feedback);
}

// The filters take a whole block, so recording needs two passes: the first plays and notes where
// each value belongs, the second stores the filtered values. Destinations are kept as pointers
// because a segment end inside the block switches the record buffer.
template <class LaneFilter>
void DelayLine::processReverseShapedWith(float* out, const float* in, OnePoleFilter& preFilter,
                                         const SoftClipper& clipper, LaneFilter& laneFilter, float feedback)
{
    if (buffer_ == nullptr || secondBuffer_ == nullptr)
        return silence(out);
    alignas(16) float values[kBlockSize];
    float* recordTo[kBlockSize];
    ReverseSegment segment(delay_);
    for (int k = 0; k < kBlockSize; ++k) {
        if (writeIndex_ >= segment.length) {
            segmentLength_[activeBuffer_ ^ 1] = segment.length;
            activeBuffer_ ^= 1;
            writeIndex_ = 0;
            if (pendingDelay_ > 0) {
                delay_ = pendingDelay_;
                pendingDelay_ = -1;
                segment = ReverseSegment(delay_);
            }
        }
        const float* play = activeBuffer_ == 1 ? secondBuffer_ : buffer_;
        float* record = activeBuffer_ == 1 ? buffer_ : secondBuffer_;
        const int32_t w = writeIndex_;
        const float h = segment.played(play, w, segmentLength_[activeBuffer_]);
        out[k] = h * segment.window(w);
        values[k] = h * feedback + in[k];
        const int32_t at = segment.length - w - 1;
        recordTo[k] = at >= 0 ? record + at : nullptr;
        writeIndex_ = w + 1;
    }
    preFilter.processInPlace(values);
    clipper.process(values, kBlockSize);
    laneFilter.processBlock(values);
    for (int k = 0; k < kBlockSize; ++k)
        if (recordTo[k] != nullptr)
            *recordTo[k] = values[k];
}

}  // namespace dsp
