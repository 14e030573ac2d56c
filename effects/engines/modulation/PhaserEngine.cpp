/*
 * Sweeps a phase-shifting network per output channel with two triangle LFOs and mixes the result
 * with the input. Each block, the engine ticks both LFOs, and each stage turns its sweep position
 * into one time constant that tunes both its feedback network and its two all-passes. The stage
 * output then passes a tone low-pass before the wet, dry and output gains are applied sample by
 * sample. Parameters only change targets and LFO settings, which the next block picks up.
 */
#include "effects/engines/modulation/PhaserEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/DspConstants.h"
#include "effects/engines/modulation/ModulatedDelayCore.h"
#include "effects/core/RelaxedAccess.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/modulation/SyncedLfo.h"

namespace {

using dsp::kBlockSize;


}  // namespace

void PhaserStage::setSampleRate(float rate)
{
    sampleRate_ = rate;
    network_.sampleRate = rate;
    highPass_.sampleRate = rate;
    // The rate must already be in the filter here, since the design depends on it.
    highPass_.setHighPass(kHighPassHz);
}

void PhaserStage::reset()
{
    x1a_ = y1a_ = x1b_ = y1b_ = 0.0f;
    highPass_.reset();
    network_.reset();
    lastOutput_ = 0.0f;
}

// Maps the sweep to seconds with a rational curve, then a straight line above b = 0.95 that meets
// it at 9.749. For x = 0, b is 0.5 and c about 2.204, which gives about 146 µs.
float PhaserStage::timeConstant(float x)
{
    // c runs from 1 (b = 0) through 9.749 (b = 0.95) to 11.074 (b = 1).
    const float b = (x + 1.0f) * 0.5f;
    const float c = b > 0.95f ? (b - 0.95f) * 26.5f + 9.749f
                              : ((0.8191f * b - 1.098f) * b + 1.153f) / ((b - 2.072f) * b + 1.153f);
    return c * kTimeScale;
}

void PhaserStage::process(float* out, const float* in, float x)
{
    const float tau = timeConstant(x);
    const float r = feedback;
    // With r = 0 the design is ((1 − τs)/(1 + τs)) squared, a pure phase shift. The damping term
    // 2(1 − r)τ must stay positive for the poles to be stable, so feedback has to stay below 1.
    const float g2 = (1.0f + r) * tau * tau;
    network_.setFromAnalog(g2, -(2.0f + r) * tau, 1.0f, g2, 2.0f * (1.0f - r) * tau, 1.0f + r);
    network_.process(out, in);

    const float twoRateTau = 2.0f * sampleRate_ * tau;
    // Bilinear form of (1 − τs)/(1 + τs) for the same τ as the network, so both move together. At
    // 44.1 kHz, k runs from about 0.708 at the bottom of the sweep to 0.970 at the top.
    k_ = (twoRateTau - 1.0f) / (twoRateTau + 1.0f);
    for (int n = 0; n < kBlockSize; ++n) {
        const float t = -out[n];
        const float a = k_ * (y1a_ - t) + x1a_;
        x1a_ = t;
        y1a_ = a;
        const float u = k_ * (y1b_ - a) + x1b_;
        x1b_ = a;
        y1b_ = u;
        // The sign undoes the inversion on entry, but the square keeps its own: u = 0.5 gives
        // −0.505 and u = −0.5 gives 0.495. That offset is why the high-pass follows.
        out[n] = -u - kNonlinearity * u * u;
    }
    highPass_.processInPlace(out);
    lastOutput_ = out[kBlockSize - 1];
    if (!std::isfinite(lastOutput_) || !std::isfinite(y1b_))
        reset();
}

PhaserEngine::PhaserEngine()
{
    for (dsp::Lfo& lfo : lfo_)
        modulation::startLfo(lfo, dsp::Lfo::kTriangle);
    // The sweep depth ramps in from 0.
    depth_.setValue(1.0f);
    depth_.current = 0.0f;
    wet_.setValue(1.0f);
    output_.setValue(1.0f);
    // sampleRate_ is still 0 here, so the equal-rate shortcut does not skip this first setup.
    setSampleRate(44100.0f, 2, 2);
}

int32_t PhaserEngine::reset()
{
    dsp::Lfo& first = lfo_[0];
    first.phase = modulation::kCycleStart;
    first.phaseOffset = 0.0f;
    first.tick();
    dsp::Lfo& second = lfo_[1];
    second.phaseOffset = stereoOffset_;
    // An offset of 0 would give −0.5 cycle; 0.35 gives −0.15, which keeps the second LFO 0.35
    // cycle ahead.
    second.phase = dsp::lfoTruncate((stereoOffset_ - 0.5f) * dsp::kLfoCycle);
    second.tick();
    for (PhaserStage& s : stages_)
        s.reset();
    for (dsp::OnePoleFilter& t : tone_)
        t.reset();
    return 0;
}

void PhaserEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    // Channel counts are stored before the early return, so a change of channels alone still takes
    // effect. Neither may exceed 2, the size of the per-channel arrays.
    inputChannels_ = engineChannels(inputChannels);
    outputChannels_ = engineChannels(outputChannels);
    if (sampleRate == sampleRate_)
        return;
    sampleRate_ = sampleRate;
    for (dsp::Lfo& lfo : lfo_)
        lfo.setSampleRate(sampleRate);
    for (PhaserStage& s : stages_)
        s.setSampleRate(sampleRate);
    const float w = dsp::kTwoPiShort * kToneHz;
    for (dsp::OnePoleFilter& t : tone_) {
        t.sampleRate = sampleRate;
        t.setFromAnalogMatched(0.0f, w, 1.0f, w);
    }
}

const EngineParamSpec* PhaserEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = true;
    info.latency = 0;
    return describeEngine(info, kPhaserParams, kPhaserParamCount, kModulationGroup);
}

void PhaserEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kSpeed:
        speed_ = value;
        break;
    case kResonance:
        // Positions 0 to 1 give 0.2 to 0.9, below the limit of 1 that the stage needs.
        for (PhaserStage& s : stages_)
            s.feedback = n * 0.7f + 0.2f;
        break;
    case kLevel:
        wet_.setValue(value * 0.01f);
        dryReduction_ = 0.15f;
        break;
    case kSyncNote: {
        const float note = kSyncNotes19[std::clamp(static_cast<int32_t>(value), 0, kSyncNotes19Count - 1)];
        for (dsp::Lfo& lfo : lfo_)
            lfo.setNoteLength(note);
        break;
    }
    case kSync:
        for (dsp::Lfo& lfo : lfo_)
            lfo.setSync(value > 0.5f);
        break;
    default:
        break;
    }
}

void PhaserEngine::setSongPosition(double beats)
{
    for (dsp::Lfo& lfo : lfo_)
        modulation::syncToSongPosition(lfo, beats);
}

void PhaserEngine::setTempo(float beatsPerMinute)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative tempos.
    if (!(beatsPerMinute > 0.0f))
        return;
    for (dsp::Lfo& lfo : lfo_) {
        lfo.tempo = beatsPerMinute;
        // Tempo is a plain field, so the increment has to be recomputed by hand after it changes.
        lfo.increment = lfo.computeIncrement();
    }
}

void PhaserEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    // The inputs are copied because the dry signal is still read after the outputs are written,
    // and the buffers may be the same.
    dsp::SignalBuffer input[2];
    input[0].copyFrom(in[0]);
    input[1].copyFrom(inputChannels_ >= 2 ? in[1] : in[0]);

    // Capping the depth at 1 keeps E·v within the −1 to 1 that timeConstant expects.
    const float E = std::min(depth_.step(), 1.0f);
    alignas(16) float d[kBlockSize], f[kBlockSize];  // gliding sample by sample
    wet_.ramp(d);
    output_.ramp(f);
    for (dsp::Lfo& lfo : lfo_)
        lfo.setRate(speed_);  // a synced LFO keeps its note's increment
    const float m1 = lfo_[0].tick();
    // The second LFO advances even when both channels share the first, so their distance is intact
    // when sharing ends.
    const float m2 = lfo_[1].tick();
    const bool shared = relaxedLoad(mono) != 0;
    for (int32_t i = 0; i < outputChannels_; ++i) {
        const float v = (shared || i == 0) ? m1 : m2;
        const float* x = input[i < inputChannels_ ? i : 0].samples();
        float* y = out[i].samples();
        stages_[i].process(y, x, E * v);
        tone_[i].processInPlace(y);
        // At a wet gain of 0.5 the dry gain is 1 − 0.15 × 0.5 = 0.925; at 1 it is 0.85.
        for (int n = 0; n < kBlockSize; ++n)
            y[n] = (y[n] * d[n] + x[n] * (1.0f - dryReduction_ * d[n])) * f[n];
    }
}
