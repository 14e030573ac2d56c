/*
 * Runs one amplifier voicing at a time over blocks of samples. A parameter change stores a control
 * and asks the current voicing to write filter designs, triode settings and gain targets;
 * applyDesigns then copies the filter designs into both lanes, and those copies are what process
 * runs. selectVoicing returns the shared state to neutral before a new voicing writes to it, but
 * leaves that copy to its caller. process filters at the base rate, drives two triode stages at
 * twice the rate, then passes the output filters, the optional equaliser and the power stages.
 */
#include "effects/engines/amp/AmpModelEngine.h"

#include <cmath>
#include <cstring>

#include "effects/engines/amp/AmpModelVoicings.h"
#include "effects/engines/BlockFollow.h"
#include "effects/dsp/BlockMath.h"
#include "effects/dsp/FactoredAnalogDesign.h"
#include "effects/core/params/AmpModelParams.h"
#include "effects/engines/IntegerConversions.h"

namespace {

// Voicing index of each Amp Model (row) and Amp Channel 0, 1, 2 and above;
// Amp Model 0 has thirteen channels of its own.
constexpr int32_t kModelZeroChannels[13] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 4};
// Repeated entries mark models with fewer than three distinct channels. Voicings 37 and 38 appear
// in neither table, so only the Model row can select them.
constexpr int32_t kAmpChannelVoicings[11][3] = {
    {0, 0, 0},    {13, 14, 15}, {16, 17, 18}, {19, 20, 20}, {21, 21, 21}, {22, 22, 22},
    {23, 24, 25}, {29, 30, 30}, {31, 32, 32}, {33, 34, 34}, {35, 36, 36},
};
// The "Amp Channel" row (kAmpModelChannelRows) of each Amp Model.
constexpr int32_t kChannelRowOfModel[11] = {0, 1, 1, 2, 3, 3, 1, 2, 2, 2, 2};

// The constructor dereferences what makeAmpModelVoicing returns for each index, so an entry added
// here also needs a case there, and ownedVoicings_ must have the same length.
constexpr int32_t kVoicedIndices[6] = {29, 30, 33, 34, 37, 38};

// The gate's settings inside the amplifier.
constexpr float kGateThreshDb = -80.0f;
constexpr float kExpThreshDb = -32.0f;
constexpr float kGateRatio = 0.4f;
constexpr float kGateReleaseSeconds = 0.3f;


}  // namespace

// Amp Model 0 rejects channels above 12, while the other models fold any channel above 2 into the
// third column: model 7 gives 29 for channel 0 and 30 for channel 5.
int32_t AmpModelEngine::voicingFor(int32_t ampModel, int32_t ampChannel)
{
    if (ampModel < 0 || ampModel > 10 || ampChannel < 0)
        return -1;
    if (ampModel == 0)
        return ampChannel <= 12 ? kModelZeroChannels[ampChannel] : -1;
    return kAmpChannelVoicings[ampModel][ampChannel < 2 ? ampChannel : 2];
}

const EngineParamSpec* AmpModelEngine::channelRowFor(int32_t ampModel)
{
    // Clamped instead of refused, so the caller gets a valid row for any model number.
    if (ampModel < 0)
        ampModel = 0;
    if (ampModel > 10)
        ampModel = 10;
    return &kAmpModelChannelRows[kChannelRowOfModel[ampModel]];
}

// The order matters: the voicings need their engine pointer, the controls and a sample rate before
// selectVoicing runs one of them. setSampleRate finds current_ at -1 here and therefore designs
// nothing yet.
AmpModelEngine::AmpModelEngine() : lanes_(new Lane[2]), eq_(new GraphicEqBank)
{
    for (size_t i = 0; i < ownedVoicings_.size(); ++i) {
        ownedVoicings_[i] = amp::makeAmpModelVoicing(kVoicedIndices[i]);
        ownedVoicings_[i]->engine = this;
        voicings_[size_t(kVoicedIndices[i])] = ownedVoicings_[i].get();
    }
    for (Lane* l = lanes_.get(); l != lanes_.get() + 2; ++l)
        std::memset(l->work, 0, sizeof(l->work));
    controls_.fill(0.5f);
    controls_[kVolumeControl] = 0.8f;
    controls_[kBoostControl] = 0.0f;
    setSampleRate(44100.0f, 1, 1);
    selectVoicing(kStartVoicing);
    applyDesigns();
    // selectVoicing ended in reset(), which set the ramp to 0; a new engine starts at full level
    // instead.
    ramp_ = 1.0f;
    gate_.setParameter(AmpGateEngine::kGateThresh, kGateThreshDb, 0);
    gate_.setParameter(AmpGateEngine::kExpThresh, kExpThreshDb, 0);
    gate_.setParameter(AmpGateEngine::kRatio, kGateRatio, 0);
    gate_.setParameter(AmpGateEngine::kRelease, kGateReleaseSeconds, 0);
}

AmpModelEngine::~AmpModelEngine() = default;

const amp::AmpModelVoicing* AmpModelEngine::voicing(int32_t index) const
{
    return index >= 0 && index < kVoicingSlots ? voicings_[size_t(index)] : nullptr;
}

int32_t AmpModelEngine::reset()
{
    for (int c = 0; c < 2; ++c) {
        Lane& l = lanes_[c];
        l.inputBank.reset();
        l.inputCascade.reset();
        l.interBank.reset();
        l.interCascade.reset();
        l.outputCascade.reset();
        l.outputCascade2.reset();
        l.oversampler.reset();
        l.power.reset();
        std::memset(l.work, 0, sizeof(l.work));
    }
    t1_.reset();
    t2_.reset();
    gate_.reset();
    eq_->reset();
    // Starts the fade-in. At 44100 Hz each 16-sample block adds 205.1282 / 44100 = 0.00465, so
    // full level comes after about 215 blocks, or 78 ms. The gains and their targets are left as
    // they are.
    ramp_ = 0.0f;
    return 0;
}

void AmpModelEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    (void)outputChannels;
    const int32_t channels = engineChannels(inputChannels);
    // Written as a negated comparison so that a NaN rate is refused along with zero and negative
    // ones. An unchanged format returns early and costs no redesign.
    if (!(sampleRate > 0.0f) || (sampleRate == sampleRate_ && channels == channels_))
        return;
    sampleRate_ = sampleRate;
    channels_ = channels;
    const float inner = 2.0f * sampleRate;
    // Everything between the triode stages runs at twice the rate and is
    // designed there: the drive network and presence peak placed in B3 land
    // where the voicing puts them.
    for (int32_t i = 0; i < kFirstOrderDesigns; ++i)
        firstOrder_[size_t(i)].sampleRate = i >= 6 && i <= 9 ? inner : sampleRate;
    // The indices doubled here must match the sections that applyDesigns puts into interBank
    // (F6–F9) and interCascade (B2–B5).
    for (int32_t i = 0; i < kBiquadDesigns; ++i)
        biquads_[size_t(i)].sampleRate = i >= 2 && i <= 5 ? inner : sampleRate;
    for (int c = 0; c < 2; ++c)
        lanes_[c].power.setSampleRate(sampleRate);
    gate_.setSampleRate(sampleRate, channels, channels);
    eq_->setSampleRate(sampleRate, channels, channels);
    t1_.setSampleRate(inner, channels);
    t2_.setSampleRate(inner, channels);
    // Coefficients depend on the rate, so the current voicing has to write its designs again and
    // the lanes need the new copies.
    if (current_ >= 0) {
        runVoicing();
        applyDesigns();
    }
}

const EngineParamSpec* AmpModelEngine::getParamInfo(EngineInfo& info)
{
    info.latency = kLatencySamples;
    return describeEngine(info, kAmpModelParams, kAmpModelParamCount, 0);
}

const EngineParamSpec* AmpModelEngine::rowFor(int32_t index) const
{
    if (index < 0 || index >= kAmpModelParamCount)
        return nullptr;
    // The range of Amp Channel depends on the model in force, so the same normalized position can
    // mean another channel after Amp Model changes.
    return index == kAmpChannel ? channelRowFor(ampModel_) : &kAmpModelParams[index];
}

float AmpModelEngine::setParameterNormalized(int32_t index, float normalized, int32_t convertOnly)
{
    return applyNormalizedRow(rowFor(index), index, normalized, convertOnly);
}

// Answers the normalized position of the value. With convertOnly set it stops there and changes
// nothing. Level and the equaliser bands return early because they touch no filter design; the
// other rows go on to applyDesigns.
float AmpModelEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    const EngineParamSpec* row = rowFor(index);
    if (row == nullptr)
        return kNoParameterPosition;
    // A one-position row (Amp Channel under Amp Models 4 and 5) has no
    // span to divide by: every value is its only channel, at position 0.
    const float position = row->minimum == row->maximum ? (value = row->minimum, 0.0f) : row->normalize(value);
    if (convertOnly != 0)
        return position;
    amp::AmpModelVoicing* v = current_ >= 0 ? voicings_[size_t(current_)] : nullptr;
    const auto run = [v](void (amp::AmpModelVoicing::*op)()) {
        if (v != nullptr)
            (v->*op)();
    };
    switch (index) {
    case kAmpModel:
        // The model is remembered even if its slot is empty, in which case selectVoicing keeps the
        // old voicing playing. The channel is kept too: channel 12 of model 0 becomes voicing 30
        // when model 7 is chosen.
        ampModel_ = wholeNumber(value);
        selectVoicing(voicingFor(ampModel_, ampChannel_));
        break;
    case kAmpChannel:
        ampChannel_ = wholeNumber(value);
        selectVoicing(voicingFor(ampModel_, ampChannel_));
        break;
    case kDrive:
        controls_[kDriveControl] = position;
        run(&amp::AmpModelVoicing::applyDrive);
        break;
    case kBass:
    case kMid:
    case kMidFreq:
    case kTreble:
        // Relies on the rows and the controls being declared in the same order: kMid is one past
        // kBass, so it lands on kBassControl + 1 = kMidControl. The two cases below work the same
        // way.
        controls_[size_t(kBassControl + (index - kBass))] = position;
        run(&amp::AmpModelVoicing::applyToneStack);
        break;
    case kDensity:
    case kPresence:
        controls_[size_t(kDensityControl + (index - kDensity))] = position;
        run(&amp::AmpModelVoicing::applyPresence);
        break;
    case kVolume:
    case kBoost:
        controls_[size_t(kVolumeControl + (index - kVolume))] = position;
        run(&amp::AmpModelVoicing::applyVolume);
        break;
    case kMode1:
    case kMode2:
    case kMode3:
    case kMode4:
    case kMode5:
        // Modes are stored as whole numbers and not as positions, since the voicings compare them
        // with 0.
        modes_[size_t(index - kMode1)] = wholeNumber(value);
        run(&amp::AmpModelVoicing::applyMode);
        break;
    case kLevel:
        // Uses the value in dB, not the position: -20 dB becomes a factor of 0.1. output_ glides
        // towards it.
        output_.setValue(std::pow(10.0f, value / 20.0f));
        return position;
    case kModel:
        // Picks a slot directly and leaves ampModel_ and ampChannel_ alone, so those two may name
        // a different voicing from the one playing.
        selectVoicing(wholeNumber(value));
        break;
    // The bank's parameters 0 and 1 are its Model and Level, hence the offset of 2: EQ3 goes to
    // parameter 5. Bands are stored even while the equaliser is off.
    default:
        // EQ0–EQ7: the bank's Band0–Band7, same position.
        eq_->setParameterNormalized(2 + (index - kEq0), position, 0);
        return position;
    }
    applyDesigns();
    return position;
}

void AmpModelEngine::idle()
{
    dsp::logAnalogDesignRefusals();
}

void AmpModelEngine::setGain(int32_t g, float value)
{
    // Moves only the target; process glides the audible gain towards it, so a control change does
    // not step.
    targets_[size_t(g)] = value;
}

void AmpModelEngine::setPowerStages(float inputGain, float outputGain)
{
    // Both lanes are set even in mono, so a later change to two channels finds the second one
    // ready.
    for (int c = 0; c < 2; ++c) {
        lanes_[c].power.inputGain = inputGain;
        lanes_[c].power.outputGain = outputGain;
    }
}

void AmpModelEngine::setEqualiserOn(bool on)
{
    eqOn_ = on;
    if (on) {
        eq_->setParameterNormalized(0, 0.0f, 0);  // Model: its first value
        eq_->setParameter(1, 0.0f, 0);            // Level: 0 dB
    }
}

// Needs current_ to be a filled slot. configure comes first because the other steps use what it
// stores, such as the stage gain read by applyDrive, and applyVolume comes last so that it can
// replace a provisional gain set by configure.
void AmpModelEngine::runVoicing()
{
    amp::AmpModelVoicing* v = voicings_[size_t(current_)];
    v->configure();
    v->applyDrive();
    v->applyToneStack();
    v->applyPresence();
    v->applyMode();
    v->applyVolume();
}

// Choosing the current voicing again returns at once, so it causes no reset and no new fade-in.
void AmpModelEngine::selectVoicing(int32_t index)
{
    if (index < 0 || index >= kVoicingSlots || voicings_[size_t(index)] == nullptr || index == current_)
        return;
    // A voicing writes only the sections it uses; without this, the rest would keep filtering with
    // the previous voicing's designs.
    for (dsp::OnePoleFilter& f : firstOrder_)
        f.setPassThrough();
    for (dsp::Biquad& b : biquads_)
        b.setPassThrough();
    for (amp::TriodeStage* t : {&t1_, &t2_}) {
        t->setOperatingPoint(-2000.0f, 0.0f, 2000.0f);
        t->setNetwork(220000.0f, 1.0f, 2.2e-7f, 100000.0f);
    }
    // Setting the smoothed values as well keeps the new voicing from gliding out of the old one's
    // gains. They start at 1 and approach the new targets under the fade-in that reset() starts.
    for (int32_t g : {kGin, kGmid, kGpa})
        targets_[size_t(g)] = smoothed_[size_t(g)] = 1.0f;
    eqOn_ = false;
    // Must be set before runVoicing, which looks the voicing up through current_.
    current_ = index;
    runVoicing();
    reset();
}

void AmpModelEngine::applyDesigns()
{
    const auto first = [this](int32_t i) {
        const dsp::OnePoleFilter& f = firstOrder_[size_t(i)];
        return dsp::FirstOrderCoefficients{f.b0, f.b1, f.a1};
    };
    const auto second = [this](int32_t i) { return biquads_[size_t(i)].coefficients(); };
    for (int c = 0; c < 2; ++c) {
        Lane& l = lanes_[c];
        for (int k = 0; k < 4; ++k) {
            l.inputBank.setSection(k, first(k));
            l.interBank.setSection(k, first(6 + k));
            l.interCascade.setSection(k, second(2 + k));
            l.outputCascade2.setSection(k, second(8 + k));
        }
        // The first two sections of this cascade and of outputCascade take first-order designs,
        // the last two take biquads.
        l.inputCascade.setSectionFirstOrder(0, first(4));
        l.inputCascade.setSectionFirstOrder(1, first(5));
        l.inputCascade.setSection(2, second(0));
        l.inputCascade.setSection(3, second(1));
        l.outputCascade.setSectionFirstOrder(0, first(10));
        l.outputCascade.setSectionFirstOrder(1, first(11));
        l.outputCascade.setSection(2, second(6));
        l.outputCascade.setSection(3, second(7));
    }
}

void AmpModelEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels)
{
    (void)sidechainChannels;
    // Tested before anything is written, because out may be the same memory as in; the memmove
    // below allows for that too.
    const bool finiteIn = dsp::blocksAreFinite(in[0].samples(), channels_);
    // The gate is not in the signal path; its detector follows the input so
    // that its meter tells how open it would be.
    gate_.detect(in);

    // Stepped once per block, so these three gains are constant within a block.
    for (int32_t g : {kGin, kGmid, kGpa})
        followTarget(smoothed_[size_t(g)], targets_[size_t(g)], kGainGlide);
    const int32_t channels = channels_;
    const float gin = smoothed_[kGin];
    const float gmid = smoothed_[kGmid];
    for (int32_t c = 0; c < channels; ++c) {
        Lane& l = lanes_[c];
        float* block = out[c].samples();
        std::memmove(block, in[c].samples(), dsp::kBlockSize * sizeof(float));
        l.inputBank.processBlock(block);
        l.inputCascade.processBlock(block);
        for (int i = 0; i < dsp::kBlockSize; ++i)
            block[i] *= gin;
        l.oversampler.upsample(l.work, block);
    }
    Lane& a = lanes_[0];
    Lane& b = lanes_[1];
    t1_.process(a.work, b.work, 32);
    for (int32_t c = 0; c < channels; ++c) {
        Lane& l = lanes_[c];
        // The filters take 16 samples at a time, and the doubled rate makes 32 of each block.
        for (int half = 0; half < 2; ++half) {
            float* h = l.work + 16 * half;
            l.interBank.processBlock(h);
            l.interCascade.processBlock(h);
            for (int i = 0; i < dsp::kBlockSize; ++i)
                h[i] *= gmid;
        }
    }
    t2_.process(a.work, b.work, 32);
    for (int32_t c = 0; c < channels; ++c)
        lanes_[c].oversampler.downsample2x(out[c].samples(), lanes_[c].work);

    ramp_ = ramp_ >= 1.0f ? 1.0f : ramp_ + kStartupPerSecond / sampleRate_;
    float applied[dsp::kBlockSize];
    // Run on each block, whether or not the fade-in is active, so that a Level change keeps
    // gliding.
    output_.ramp(applied);
    if (ramp_ < 1.0f)
        dsp::blockScale(applied, ramp_);

    for (int32_t c = 0; c < channels; ++c) {
        Lane& l = lanes_[c];
        l.outputCascade.processBlock(out[c].samples());
        l.outputCascade2.processBlock(out[c].samples());
    }
    if (eqOn_) {
        eq_->process(scratch_, out, 0);
        for (int32_t c = 0; c < channels; ++c)
            out[c].copyFrom(scratch_[c]);
    }
    const float level = smoothed_[kGpa];
    for (int32_t c = 0; c < channels; ++c) {
        float* block = out[c].samples();
        lanes_[c].power.process(block, level);
        // Level and the fade-in act after the power stage, so they change loudness without
        // changing how hard it is driven.
        dsp::blockMultiply(block, applied);
    }
    // The half-band filters would keep a NaN: every memory starts over after
    // such a block, without a new fade-in.
    if (!finiteIn) {
        const float ramp = ramp_;
        reset();
        ramp_ = ramp;
    }
}

float AmpModelEngine::getMeterValue(int32_t kind, const void* data, int32_t count)
{
    if (kind != 0)
        return 0.0f;
    return std::pow(10.0f, 0.05f * gate_.getMeterValue(0, data, count));
}
