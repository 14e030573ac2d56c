/*
 * Runs blocks of 16 samples through one amplifier chain whose filters, triode stages and gains are
 * blended between the designs of two slots. A control change lets the voicings rewrite their
 * slot's designs, then setMorph or updateMorphed blends them and the new filter coefficients
 * arrive through the two listener callbacks. process filters and boosts at the base rate, runs the
 * triodes and the filters between them at twice that rate, and returns to the base rate for the
 * output filters, Fireball shelf and power stage. Choosing another voicing clears the signal
 * memories and starts a fade-in.
 */
#include "effects/engines/amp/AmpMorphEngine.h"

#include <cmath>
#include <cstring>

#include "effects/engines/amp/AmpMorphVoicings.h"
#include "effects/dsp/BlockMath.h"
#include "effects/dsp/FactoredAnalogDesign.h"
#include "effects/engines/IntegerConversions.h"

namespace {

// Model of each amplifier (row) and channel (column); models without a
// voicing (4, 6–11, 14–22) leave the slot as it is.
constexpr int32_t kAmpChannelModels[17][3] = {
    {0, 0, 0},    {14, 1, 1},   {2, 2, 2},    {3, 3, 3},    {4, 5, 5},    {6, 7, 13},
    {8, 9, 10},   {11, 12, 12}, {15, 16, 17}, {18, 18, 18}, {19, 20, 20}, {21, 22, 22},
    {1, 1, 1},    {5, 5, 5},    {13, 13, 13}, {9, 9, 9},    {17, 17, 17},
};

// The length must match ownedVoicings_, and makeAmpMorphVoicing must know each entry, because the
// constructor uses its result without a null test. Entries stay below kModelCount, as model m is
// filed at index 2 + m.
constexpr int32_t kVoicedModels[7] = {0, 1, 2, 3, 5, 12, 13};

// Listener lanes: F0–F11 are 0–11, B0–B4 are 12–16.
constexpr int32_t kBiquadLane = 12;

}  // namespace

// Amplifier 5 on channel 2 gives model 13. Amplifier 1 on channel 0 gives 14, which has no
// voicing, so selectModel ignores it just as it ignores the -1 for a pair outside the table.
int32_t AmpMorphEngine::modelFor(int32_t amp, int32_t channel)
{
    if (amp < 0 || amp > 16 || channel < 0 || channel > 2)
        return -1;
    return kAmpChannelModels[amp][channel];
}

AmpMorphEngine::AmpMorphEngine() : lanes_(new Lane[2])
{
    for (size_t i = 0; i < ownedVoicings_.size(); ++i) {
        ownedVoicings_[i] = amp::makeAmpMorphVoicing(kVoicedModels[i]);
        ownedVoicings_[i]->engine = this;
        voicings_[size_t(2 + kVoicedModels[i])] = ownedVoicings_[i].get();
    }
    for (int32_t i = 0; i < kFirstOrderSections; ++i)
        firstOrder_[size_t(i)].setTargets(nullptr, nullptr, i, this, nullptr);
    for (int32_t i = 0; i < kBiquadSections; ++i) {
        if (i == 2)  // the inter-stage biquads take the coefficients directly
            biquads_[2].setTargets(&lanes_[0].interBiquad, &lanes_[1].interBiquad, kBiquadLane + 2,
                                   nullptr, nullptr);
        else
            biquads_[size_t(i)].setTargets(nullptr, nullptr, kBiquadLane + i, this, nullptr);
    }
    for (int c = 0; c < 2; ++c)
        for (int lane = 0; lane < 4; ++lane) {
            lanes_[c].inputBank.setSection(lane, {});
            lanes_[c].interBank.setSection(lane, {});
            lanes_[c].inputCascade.setSectionBypass(lane);
            lanes_[c].outputCascade.setSectionBypass(lane);
        }
    // Must be set before the first selectModel, since the voicings read these while they are
    // configured. The order is that of Control, so the 0.8 is the volume.
    controls_ = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.8f};
    // Both slots are still empty here, so this sets the rates without configuring a voicing; the
    // selections below then design at a known rate.
    setSampleRate(44100.0f, 1, 1);
    // Both slots go through the full selection, so that a new engine sounds
    // as the same settings do after any switching.
    selectModel(0, 0);
    selectModel(1, 0);
    // Each selectModel above ended in reset(), which leaves the ramp at 0; a new engine starts at
    // full level instead.
    ramp_ = 1.0f;
}

// Defined here because the header only forward-declares AmpMorphVoicing, and unique_ptr needs the
// complete type to delete it.
AmpMorphEngine::~AmpMorphEngine() = default;

const amp::AmpMorphVoicing* AmpMorphEngine::modelVoicing(int32_t model) const
{
    return model >= 0 && model < kModelCount ? voicings_[size_t(2 + model)] : nullptr;
}

float AmpMorphEngine::preampGain() const
{
    return gains_[kGin].value * (fireballOn_ != 0 ? fireballGain_ : 1.0f);
}

// Clears signal memories and restarts the fade-in, but leaves the controls, the chosen voicings
// and the Level glide as they are.
int32_t AmpMorphEngine::reset()
{
    for (int c = 0; c < 2; ++c) {
        Lane& l = lanes_[c];
        l.inputBank.reset();
        l.inputCascade.reset();
        l.interBank.reset();
        l.outputCascade.reset();
        l.interBiquad.reset();
        l.fireball.reset();
        l.oversampler.reset();
        l.power.reset();
        std::memset(l.work, 0, sizeof(l.work));
    }
    lowPass_.reset();
    t1_.reset();
    t2_.reset();
    ramp_ = 0.0f;
    return 0;
}

void AmpMorphEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    (void)outputChannels;
    const int32_t channels = engineChannels(inputChannels);
    if (sampleRate == sampleRate_ && channels == channels_)
        return;
    sampleRate_ = sampleRate;
    channels_ = channels;
    const float inner = 2.0f * sampleRate;
    for (int32_t i = 0; i < kFirstOrderSections; ++i) {
        // F6–F9, like B2 below, sit between the triode stages and run on the oversampled signal,
        // so they must be designed for the doubled rate or their corners would land an octave too
        // high.
        const float rate = i >= 6 && i <= 9 ? inner : sampleRate;
        firstOrder_[size_t(i)].prototypeA.sampleRate = firstOrder_[size_t(i)].prototypeB.sampleRate = rate;
    }
    for (int32_t i = 0; i < kBiquadSections; ++i) {
        const float rate = i == 2 ? inner : sampleRate;
        biquads_[size_t(i)].prototypeA.sampleRate = biquads_[size_t(i)].prototypeB.sampleRate = rate;
    }
    for (int c = 0; c < 2; ++c) {
        lanes_[c].fireball.sampleRate = sampleRate;
        lanes_[c].interBiquad.sampleRate = inner;
        lanes_[c].power.setSampleRate(sampleRate);
    }
    // Needs the new rate already written to both Fireball filters.
    designFireballShelf();
    t1_.sampleRate = t2_.sampleRate = inner;
    t1_.channelCount = t2_.channelCount = channels;
    lowPass_.setSampleRate(inner, channels);
    // Every design of both slots again at the new rate, the neutral ones and
    // the mode's included.
    for (int32_t slot = 0; slot < 2; ++slot)
        if (voicings_[size_t(slot)] != nullptr)
            configureSlot(slot);
    setMorph(morph_);
}

const EngineParamSpec* AmpMorphEngine::getParamInfo(EngineInfo& info)
{
    info.latency = kLatencySamples;
    return describeEngine(info, kAmpMorphParams, kAmpMorphParamCount, 0);
}

void AmpMorphEngine::applyParameter(int32_t index, float value, float position)
{
    // Both slots are refreshed because the morph may be sounding either of them. When both hold
    // the same model they share one voicing object, which is why the slot is passed to each
    // operation.
    const auto forBoth = [this](void (amp::AmpMorphVoicing::*op)(int32_t)) {
        for (int32_t slot = 0; slot < 2; ++slot)
            if (amp::AmpMorphVoicing* v = voicings_[size_t(slot)])
                (v->*op)(slot);
        updateMorphed();
    };
    switch (index) {
    case kModelA:
    case kModelB:
        selectModel(index - kModelA, wholeNumber(value));
        break;
    case kMorph:
        setMorph(position);
        break;
    case kDrive:
        controls_[kDriveControl] = position;
        forBoth(&amp::AmpMorphVoicing::applyDrive);
        break;
    case kBass:
    case kMid:
    case kHigh:
        // Relies on bass, mid and high standing in the same order in Row and Control: kMid gives
        // kBassControl + 1, which is kMidControl.
        controls_[size_t(kBassControl + (index - kBass))] = position;
        forBoth(&amp::AmpMorphVoicing::applyToneStack);
        break;
    case kPresence:
        controls_[kPresenceControl] = position;
        forBoth(&amp::AmpMorphVoicing::applyPresence);
        break;
    case kVolume:
        controls_[kVolumeControl] = position;
        forBoth(&amp::AmpMorphVoicing::applyVolume);
        break;
    case kMode1:
    case kMode2: {
        const int32_t slot = index - kMode1;
        // Stored before applyMode, so that a voicing asking for mode(slot) gets the new value.
        modes_[slot] = wholeNumber(value);
        if (amp::AmpMorphVoicing* v = voicings_[size_t(slot)])
            v->applyMode(slot);
        updateMorphed();
        break;
    }
    case kLevel:
        // Level is in decibels: -20 gives a gain of 0.1. Only the target changes here, and process
        // glides towards it.
        output_.setValue(std::pow(10.0f, value / 20.0f));
        break;
    case kAmpA:
    case kAmpB: {
        // Amplifier and channel rows alternate, so halving the offset gives the slot: kAmpB is two
        // rows after kAmpA and yields 1.
        const int32_t slot = (index - kAmpA) / 2;
        // Kept even when the pair has no voicing, so the next channel change combines with it:
        // amplifier 1 on channel 0 leaves the slot alone, then channel 1 selects model 1.
        amps_[slot] = wholeNumber(value);
        selectModel(slot, modelFor(amps_[slot], ampChannels_[slot]));
        break;
    }
    case kChannelA:
    case kChannelB: {
        const int32_t slot = (index - kChannelA) / 2;
        ampChannels_[slot] = wholeNumber(value);
        selectModel(slot, modelFor(amps_[slot], ampChannels_[slot]));
        break;
    }
    case kFireball:
        setFireball(position);
        break;
    case kFireballOn:
        setFireballOn(wholeNumber(value));
        break;
    default:
        break;
    }
}

void AmpMorphEngine::idle()
{
    dsp::logAnalogDesignRefusals();
}

// Returns early when the slot already holds this voicing, so repeating a selection neither clears
// the filters nor fades the sound.
void AmpMorphEngine::selectModel(int32_t slot, int32_t model)
{
    slot &= 1;
    amp::AmpMorphVoicing* voicing = model >= 0 && model < kModelCount ? voicings_[size_t(2 + model)] : nullptr;
    if (voicing == nullptr || voicing == voicings_[size_t(slot)])
        return;
    // Must come before configureSlot, which takes the voicing from this entry.
    voicings_[size_t(slot)] = voicing;
    configureSlot(slot);
    // The slots share one signal chain, so changing either clears all of its memories, and the
    // fade-in covers the jump to the new designs.
    reset();
    setMorph(morph_);
}

// Expects a voicing in the slot. It writes just this slot's designs, so the caller must follow
// with setMorph to make them heard.
void AmpMorphEngine::configureSlot(int32_t slot)
{
    for (int32_t i = 0; i < kFirstOrderSections; ++i) {
        amp::FirstOrderMorph& f = firstOrder_[size_t(i)];
        dsp::OnePoleFilter& p = slot == 0 ? f.prototypeA : f.prototypeB;
        // F0 and F6 rest as 15 Hz high-passes rather than passing everything, which holds back DC
        // at the input and again after the first triode stage.
        if (i == 0 || i == 6)
            p.setHighPass(kNeutralHighPassHz);
        else
            p.setPassThrough();
        f.dirty = 1;
    }
    for (amp::BiquadMorph& b : biquads_) {
        (slot == 0 ? b.prototypeA : b.prototypeB).setPassThrough();
        b.dirty = 1;
    }
    lowPass_.setCorner(slot, amp::RiseFallLowPass::kOffCorner);
    for (amp::MorphTriodeStage* t : {&t1_, &t2_}) {
        t->setOperatingPoint(slot, -2000.0f, 0.0f, 2000.0f);
        t->setDeviceModel(slot, amp::TriodeStage::baseCurve(), 47000.0f, 2.2e-7f, 2.2e-7f, 100000.0f);
    }
    for (amp::MorphedValue& g : gains_)
        g.setLinear(slot, 1.0f);
    amp::AmpMorphVoicing* v = voicings_[size_t(slot)];
    // The neutral designs above come first, or sections this voicing leaves alone would keep the
    // previous one's settings. Among these calls, the later one wins where two write the same
    // value.
    v->configure(slot);
    v->applyMode(slot);
    v->applyDrive(slot);
    v->applyToneStack(slot);
    v->applyPresence(slot);
    v->applyVolume(slot);
}

void AmpMorphEngine::setMorph(float morph)
{
    morph_ = morph;
    for (amp::FirstOrderMorph& f : firstOrder_)
        f.update(morph);
    for (amp::BiquadMorph& b : biquads_)
        b.update(morph);
    t1_.setMorph(morph);
    t2_.setMorph(morph);
    for (amp::MorphedValue& g : gains_)
        g.setMorph(morph);
    // Slot B's corner is heard too.
    lowPass_.setMorph(morph);
    refreshPowerDrive();
}

// The lighter path after a control change: it recomputes only the filter sections marked dirty,
// while setMorph recomputes them all.
void AmpMorphEngine::updateMorphed()
{
    for (amp::FirstOrderMorph& f : firstOrder_)
        if (f.dirty != 0)
            f.update(morph_);
    for (amp::BiquadMorph& b : biquads_)
        if (b.dirty != 0)
            b.update(morph_);
    refreshPowerDrive();
}

void AmpMorphEngine::refreshPowerDrive()
{
    // Gdrive sets how hard the power stage saturates, not its small-signal level.
    const float drive = gains_[kGdrive].value;
    for (int c = 0; c < 2; ++c) {
        lanes_[c].power.inputGain = drive;
        lanes_[c].power.outputGain = 1.0f / drive;
    }
}

// Moving the control also switches the boost, off at exactly 0 and on elsewhere. The separate
// switch keeps the stored gain, so it can bring back the last setting.
void AmpMorphEngine::setFireball(float normalized)
{
    setFireballOn(normalized != 0.0f ? 1 : 0);
    fireballGain_ = std::pow(10.0f, 0.35f * normalized);  // 1 .. 2.2387 (+7 dB)
    designFireballShelf();
}

void AmpMorphEngine::designFireballShelf()
{
    // g^0.4: up to +2.8 dB above the shelf's corner.
    lanes_[0].fireball.setHighShelf(kFireballShelfHz, std::pow(fireballGain_, 0.4f));
    lanes_[1].fireball.copyCoefficientsFrom(lanes_[0].fireball);
}

void AmpMorphEngine::setFireballOn(int32_t on)
{
    on = on != 0 ? 1 : 0;
    // Turning the Fireball control while it is on lands here, so the filter keeps its memory and
    // the sound runs on.
    if (on == fireballOn_)
        return;
    fireballOn_ = on;
    // The filter is not run while Fireball is off, so its memory would hold stale sound when it is
    // switched on again.
    lanes_[0].fireball.reset();
    lanes_[1].fireball.reset();
}

void AmpMorphEngine::firstOrderChanged(int32_t lane, const float* c)
{
    // Lanes 0–3 are the input bank, 4–5 the first two input cascade sections, 6–9 the inter-stage
    // bank and 10–11 the first two output cascade sections. Both channels are written, even in
    // mono.
    const dsp::FirstOrderCoefficients k{c[0], c[1], c[2]};
    for (int ch = 0; ch < 2; ++ch) {
        Lane& l = lanes_[ch];
        if (lane < 4)
            l.inputBank.setSection(lane, k);
        else if (lane < 6)
            l.inputCascade.setSectionFirstOrder(lane - 4, k);
        else if (lane < 10)
            l.interBank.setSection(lane - 6, k);
        else if (lane < 12)
            l.outputCascade.setSectionFirstOrder(lane - 10, k);
    }
}

void AmpMorphEngine::secondOrderChanged(int32_t lane, const float* c)
{
    const dsp::BiquadCoefficients k{c[0], c[1], c[2], c[3], c[4]};
    const int32_t section = lane - kBiquadLane;
    for (int ch = 0; ch < 2; ++ch) {
        Lane& l = lanes_[ch];
        // B0 and B1 follow F4 and F5 as cascade sections 2 and 3, and B3 and B4 follow F10 and F11
        // likewise. B2 has no listener, so section 2 does not occur here.
        if (section == 0 || section == 1)
            l.inputCascade.setSection(2 + section, k);
        else if (section == 3 || section == 4)
            l.outputCascade.setSection(section - 1, k);
    }
}

void AmpMorphEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels)
{
    (void)sidechainChannels;
    const int32_t channels = channels_;
    const bool finiteIn = dsp::blocksAreFinite(in[0].samples(), channels);
    const float preamp = preampGain();
    const float mid = gains_[kGmid].value;
    for (int32_t c = 0; c < channels; ++c) {
        Lane& l = lanes_[c];
        float* block = out[c].samples();
        std::memcpy(block, in[c].samples(), 16 * sizeof(float));
        l.inputBank.processBlock(block);
        l.inputCascade.processBlock(block);
        for (int i = 0; i < 16; ++i)
            block[i] *= preamp;
        l.oversampler.upsample(l.work, block);
    }
    Lane& a = lanes_[0];
    Lane& b = lanes_[1];
    // The triode stages and the low-pass take both channels in one call, which is why the
    // per-channel work is split into separate loops around them.
    t1_.process(a.work, b.work, 32);
    lowPass_.process(a.work, b.work);
    // The low-pass carries its memory from call to call, so the second half must follow the first.
    lowPass_.process(a.work + 16, b.work + 16);
    for (int32_t c = 0; c < channels; ++c) {
        Lane& l = lanes_[c];
        for (int half = 0; half < 2; ++half) {
            float* h = l.work + 16 * half;
            l.interBank.processBlock(h);
            l.interBiquad.processInPlace(h);
            for (int i = 0; i < 16; ++i)
                h[i] *= mid;
        }
    }
    t2_.process(a.work, b.work, 32);

    // Once per block: the start-up ramp and the Level glide.
    ramp_ = ramp_ >= 1.0f ? 1.0f : ramp_ + kStartupPerSecond / sampleRate_;
    float applied[16];
    output_.ramp(applied);
    if (ramp_ < 1.0f)
        dsp::blockScale(applied, ramp_);
    const float level = gains_[kGpa].value;
    for (int32_t c = 0; c < channels; ++c) {
        Lane& l = lanes_[c];
        float* block = out[c].samples();
        l.oversampler.downsample2x(block, l.work);
        l.outputCascade.processBlock(block);
        if (fireballOn_ != 0)
            l.fireball.processInPlace(block);
        l.power.process(block, level);
        dsp::blockMultiply(block, applied);
    }
    // The half-band filters would keep a NaN: every memory starts over after
    // such a block, without a new fade-in.
    if (!finiteIn) {
        // reset() zeroes the ramp, so it is put back afterwards and a fade already under way
        // carries on from where it was.
        const float ramp = ramp_;
        reset();
        ramp_ = ramp;
    }
}
