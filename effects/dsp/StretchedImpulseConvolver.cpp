#include "effects/dsp/StretchedImpulseConvolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/dsp/DspConstants.h"
#include "effects/dsp/Resampler.h"

namespace dsp {

namespace {

constexpr float kStoredRate = 44100.0f;  // Hz
// Samples a resampling kernel may read past the input position of its last
// output (p[3], one more after a decimating step).
constexpr int32_t kKernelLookAhead = 5;

struct Plan
{
    int32_t length;
    int32_t partitions;
    int32_t growth[3];
};

constexpr Plan kPlans[] = {
    {512, 2, {2, 2, 0}},
    {1024, 2, {4, 2, 0}},
    {2048, 2, {4, 4, 0}},
    {4096, 3, {4, 4, 2}},
    {8192, 3, {4, 4, 4}},
};

}  // namespace

StretchedImpulseConvolver::StretchedImpulseConvolver()
{
    setSampleRate(kStoredRate);  // plans nothing while the length is 0
}

void StretchedImpulseConvolver::setImpulse(const float* samples, int32_t count, float speed, int32_t length)
{
    speed_ = speed;
    length = std::clamp(length, 0, kMaxLength);
    if (length != length_) {
        length_ = length;
        const int32_t quarter = length / 4;
        for (int32_t j = 0; j < quarter; ++j)
            fade_[j] = 0.5f * (std::cos(static_cast<float>(j) * kFadePi / static_cast<float>(quarter)) + 1.0f);
        const float rate = sampleRate_;
        sampleRate_ = 1.0f;  // forces the re-plan
        setSampleRate(rate);
    }
    count = std::clamp(count, 0, kStoreSize);
    std::fill(std::begin(store_), std::end(store_), 0.0f);
    if (samples != nullptr && count > 0)
        std::memcpy(store_ + 2, samples, static_cast<size_t>(count) * sizeof(float));
    rebuild();
}

void StretchedImpulseConvolver::setSampleRate(float rate)
{
    if (std::fabs(sampleRate_ - rate) <= 1.0f)
        return;
    sampleRate_ = rate;
    halfRate_ = rate > 48000.0f;
    const int32_t block = halfRate_ ? 8 : 16;
    for (const Plan& plan : kPlans)
        if (plan.length == length_) {
            chain_.setup(block, plan.partitions, plan.growth, length_, block);
            reset();
        }
    rebuild();
}

void StretchedImpulseConvolver::rebuild()
{
    if (length_ <= 0)
        return;
    // Stored samples per sample of the convolution at speed 1.
    float rateRatio = (halfRate_ ? 2.0f * kStoredRate : kStoredRate) / sampleRate_;
    if (!(sampleRate_ > 0.0f) || !std::isfinite(rateRatio))
        rateRatio = 1.0f;
    float r = rateRatio * speed_;
    if (!std::isfinite(r) || r < 0.0f)
        r = 1.0f;
    ratio_ = r;
    // A fast read covers more of the store than it holds: only the outputs
    // whose kernel stays inside it are made, the rest of the impulse is
    // silent.
    int32_t count = length_;
    if (r > 0.0f) {
        const double fits = static_cast<double>(kStoreSize + 2 - kKernelLookAhead) / r;
        count = static_cast<int32_t>(std::min(static_cast<double>(length_), fits));
    }
    Resampler resampler;
    resampler.ratio = r;
    if (count > 0)
        resampler.process(work_, store_, count);
    std::fill(work_ + std::max(count, 0), work_ + kMaxLength, 0.0f);
    const int32_t start = 3 * length_ / 4;
    for (int32_t i = start; i < length_; ++i)
        work_[i] *= fade_[i - start];
    // A tap at the convolution rate stands for rateRatio taps of the stored
    // response: scaled by it, the response keeps its level at every host
    // rate (the speed is the owner's sound and keeps its own).
    for (int32_t i = 0; i < length_; ++i)
        work_[i] *= rateRatio;
    chain_.loadImpulse(work_);
}

void StretchedImpulseConvolver::reset()
{
    chain_.clear();
    interpolator_.reset();
    decimator_.reset();
}

void StretchedImpulseConvolver::process(float* output, const float* input)
{
    if (!halfRate_) {
        chain_.process(output, input);
        return;
    }
    halfbandDecimate(decimator_, output, input, 8);
    chain_.process(scratch_, output);
    interpolator_.process(output, scratch_, 8);
}

}  // namespace dsp
