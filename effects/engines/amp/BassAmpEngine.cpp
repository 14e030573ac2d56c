/*
 * Runs a bass amplifier block by block: input gain, DC blocker, first clipper, output gain, tone
 * cascade, low-end cascade, second clipper. applyParameter stores targets or redesigns filter
 * sections, and process moves the gliding knobs towards their targets. Filters are designed
 * through the shared design_ object, whose result has to be taken before the next design
 * overwrites it.
 */
#include "effects/engines/amp/BassAmpEngine.h"

#include <cmath>

#include "effects/dsp/BlockMath.h"

namespace {

constexpr int32_t kAmplifierGroup = 0;
constexpr float kBassCorner = 40.0f;         // Hz, the bass shelf
constexpr float kTrebleCentre = 250.0f;      // Hz: the treble corner is 250·c or 250/c
constexpr float kDcBlockFrequency = 10.0f;   // Hz
constexpr float kLowCutFrequency = 36.0f;    // Hz, two sections
constexpr float kLowCutDamping = 1.42f;
constexpr float kUltraHiFrequency = 3400.0f; // Hz
constexpr float kUltraHiGain = 3.16f;        // +10 dB

// The midrange selector: centre frequency (Hz) and the Q at either end of the knob.
struct MidBand
{
    float frequency;
    float q;
};
constexpr MidBand kMidBands[5] = {
    {250.0f, 0.83333f}, {520.0f, 1.73f}, {920.0f, 1.52f}, {1600.0f, 2.38f}, {2800.0f, 1.64f}};
constexpr float kWidestQ = 0.3f;   // at the knob's centre

}  // namespace

BassAmpEngine::BassAmpEngine()
{
    // All three knobs start at their centre, where the bass and treble gains are 1 and the
    // midrange peak is 0 dB.
    bass_.settle(0.5f);
    treble_.settle(0.5f);
    midrange_.settle(0.5f);
    for (Channel& c : channels_) {
        c.first.setShape(dsp::SoftClipper::kQuadraticKnee, 1.0f, -1.0f, 0.5f, -0.5f);
        c.second.setShape(dsp::SoftClipper::kQuadraticKnee, 1.0f, -1.0f, 0.5f, -0.5f);
        // The lanes are filter sections. tone holds bass/treble, midrange, Ultra Hi and the Ultra
        // Lo cut in 0 to 3; lowEnd holds the Ultra Lo boost in 0 and the two low cuts in 1 and 2,
        // with 3 unused.
        for (int lane = 0; lane < dsp::SimdBiquadCascade::kLanes; ++lane) {
            c.tone.setSectionBypass(lane);
            c.lowEnd.setSectionBypass(lane);
        }
    }
    // Comes last because it designs the filters from the knob values settled above.
    setSampleRate(44100.0f, 2, 2);
}

int32_t BassAmpEngine::reset()
{
    // A reset engine starts at its settings, not on its way to them.
    played_ = false;
    // Bass and treble share one section, so both settle and are redesigned together even if only
    // one was moving.
    if (bass_.moving() || treble_.moving()) {
        bass_.settle(bass_.target);
        treble_.settle(treble_.target);
        applyBassTreble();
    }
    if (midrange_.moving()) {
        midrange_.settle(midrange_.target);
        applyMidrange();
    }
    for (Channel& c : channels_) {
        c.tone.reset();
        c.lowEnd.reset();
        c.dcBlock.reset();
    }
    return 0;
}

void BassAmpEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    sampleRate_ = sampleRate;
    inputs_ = engineChannels(inputChannels);
    outputs_ = engineChannels(outputChannels);
    design_.sampleRate = sampleRate;
    shelf_.sampleRate = sampleRate;
    design_.setHighPass(kLowCutFrequency, kLowCutDamping);
    // Copied out because applyBassTreble below reuses design_.
    const dsp::BiquadCoefficients lowCut = design_.coefficients();
    for (Channel& c : channels_) {
        c.dcBlock.sampleRate = sampleRate;
        c.dcBlock.setHighPass(kDcBlockFrequency);
        c.lowEnd.setSection(1, lowCut);
        c.lowEnd.setSection(2, lowCut);
        c.lowEnd.setSectionBypass(3);
    }
    // Coefficients depend on the sample rate, so each section is designed again after both
    // designers have received the new one.
    applyBassTreble();
    applyMidrange();
    applyUltraHi();
    applyUltraLo();
}

const EngineParamSpec* BassAmpEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = false;
    info.latency = kLatencySamples;
    return describeEngine(info, kBassAmpParams, kBassAmpParamCount, kAmplifierGroup);
}

void BassAmpEngine::applyParameter(int32_t index, float value, float p)
{
    switch (index) {
    case kGain:
        // From 0.09 at zero to 14 · 0.63 + 0.09 = 8.91 at full. Only the target changes here;
        // process ramps towards it.
        inputTarget_ = (std::pow(15.0f, p) - 1.0f) * 0.63f + 0.09f;
        break;
    case kMaster:
        // From 0.008 to 0.792, on the same taper.
        outputTarget_ = (std::pow(15.0f, p) - 1.0f) * 0.056f + 0.008f;
        break;
    case kBass:
        // The second argument is true until the first block after construction or reset has been
        // processed.
        bass_.setTarget(p, !played_);
        applyBassTreble();
        break;
    case kTreble:
        treble_.setTarget(p, !played_);
        applyBassTreble();
        break;
    case kMidrange:
        midrange_.setTarget(p, !played_);
        applyMidrange();
        break;
    case kMidFreq:
        midFrequency_ = static_cast<int32_t>(value);
        applyMidrange();
        break;
    case kUltraHi:
        ultraHi_ = static_cast<int32_t>(value) != 0;
        applyUltraHi();
        break;
    case kUltraLo:
        ultraLo_ = static_cast<int32_t>(value) != 0;
        applyUltraLo();
        break;
    default:
        break;
    }
}

// Designs from the knobs' current positions, not their targets, so process can call it at each
// step of a glide. Both bass branches give a gain of 1 at 0.5, which keeps the curve continuous
// there.
void BassAmpEngine::applyBassTreble(bool glide)
{
    const float bass = bass_.current;
    const float treble = treble_.current;
    // Bass: up to +11 dB above the centre, down to −7.5 dB below it.
    const float bassGain = bass >= 0.5f ? std::pow(10.0f, (bass - 0.5f) * 2.2f)
                                        : std::pow(10.0f, bass * 1.5f - 0.75f);
    // Treble ±18 dB; the corner moves with the gain, so a boost and a cut
    // at the ends share one corner (250 · 7.94 = about 1985 Hz).
    const float trebleGain = std::pow(10.0f, treble * 1.8f - 0.9f);
    // The corner is 250 Hz at the centre and rises towards both ends. Knob positions 0.25 and 0.75
    // give gains of about 0.355 and 2.82 and the same corner, near 705 Hz.
    const float trebleCorner = treble >= 0.5f ? kTrebleCentre * trebleGain : kTrebleCentre / trebleGain;
    design_.setDualShelf(kBassCorner, bassGain, trebleCorner, trebleGain);
    toneSection_ = design_.coefficients();
    for (Channel& c : channels_) {
        if (glide)
            c.tone.setSectionGliding(0, toneSection_);
        else
            c.tone.setSection(0, toneSection_);
    }
}

void BassAmpEngine::applyMidrange(bool glide)
{
    const float midrange = midrange_.current;
    // The index is clamped to 0..4, so an out-of-range selector value cannot read past the table.
    const MidBand& band = kMidBands[midFrequency_ < 0 ? 0 : midFrequency_ > 4 ? 4 : midFrequency_];
    // The peak is widest at the centre and narrows to the band's Q toward both ends.
    const float q = midrange >= 0.5f ? kWidestQ + 2.0f * (midrange - 0.5f) * (band.q - kWidestQ)
                                     : band.q + 2.0f * midrange * (kWidestQ - band.q);
    // The knob spans −15 to +15 dB. In the 520 Hz band, 0.25 and 0.75 give −7.5 and +7.5 dB, both
    // with a Q of about 1.02, halfway between 0.3 and 1.73.
    design_.setPeak(midrange * 30.0f - 15.0f, band.frequency, q);
    for (Channel& c : channels_) {
        if (glide)
            c.tone.setSectionGliding(1, design_.coefficients());
        else
            c.tone.setSection(1, design_.coefficients());
    }
}

void BassAmpEngine::applyUltraHi()
{
    for (Channel& c : channels_) {
        if (ultraHi_) {
            shelf_.setHighShelf(kUltraHiFrequency, kUltraHiGain);
            c.tone.setSectionFirstOrder(2, shelf_.coefficients());
        } else {
            c.tone.setSectionBypass(2);
        }
    }
}

// One switch drives two peaks in different cascades, a cut at 500 Hz and a boost at 40 Hz, so both
// have to be bypassed together when it goes off.
void BassAmpEngine::applyUltraLo()
{
    if (!ultraLo_) {
        for (Channel& c : channels_) {
            c.tone.setSectionBypass(3);
            c.lowEnd.setSectionBypass(0);
        }
        return;
    }
    design_.setPeak(-10.0f, 500.0f, 0.9f);
    // Taken as a copy before the next setPeak replaces the design.
    const dsp::BiquadCoefficients cut = design_.coefficients();
    design_.setPeak(7.0f, 40.0f, 0.4f);
    const dsp::BiquadCoefficients boost = design_.coefficients();
    for (Channel& c : channels_) {
        c.tone.setSection(3, cut);
        c.lowEnd.setSection(0, boost);
    }
}

void BassAmpEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    played_ = true;
    // Stepped on its own line so that both knobs advance in each block. Written as one condition
    // with bass first, the short circuit would skip the treble step whenever bass moved.
    const bool bassOrTreble = bass_.step();
    if (treble_.step() || bassOrTreble)
        applyBassTreble(true);
    if (midrange_.step())
        applyMidrange(true);
    // Gain and Master glide sample by sample: a block-rate staircase would
    // add images of every tone around multiples of rate/16.
    alignas(16) float inputGain[dsp::kBlockSize], outputGain[dsp::kBlockSize];
    followTargetRamp(inputGain_, inputTarget_, inputGain);
    followTargetRamp(outputGain_, outputTarget_, outputGain);
    for (int32_t i = 0; i < inputs_; ++i) {
        Channel& c = channels_[static_cast<size_t>(i)];
        float* block = out[i].samples();
        dsp::blockProduct(block, in[i].samples(), inputGain);
        // Removes any offset before the clipper, where it would make one half of the wave clip
        // sooner than the other.
        c.dcBlock.processInPlace(block);
        c.first.process(block, dsp::kBlockSize);
        // Master acts between the two clippers, so it also sets how hard the second one is driven,
        // after the tone sections have shaped the signal.
        dsp::blockMultiply(block, outputGain);
        c.tone.processBlock(block);
        c.lowEnd.processBlock(block);
        c.second.process(block, dsp::kBlockSize);
    }
}
