/*
 * Each block takes one LFO tick, turns it into a gain through the lamp and divider model or the
 * panning law, smooths that gain with a one-pole filter and ramps the samples from the previous
 * gain to the new one. The cell resistance, the filter memory and the last gain carry over from
 * block to block. Parameter, tempo and position calls only change what the next tick reads.
 */
#include "effects/engines/modulation/TremoloEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/modulation/ModulatedDelayCore.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/modulation/SyncedLfo.h"

namespace {

// The divider: a 50 kΩ depth pot whose wiper share e is shunted by the cell,
// into a 75 kΩ load, with a make-up gain of 2.5.
constexpr float kPotOhms = 50000.0f;
constexpr float kLoadOhms = 75000.0f;
constexpr float kMakeUp = 2.5f;
constexpr float kLampThreshold = 0.45f;  // waveform 0 lights only above it

}  // namespace

TremoloEngine::TremoloEngine()
{
    modulation::startLfo(lfo_, dsp::Lfo::kSine);
    gainFilter_.sampleRate = 2756.25f;
    // The corner is 7.5 Hz here; after a reset() the setting of 30 makes it 15 Hz.
    gainFilter_.setLowPass(filterSetting_ * 0.5f);
    setParameterNormalized(kSpeed, 0.5f, 0);
    setParameter(kIntens, 0.0f, 0);
}

int32_t TremoloEngine::reset()
{
    cellResistance_ = kDarkResistance;
    // With the filter memory cleared too, the tremolo fades in from silence after a reset.
    lastGain_ = 0.0f;
    filterSetting_ = 30.0f;  // applies with the next rate
    gainFilter_.reset();
    lfo_.phaseOffset = 0.0f;
    lfo_.phase = modulation::kCycleStart;
    lfo_.tick();
    return 0;
}

void TremoloEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    inputChannels_ = engineChannels(inputChannels);
    outputChannels_ = engineChannels(outputChannels);
    gainFilter_.sampleRate = sampleRate / 16.0f;
    lfo_.setSampleRate(sampleRate);
    gainFilter_.setLowPass(filterSetting_ * 0.5f);
}

const EngineParamSpec* TremoloEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = true;
    info.latency = 0;
    return describeEngine(info, kTremoloParams, kTremoloParamCount, kTremoloGroup);
}

void TremoloEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kWaveform:
        waveform_ = static_cast<int32_t>(value);
        break;
    case kSpeed:
        lfo_.setRate(value);
        break;
    case kIntens:
        // The square root opens the depth early: position 0.25 already gives depth 0.5.
        depth_ = std::sqrt(n);
        break;
    case kSyncNote:
        lfo_.setNoteLength(kSyncNotes16[std::clamp(static_cast<int32_t>(value), 0, kSyncNotes16Count - 1)]);
        break;
    case kSync:
        lfo_.setSync(value > 0.5f);
        break;
    case kPanning:
        panning_ = n > 0.5f;
        break;
    default:
        break;
    }
}

void TremoloEngine::setSongPosition(double beats)
{
    modulation::syncToSongPosition(lfo_, beats);
}

void TremoloEngine::setTempo(float beatsPerMinute)
{
    // Written as a negated test so that a NaN tempo is refused along with zero and negative ones.
    if (!(beatsPerMinute > 0.0f))
        return;
    lfo_.tempo = beatsPerMinute;
    lfo_.increment = lfo_.computeIncrement();
}

float TremoloEngine::dividerGain(float light, float depth, float previous, float& resistance)
{
    // Falls at once, rises slowly.
    resistance = std::min(1000.0f / (std::max(light, 0.0f) + 0.0001f) + 1000.0f, previous + kLargestRise);
    // At depth 0 the cell is out of circuit and the gain is 2.5 · 50000 / 125000 = 1. At depth 1
    // and full light the cell falls to about 2000 ohms, total to about 1923 and the gain to about
    // 0.06.
    const float e = depth * kPotOhms;
    const float total = (kPotOhms - e) + resistance * e / (resistance + e);
    return kMakeUp * total / (total + kLoadOhms);
}

void TremoloEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    const float s = lfo_.tick();
    float g;
    if (!panning_) {
        // Waveform 0 is dark for all but the crest of the sine, waveform 1 for its negative half;
        // the others keep the light between 0 and 0.5.
        const float light = waveform_ == 0 ? s - kLampThreshold : waveform_ == 1 ? s : (s + 1.0f) * 0.25f;
        g = dividerGain(light, depth_, cellResistance_, cellResistance_);
    } else {
        const float p = waveform_ == 0 ? s : std::clamp(1.9f * s, -1.0f, 1.0f);
        g = (p * depth_ + 1.0f) * 0.5f;
    }
    targetGain_ = g;
    // The gain filter, one step at the block rate.
    const float y = gainFilter_.b0 * g + gainFilter_.b1 * gainFilter_.x1 + gainFilter_.a1 * gainFilter_.y1;
    gainFilter_.x1 = g;
    gainFilter_.y1 = y;

    for (int32_t i = 0; i < outputChannels_; ++i) {
        float* o = out[i].samples();
        const float* x = in[inputChannels_ < 2 ? 0 : i].samples();
        if (o != x)
            std::copy(x, x + dsp::kBlockSize, o);
        // The second channel gets the complement, so the two gains sum to 1 at both ends of the
        // ramp.
        if (panning_ && i == 1)
            dsp::blockScaleRamp(o, 1.0f - lastGain_, 1.0f - y);
        else
            dsp::blockScaleRamp(o, lastGain_, y);
    }
    // Stored only after the loop, because both channels must ramp from the same old gain.
    lastGain_ = y;
}
