/*
 * Runs either one linked limiter cell over all channels or one cell per channel, then applies a
 * smoothed output level. Rate and control changes go to all three cells, so the idle ones are
 * ready when the link is switched. The level is applied after the cells and therefore does not
 * influence their feedback.
 */
#include "effects/engines/dynamics/Limiter143Engine.h"

#include <cmath>
#include <new>

#include "effects/dsp/BlockMath.h"

namespace {

// The Level row is applied 9.6 dB lower than it reads (0.48 = 9.6/20).
constexpr float kLevelOffset = -0.48f;

// The output level before the Level row is set (−10.5 dB).
constexpr float kInitialLevel = 0.3f;

}  // namespace

Limiter143Engine::Limiter143Engine()
{
    level_.settle(kInitialLevel);
    linked_.setChannels(channels_);
}

int32_t Limiter143Engine::reset()
{
    linked_.reset();
    cells_[0].reset();
    cells_[1].reset();
    return 0;
}

void Limiter143Engine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = engineChannels(inputChannels);
    for (Limiter143Cell* c : {&linked_, &cells_[0], &cells_[1]})
        c->setSampleRate(sampleRate);
    // Only the linked cell follows the channel count; each separate cell handles a single buffer.
    linked_.setChannels(channels_);
    cells_[0].setChannels(1);
    cells_[1].setChannels(1);
}

void Limiter143Engine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kSensitivity:
        // The cells take the normalized position n, not the converted value.
        for (Limiter143Cell* c : {&linked_, &cells_[0], &cells_[1]})
            c->setSensitivity(n);
        break;
    case kAttack:
        for (Limiter143Cell* c : {&linked_, &cells_[0], &cells_[1]})
            c->setAttack(n);
        break;
    case kRelease:
        for (Limiter143Cell* c : {&linked_, &cells_[0], &cells_[1]})
            c->setRelease(n);
        break;
    case kLevel:
        // A reading of 0 dB gives 10^−0.48, about 0.33.
        level_.setValue(std::pow(10.0f, value / 20.0f + kLevelOffset));
        break;
    case kStereoLink:
        link_ = value > 0.5f;
        break;
    default:
        break;
    }
}

void Limiter143Engine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                               int32_t sidechainChannels)
{
    alignas(16) float level[dsp::kBlockSize];
    level_.ramp(level);

    const float* key0 = nullptr;
    const float* key1 = nullptr;
    if (sidechainChannels > 0) {
        // The keys come after the main inputs: in[1] in mono, in[2] and in[3] in stereo. A single
        // side-chain channel serves both cells.
        key0 = in[channels_].samples();
        key1 = sidechainChannels >= 2 ? in[channels_ + 1].samples() : key0;
    }

    if (link_) {
        // The linked cell has only one network, so a second side-chain channel is not used here.
        linked_.process(out, in, key0);
    } else {
        cells_[0].process(&out[0], &in[0], key0);
        if (channels_ == 2)
            cells_[1].process(&out[1], &in[1], key1);
    }

    for (int32_t c = 0; c < channels_; ++c)
        dsp::blockMultiply(out[c].samples(), level);
}

void Limiter143Engine::getDisplayData(int32_t, int32_t kind, void* out)
{
    // The curve depends on sensitivity alone, which all cells share, so the linked cell's curve
    // also holds with the link off.
    if (kind == 0 && out != nullptr)
        linked_.drawTransferCurve(static_cast<float*>(out));
}

float Limiter143Engine::getMeterValue(int32_t, const void*, int32_t)
{
    // With the link off the meter follows channel 0 only.
    const Limiter143Cell& c = link_ ? linked_ : cells_[0];
    return 20.0f * std::log10(c.meterGain()) - (30.0f * c.sensitivity() + 9.6f);
}

EffectEngine* createLimiter143Engine()
{
    // The caller owns the returned engine and must check it for null.
    return new (std::nothrow) Limiter143Engine;
}
