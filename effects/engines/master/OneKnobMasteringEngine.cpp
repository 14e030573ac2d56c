#include "effects/engines/master/OneKnobMasteringEngine.h"

#include <cmath>

#include "effects/dsp/SignalBuffer.h"

OneKnobMasteringEngine::OneKnobMasteringEngine()
{
    designShelves();
}

void OneKnobMasteringEngine::designShelves()
{
    // Amount 0 makes both exact wires (the designs give unity below 0.01 dB).
    lowShelf_[0].setLowShelf(3.0f * amount_, 100.0f, 1.8f, 1.8f);
    highShelf_[0].setHighShelf(0.5f * amount_, 8000.0f, 1.42f, 1.42f);
    lowShelf_[1].copyCoefficientsFrom(lowShelf_[0]);
    highShelf_[1].copyCoefficientsFrom(highShelf_[0]);
}

int32_t OneKnobMasteringEngine::reset()
{
    limiter_.reset();
    for (dsp::Biquad* f : {&lowShelf_[0], &lowShelf_[1], &highShelf_[0], &highShelf_[1]})
        f->reset();
    return 0;
}

void OneKnobMasteringEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    channels_ = engineChannels(inputChannels);
    limiter_.setSampleRate(sampleRate, channels_);
    for (dsp::Biquad* f : {&lowShelf_[0], &lowShelf_[1], &highShelf_[0], &highShelf_[1]})
        f->sampleRate = sampleRate;
    designShelves();
}

void OneKnobMasteringEngine::applyParameter(int32_t index, float, float position)
{
    if (index != 0)
        return;
    amount_ = position;
    designShelves();
    limiter_.setDrive(std::pow(10.0f, 0.6f * amount_));  // 0 to +12 dB
}

void OneKnobMasteringEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                                     int32_t sidechainChannels)
{
    dsp::SignalBuffer local[4];
    for (int32_t c = 0; c < channels_; ++c) {
        lowShelf_[c].process(local[c].samples(), in[c].samples());
        highShelf_[c].processInPlace(local[c].samples());
    }
    const int32_t sidechains = sidechainChannels < 0 ? 0 : (sidechainChannels > 2 ? 2 : sidechainChannels);
    for (int32_t s = 0; s < sidechains; ++s)
        local[channels_ + s] = in[channels_ + s];
    limiter_.process(out, local, sidechains);
}

void OneKnobMasteringEngine::getDisplayData(int32_t, int32_t, void* out)
{
    if (out != nullptr)
        limiter_.drawTransferCurve(0, static_cast<float*>(out));
}
