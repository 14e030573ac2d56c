/*
 * Convolves each channel with one recorded response, resampled to the convolution rate, in the
 * current length class. setData copies an accepted response into store_, chooseClass picks the
 * class from its resampled length, and rebuild fills resampled_ and loads it into that class's
 * pair; a new sample rate repeats the last two steps from the stored copy. Both channels share the
 * response but keep their own histories. Refusals reach the log through two atomics that setData
 * writes and idle reads. normalizeCabinetImpulse works apart from the engine and brings a response
 * of another rate to 44.1 kHz and a set level.
 */
#include "effects/engines/amp/CabinetIrEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/dsp/AlignedAlloc.h"
#include "effects/dsp/BlockMath.h"
#include "effects/engines/ImpulseDelay.h"
#include "foundation/Log.h"

namespace {

// x − x is 0 for a finite sample and NaN for a NaN or an infinity, and a NaN stays in the sum, so
// one comparison judges the whole block. It needs strict IEEE arithmetic: a build option that
// folds x − x to 0 would make it answer true for everything.
bool blockFinite(const float* x, int32_t count)
{
    float sum = 0.0f;
    for (int32_t n = 0; n < count; ++n)
        sum += x[n] - x[n];
    return sum == 0.0f;
}

}  // namespace

CabinetIrEngine::CabinetIrEngine()
    : store_(new float[kStoreLength + 1]()), resampled_(new float[kMaxImpulse]())
{
    setupConvolutions();
    rebuild();
}

CabinetIrEngine::~CabinetIrEngine() = default;

void CabinetIrEngine::setupConvolutions()
{
    // Levels and growth factors per class; the last factor is not used.
    static constexpr int32_t kLevels[kClassCount] = {2, 3, 3, 3};
    static constexpr int32_t kGrowth[kClassCount][3] = {{4, 4, 4}, {4, 4, 2}, {4, 4, 4}, {4, 4, 4}};
    const int32_t block = halfRate_ ? dsp::kBlockSize / 2 : dsp::kBlockSize;
    for (int32_t k = 0; k < kClassCount; ++k)
        for (dsp::PartitionedConvolution& convolution : convolutions_[size_t(k)])
            convolution.setup(block, kLevels[k], kGrowth[k], kClassLengths[k], block);
}

// At 48 kHz this is 44100 / 48000 = 0.91875; at 96 kHz the convolution runs at 48 kHz, and 88200 /
// 96000 gives the same. The negated test also catches a NaN rate.
float CabinetIrEngine::ratioForRate() const
{
    if (!(sampleRate_ > 0.0f))
        return 1.0f;
    return (halfRate_ ? 2.0f * kImpulseRate : kImpulseRate) / sampleRate_;
}

void CabinetIrEngine::chooseClass()
{
    // The class follows the length after resampling, so that a response
    // near the top of its class keeps its end at 48 kHz and above.
    const double resampledLength = std::ceil(double(count_) / double(ratioForRate()));
    // 2000 samples at 48 kHz become 2177, more than 2048, so the 4096 class is taken. The last
    // class takes whatever is longer, and rebuild cuts the end.
    int32_t k = 0;
    while (k < kClassCount - 1 && resampledLength > double(kClassLengths[k]))
        ++k;
    currentClass_ = k;
}

void CabinetIrEngine::rebuild()
{
    ratio_ = ratioForRate();
    const int32_t length = kClassLengths[currentClass_];
    // The resampler reads trunc(count·ratio + phase) + 3 samples: at rates
    // below about 27.4 kHz the store holds fewer, and the rest stays silent.
    const int32_t fits = int32_t(double(kStoreLength + 1 - 3) / double(ratio_));
    const int32_t count = std::clamp(fits, 0, length);
    resampler_.phase = 0.0f;
    resampler_.ratio = ratio_;
    resampler_.process(resampled_.get(), store_.get(), count);
    // Clears what an earlier rebuild in a longer class left behind the new end.
    std::fill(resampled_.get() + count, resampled_.get() + kMaxImpulse, 0.0f);
    // A tap at the convolution rate stands for 44100 / rate taps of the
    // recording (the ratio): scaled by it, the cabinet keeps its level at
    // every host rate.
    for (int32_t n = 0; n < count; ++n)
        resampled_[size_t(n)] *= ratio_;
    // Only the current class gets the new response; the others keep what they last held, so any
    // change of currentClass_ has to be followed by a rebuild.
    auto& pair = convolutions_[size_t(currentClass_)];
    pair[0].clear();
    pair[1].clear();
    for (Channel& c : channels_)
        c.rate.reset();
    pair[0].loadImpulse(resampled_.get());
    pair[1].copyImpulse(pair[0]);
}

int32_t CabinetIrEngine::reset()
{
    for (auto& pair : convolutions_)
        for (dsp::PartitionedConvolution& convolution : pair)
            convolution.clear();
    for (Channel& c : channels_)
        c.rate.reset();
    return 0;
}

void CabinetIrEngine::setSampleRate(float sampleRate, int32_t, int32_t outputChannels)
{
    channelCount_ = engineChannels(outputChannels);
    // The channel count is taken over on every call, but a rate within 1 Hz of the present one, or
    // a NaN, rebuilds nothing and keeps the histories.
    if (std::fabs(sampleRate - sampleRate_) > 1.0f) {
        sampleRate_ = sampleRate;
        halfRate_ = sampleRate > kHalfRateAbove;
        latency_ = 0;
        if (halfRate_) {
            dsp::Oversampler probe;
            // The delay is measured by sending an impulse through a separate decimator and
            // interpolator, which leaves the channels' filter states alone.
            latency_ = impulsePeak(
                [&probe](float* x) {
                    float low[dsp::kBlockSize / 2];
                    probe.downsample2xHalfBlock(low, x);
                    probe.upsample2xHalfBlock(x, low);
                },
                8);
        }
        // sampleRate_ and halfRate_ must be set before these three: the block size, the class and
        // the ratio all depend on them.
        setupConvolutions();
        chooseClass();
        rebuild();
    }
}

const EngineParamSpec* CabinetIrEngine::getParamInfo(EngineInfo& info)
{
    describeEngine(info, kCabinetIrParams, kCabinetIrParamCount, 0);
    info.latency = latency_;
    return kCabinetIrParams;
}

void CabinetIrEngine::applyParameter(int32_t index, float value, float)
{
    // Decibels to a linear factor: −20 gives 0.1, 0 gives 1.
    if (index == 1)
        level_ = std::pow(10.0f, value / 20.0f);
}

bool CabinetIrEngine::acceptsResponse(const float* samples, int32_t count)
{
    if (samples == nullptr || count < 1 || count > kMaxImpulse)
        return false;
    for (int32_t n = 0; n < count; ++n)
        if (!(std::fabs(samples[n]) <= kLargestSample))   // false for a NaN too
            return false;
    return true;
}

void CabinetIrEngine::setData(int32_t kind, const void* data, int32_t count)
{
    if (kind != 0)
        return;
    const float* samples = static_cast<const float*>(data);
    // A response that is too long is cut, not refused: of 20000 samples the first 16384 are
    // checked and kept.
    if (!acceptsResponse(samples, std::min(count, kMaxImpulse))) {
        // The count is stored before the release increment, so an idle call that sees the refusal
        // also sees its count or a later one.
        refusedCount_.store(count, std::memory_order_relaxed);
        refused_.fetch_add(1, std::memory_order_release);
        return;
    }
    loaded_ = true;
    updating_ = true;
    count_ = std::min(count, kMaxImpulse);
    float* store = store_.get() + 1;
    std::copy(samples, samples + count_, store);
    // Zeros up to the end of the store, so that a shorter response does not keep the tail of the
    // one before it.
    std::fill(store + count_, store + kStoreLength, 0.0f);
    chooseClass();
    rebuild();
    updating_ = false;
}

void CabinetIrEngine::idle()
{
    const int32_t refused = refused_.exchange(0, std::memory_order_acquire);
    if (refused > 0)
        logError("CabinetIrEngine: refused %d impulse response(s) that are no response of 1 to %d samples "
                 "within +-%g (last count %d); the cabinet keeps its response\n",
                 refused, kMaxImpulse, double(kLargestSample), refusedCount_.load(std::memory_order_relaxed));
}

void CabinetIrEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    // The count is −1 until setSampleRate has run; one channel is then served.
    const int32_t channels = channelCount_ < 1 ? 1 : channelCount_;
    auto& pair = convolutions_[size_t(currentClass_)];
    for (int32_t c = 0; c < channels; ++c) {
        float* y = out[c].samples();
        if (!loaded_ || updating_) {
            out[c].fill(0);
            continue;
        }
        dsp::PartitionedConvolution& convolution = pair[size_t(c)];
        if (!halfRate_) {
            convolution.process(y, in[c].samples());
        } else {
            Channel& ch = channels_[size_t(c)];
            ch.rate.downsample2xHalfBlock(ch.low, in[c].samples());
            convolution.process(ch.lowOut, ch.low);
            ch.rate.upsample2xHalfBlock(y, ch.lowOut);
        }
        // The level is applied after the convolution, so changing it needs no rebuild.
        for (int n = 0; n < dsp::kBlockSize; ++n)
            y[n] *= level_;
        // A NaN or an infinity would stay in the convolution's history for
        // the length of the response: start over from silence.
        if (!blockFinite(y, dsp::kBlockSize)) {
            convolution.clear();
            channels_[size_t(c)].rate.reset();
        }
    }
}

// The choice lasts until the next accepted response or rate change, since both run chooseClass
// again.
void CabinetIrEngine::selectLengthClass(int32_t index)
{
    const int32_t k = index >= 1 && index < kClassCount ? index : 0;
    if (k == currentClass_)
        return;
    currentClass_ = k;
    rebuild();
}

int32_t normalizeCabinetImpulse(float** result, const float* samples, int32_t count, float sourceRate)
{
    if (result == nullptr)
        return 0;
    *result = nullptr;
    if (samples == nullptr || count < 1 || !(sourceRate > 0.0f) || !std::isfinite(sourceRate)) {
        logError("normalizeCabinetImpulse: refused a response of %d samples at %g Hz\n", count, double(sourceRate));
        return 0;
    }
    // Source samples per output sample (source rate / 44100).
    const float x = sourceRate * 2.2675737e-5f;
    // 1000 samples at 48 kHz give trunc(918.75) − 1 = 917 outputs. The limit is applied in double,
    // before the cast, so that a very low source rate cannot overflow the integer.
    const double whole = std::trunc(double(count) / double(x)) - 1.0;
    const int32_t length = int32_t(std::min(whole, double(CabinetIrEngine::kMaxImpulse)));
    if (length <= 0) {
        logError("normalizeCabinetImpulse: %d samples at %g Hz make no output sample\n", count, double(sourceRate));
        return 0;
    }

    // One zero, the first count − 1 source samples, two zeros and slack: the
    // resampler forms each output from the second sample of its window on.
    const size_t workLength = size_t(count) + 4;
    std::unique_ptr<float[]> work(new (std::nothrow) float[workLength]());
    auto* out = static_cast<float*>(dsp::alignedAlloc(size_t(length) * sizeof(float), 16));
    if (work == nullptr || out == nullptr) {
        dsp::alignedFree(out);
        logError("normalizeCabinetImpulse: no memory for %d samples\n", length);
        return 0;
    }
    std::copy(samples, samples + (count - 1), work.get() + 1);
    dsp::Resampler resampler;
    resampler.phase = 0.0f;
    resampler.ratio = x;
    resampler.process(out, work.get(), length);
    work.reset();

    float energy = 0.0f;
    // With 917 samples the last block starts at 896 and the final 5 samples are not measured.
    // Below 17 samples no block is measured, the energy stays 0 and the response is left unscaled.
    for (int32_t start = 0; start <= length - 17; start += dsp::kBlockSize)
        energy += dsp::blockSumOfSquares(out + start);
    if (energy > 0.0f && std::isfinite(energy)) {
        // The gain enters the energy squared: an energy of 4 gives 0.125, and 4 · 0.125² = 0.0625.
        const float scale = 0.25f / std::sqrt(energy);
        for (int32_t n = 0; n < length; ++n)
            out[n] *= scale;
    }
    *result = out;
    return length;
}
