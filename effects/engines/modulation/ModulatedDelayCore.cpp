#include "effects/engines/modulation/ModulatedDelayCore.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/modulation/SyncedLfo.h"

namespace {

using dsp::kBlockSize;

constexpr float kDetectorHighPassHz = 240.0f;
constexpr float kStereoDetectorScale = 0.6f;
constexpr float kModDelayEnvelopeFloor = 1e-6f;
constexpr float kModDelayLowestCutoff = 100.0f;  // Hz, of the swept voice low-pass

}  // namespace

const float kSyncNotes19[kSyncNotes19Count] = {
    4.0f, 3.0f, 2.0f, 1.0f, 0.75f, 0.5f, 0.333333f, 0.375f, 0.25f, 0.166667f,
    0.1875f, 0.125f, 0.0833333f, 0.09375f, 0.0625f, 0.0416667f, 0.046875f, 0.03125f, 0.0208333f,
};

ModulatedDelayCore::ModulatedDelayCore()
{
    for (dsp::DelayLine& v : voice_) {
        v.clear();
        v.combDelay = kResetDelay;
        v.coefficient = 0.5f;
    }
    modulation::startLfo(lfo_[0], dsp::Lfo::kTriangle);
    modulation::startLfo(lfo_[1], dsp::Lfo::kTriangle);
    baseDelay.settle(4.0f);
    depth.settle(0.0f);
    wet.settle(0.0f);
    output.settle(1.0f);
}

void ModulatedDelayCore::setSampleRate(float rate, int32_t inputs, int32_t outputs)
{
    inputChannels_ = inputs;
    outputChannels_ = outputs;
    if (rate == sampleRate_)
        return;
    sampleRate_ = rate;
    for (dsp::Lfo& lfo : lfo_)
        lfo.setSampleRate(rate);
    for (dsp::DelayLine& v : voice_)
        v.combFilter.sampleRate = rate;
    // The envelope falls to 1 % in half a second.
    envelopeCoef = std::pow(0.01f, 16.0f / (0.5f * rate));
    detectorFilter_.sampleRate = rate;
    detectorFilter_.setHighPass(kDetectorHighPassHz);
}

void ModulatedDelayCore::reset()
{
    dsp::Lfo& first = lfo_[0];
    first.phase = modulation::kCycleStart;
    first.phaseOffset = 0.0f;
    first.tick();
    dsp::Lfo& second = lfo_[1];
    second.phaseOffset = stereoOffset;
    second.phase = dsp::lfoTruncate((stereoOffset - 0.5f) * dsp::kLfoCycle);
    second.tick();
    for (dsp::DelayLine& v : voice_) {
        v.combDelay = kResetDelay;
        v.combFilter.reset();
        v.clear();
    }
    detectorFilter_.reset();
    envelope = 0.0f;
}

void ModulatedDelayCore::setTempo(float beatsPerMinute)
{
    if (!(beatsPerMinute > 0.0f))
        return;
    for (dsp::Lfo& lfo : lfo_) {
        lfo.tempo = beatsPerMinute;
        lfo.increment = lfo.computeIncrement();
    }
}

void ModulatedDelayCore::setSyncNote(float wholeNotes)
{
    for (dsp::Lfo& lfo : lfo_)
        lfo.setNoteLength(wholeNotes);
}

void ModulatedDelayCore::setSyncEnabled(bool on)
{
    for (dsp::Lfo& lfo : lfo_)
        lfo.setSync(on);
}

void ModulatedDelayCore::setStereoOffset(float cycles)
{
    stereoOffset = cycles;
    dsp::Lfo& second = lfo_[1];
    const float wrapped = cycles - std::floor(cycles);
    second.phase = int32_t(uint32_t(lfo_[0].phase) + uint32_t(dsp::lfoTruncate(wrapped * dsp::kLfoCycle)));
    second.phaseOffset = cycles;
    second.tick();
}

void ModulatedDelayCore::updateEnvelopeRouting()
{
    envToDepth = dest == kToDepth ? 3.0f * amount : 0.0f;
    envToSpeed = dest == kToSpeed ? 3.0f * amount : 0.0f;
    envToWet = dest == kToWet ? amount : 0.0f;
}

void ModulatedDelayCore::setWaveform(int32_t waveform)
{
    for (dsp::Lfo& lfo : lfo_)
        lfo.waveform = waveform;
}

void ModulatedDelayCore::setFeedback(float gain)
{
    for (dsp::DelayLine& v : voice_)
        v.coefficient = gain;
}

float ModulatedDelayCore::voiceDelay(float seconds, float push, float v) const
{
    const float divisor = std::max(1.0f + push * v, kSmallestDivisor);
    return std::min(sampleRate_ * seconds / divisor, kLongestDelay);
}

void ModulatedDelayCore::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sharedLfo)
{
    // The inputs are read after the outputs are written: keep them.
    dsp::SignalBuffer input[2];
    input[0].copyFrom(in[0]);
    input[1].copyFrom(inputChannels_ >= 2 ? in[1] : in[0]);

    alignas(16) float detector[kBlockSize];
    float energy;
    if (inputChannels_ < 2) {
        detectorFilter_.process(detector, input[0].samples());
        energy = dsp::blockSumOfSquares(detector);
    } else {
        dsp::blockSum(detector, input[0].samples(), input[1].samples());
        detectorFilter_.processInPlace(detector);
        energy = kStereoDetectorScale * dsp::blockSumOfSquares(detector);
    }
    if (!std::isfinite(energy)) {
        energy = 0.0f;
        detectorFilter_.reset();
    }
    envelope = std::max((1.0f - envelopeCoef) * energy + envelopeCoef * envelope, kModDelayEnvelopeFloor);

    // The wet and output gains glide sample by sample, so that a jump of a
    // level never steps inside a sound.
    alignas(16) float d[kBlockSize], f[kBlockSize];
    wet.ramp(d);
    output.ramp(f);
    const float h = baseDelay.step() * 0.001f;  // seconds
    const float t = depth.step();

    const float push = std::min(1.0f, envelope * envToDepth + t);
    lastPush_ = push;
    const float rate = speed * (1.0f + envelope * envToSpeed);
    for (dsp::Lfo& lfo : lfo_)
        lfo.setRate(rate);  // a synced LFO keeps its note's increment
    const float m1 = lfo_[0].tick();
    const float m2 = lfo_[1].tick();

    for (int32_t i = 0; i < std::min(outputChannels_, 2); ++i) {
        const float v = (sharedLfo != 0 || i == 0) ? m1 : m2;
        const float* x = input[i < inputChannels_ ? i : 0].samples();
        dsp::DelayLine& voice = voice_[i];
        voice.combFilter.setLowPass(std::max(kModDelayLowestCutoff, filterBase * std::exp2(v * filterSweepOctaves)),
                                    filterDamping);
        lastDelay_[i] = voiceDelay(h, push, v);
        float* y = out[i].samples();
        voice.processFilteredModulatedComb(y, x, lastDelay_[i]);
        const float pushedWet = envToWet * envelope;
        const float dry = 1.0f - dryOff;
        for (int n = 0; n < kBlockSize; ++n)
            y[n] = (y[n] * (pushedWet + d[n]) + x[n] * dry) * f[n];
        // A voice whose feedback ran away (it should not) must not latch.
        if (!dsp::blockIsFinite(y)) {
            voice.clear();
            voice.combFilter.reset();
            out[i].clear();
        }
    }
}
