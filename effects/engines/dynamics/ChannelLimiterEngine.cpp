#include "effects/engines/dynamics/ChannelLimiterEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/TransferCurve.h"

ChannelLimiterEngine::ChannelLimiterEngine(bool branch) : branch_(branch)
{
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 1.0f, -1.0f, 0.75f, -0.75f);
    core_.setSampleRate(44100.0f, 2);
    core_.setDrive(1.0f);
    core_.reset();
}

int32_t ChannelLimiterEngine::reset()
{
    core_.reset();
    for (dsp::Biquad* b : {&lowShelf_[0], &lowShelf_[1], &highShelf_[0], &highShelf_[1]})
        b->reset();
    return 0;
}

void ChannelLimiterEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channelCount_ = engineChannels(inputChannels);
    core_.setSampleRate(sampleRate, channelCount_);
    for (dsp::Biquad* b : {&lowShelf_[0], &lowShelf_[1], &highShelf_[0], &highShelf_[1]})
        b->sampleRate = sampleRate;
    updateFilters();
}

void ChannelLimiterEngine::updateFilters()
{
    if (autoEq_ != 0) {
        lowShelf_[0].setLowShelf(2.0f * thresholdPosition_, 100.0f, 1.8f, 1.8f);
        highShelf_[0].setHighShelf(0.8f * thresholdPosition_, 8000.0f, 1.42f, 1.42f);
    } else {
        lowShelf_[0].setPassThrough();
        highShelf_[0].setPassThrough();
    }
    lowShelf_[1].copyDesignFrom(lowShelf_[0]);
    highShelf_[1].copyDesignFrom(highShelf_[0]);
}

void ChannelLimiterEngine::applyParameter(int32_t index, float value, float position)
{
    switch (index) {
    case kCeiling: {
        const float c = std::pow(10.0f, value / 20.0f);
        clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, c, -c, 0.75f * c, -0.75f * c);
        break;
    }
    case kThreshold:
        thresholdPosition_ = position;
        updateFilters();
        core_.setDrive(std::pow(10.0f, 0.6f * position));
        break;
    case kRelease:
        // Clamped and reported only: the core's release is program-dependent.
        break;
    case kAutoEq:
        autoEq_ = static_cast<int32_t>(value);
        updateFilters();
        break;
    case kLevel:
        output_.setValue(std::pow(10.0f, value / 20.0f));
        break;
    default:
        break;
    }
}

void ChannelLimiterEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                                   int32_t sidechainChannels)
{
    alignas(16) float level[dsp::kBlockSize];
    output_.ramp(level);

    lowShelf_[0].process(input_[0].samples(), in[0].samples());
    highShelf_[0].processInPlace(input_[0].samples());
    if (channelCount_ > 1) {
        lowShelf_[1].process(input_[1].samples(), in[1].samples());
        highShelf_[1].processInPlace(input_[1].samples());
    }
    // The side chain reaches the detector without the shelves.
    const int32_t keys = std::clamp(sidechainChannels, 0, 2);
    for (int32_t k = 0; k < keys; ++k)
        input_[channelCount_ + k].copyFrom(in[channelCount_ + k]);

    core_.process(out, input_, keys);
    if (branch_)
        return;
    for (int32_t c = 0; c < channelCount_; ++c) {
        clipper_.process(out[c].samples(), dsp::kBlockSize);
        dsp::blockMultiply(out[c].samples(), level);
    }
}

void ChannelLimiterEngine::getDisplayData(int32_t, int32_t, void* out)
{
    if (out == nullptr)
        return;
    float* points = static_cast<float*>(out);
    core_.drawTransferCurve(0, points);
    for (int j = 0; j < dsp::kTransferCurvePoints; ++j) {
        float& y = points[2 * j + 1];
        y = 20.0f * std::log10(clipper_.shapeSample(std::pow(10.0f, y / 20.0f)));
    }
}

float ChannelLimiterEngine::getMeterValue(int32_t, const void*, int32_t)
{
    return core_.gainReductionDb();
}
