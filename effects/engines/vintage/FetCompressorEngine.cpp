#include "effects/engines/vintage/FetCompressorEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/Decibels.h"
#include "effects/core/RelaxedAccess.h"

namespace {

// The gain element is driven this much above the Input control.
constexpr float kInputOffsetDb = 24.0f;
// The input meters read 2 dB below the signal entering the gain element.
constexpr float kFetMeterOffsetDb = -2.0f;
// The side channel runs 6 dB hotter and returns 6 dB lower.
constexpr float kSideOffsetDb = 6.0f;
constexpr float kFetLevelFloorDb = -1000.0f;

}  // namespace

FetCompressorEngine::FetCompressorEngine()
{
    main_.setSampleRate(44100.0f, 2);
    mid_.setSampleRate(44100.0f, 1);
    side_.setSampleRate(44100.0f, 1);
    for (FetCompressorChannel* c : {&main_, &mid_, &side_}) {
        c->computeCoefficients();
        c->updateDetectorFilters();
        c->reset();
    }
    for (dsp::LevelMeter& m : meters_) {
        m.setSampleRate(44100.0f);
        m.setPpmMode(0);
    }
    parallel_.settle(0.0f);
    for (dsp::Oversampler& os : oversamplers_) {
        os.clearInterpolators();
        os.setFactor(2);
        os.reset();
    }
}

int32_t FetCompressorEngine::reset()
{
    main_.reset();
    mid_.reset();
    side_.reset();
    for (dsp::Oversampler& os : oversamplers_)
        os.reset();
    return 0;
}

void FetCompressorEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    rackRate_ = sampleRate;
    channelCount_ = engineChannels(inputChannels);
    const float internal = float(oversamplingFactor_) * sampleRate;
    main_.setSampleRate(internal, channelCount_);
    mid_.setSampleRate(internal, 1);
    side_.setSampleRate(internal, 1);
    for (FetCompressorChannel* c : {&main_, &mid_, &side_}) {
        c->computeCoefficients();
        c->updateDetectorFilters();
    }
    for (dsp::LevelMeter& m : meters_)
        m.setSampleRate(internal);
}

const EngineParamSpec* FetCompressorEngine::getParamInfo(EngineInfo& info)
{
    describeEngine(info, kFetCompressorParams, kFetCompressorParamCount);
    info.widensToStereo = false;
    info.latency = oversamplingFactor_ == 4   ? dsp::Oversampler::kLatency4x
                   : oversamplingFactor_ == 2 ? dsp::Oversampler::kLatency2x
                                              : 0;
    return info.params;
}

void FetCompressorEngine::updateSoloMutes()
{
    mid_.outputGain.setScaleA(sideSolo_ && !midSolo_ ? 0.0f : 1.0f);
    side_.outputGain.setScaleA(midSolo_ && !sideSolo_ ? 0.0f : 1.0f);
}

void FetCompressorEngine::applyParameter(int32_t index, float value, float position)
{
    switch (index) {
    case kInput:
        inputDb_ = value + kInputOffsetDb;
        main_.inputGain.setValue(dsp::dbToGain(inputDb_));
        mid_.inputGain.setValue(dsp::dbToGain(inputDb_));
        meters_[0].inputGain = dsp::dbToGain(inputDb_ + kFetMeterOffsetDb);
        break;
    case kOutput:
        outputLevel_ = dsp::dbToGain(value);
        main_.outputGain.setValue(outputLevel_);
        mid_.outputGain.setValue(outputLevel_);
        break;
    case kAttack:
        main_.attackPosition = mid_.attackPosition = position;
        main_.computeCoefficients();
        mid_.computeCoefficients();
        break;
    case kRelease:
        main_.releasePosition = mid_.releasePosition = position;
        main_.computeCoefficients();
        mid_.computeCoefficients();
        break;
    case kRatio:
        main_.ratio = mid_.ratio = static_cast<int32_t>(value);
        main_.computeCoefficients();
        mid_.computeCoefficients();
        break;
    case kSideInput:
        sideInputDb_ = value + kInputOffsetDb;
        side_.inputGain.setValue(dsp::dbToGain(sideInputDb_ + kSideOffsetDb));
        meters_[1].inputGain = dsp::dbToGain(sideInputDb_ + kFetMeterOffsetDb);
        break;
    case kSideOutput:
        side_.outputGain.setValue(dsp::dbToGain(value - kSideOffsetDb));
        sideOutputLevel_ = dsp::dbToGain(value);
        break;
    case kSideAttack:
        side_.attackPosition = position;
        side_.computeCoefficients();
        break;
    case kSideRelease:
        side_.releasePosition = position;
        side_.computeCoefficients();
        break;
    case kSideRatio:
        side_.ratio = static_cast<int32_t>(value);
        side_.computeCoefficients();
        break;
    case kMode: {
        const bool on = value > 0.5f;
        if (on != midSide_) {
            midSide_ = on;
            setSampleRate(rackRate_, channelCount_, channelCount_);
        }
        break;
    }
    case kParallel:
        parallel_.settle(position);
        break;
    case kMeterCalibration:
        for (dsp::LevelMeter& m : meters_)
            m.setCalibration(value);
        break;
    case kMeterCeiling:
        for (dsp::LevelMeter& m : meters_)
            m.setCeilingDb(value);
        break;
    case kMidSolo:
        midSolo_ = value > 0.5f;
        updateSoloMutes();
        break;
    case kSideSolo:
        sideSolo_ = value > 0.5f;
        updateSoloMutes();
        break;
    case kRevision:
        for (FetCompressorChannel* c : {&main_, &mid_, &side_}) {
            c->revision = static_cast<int32_t>(value);
            c->computeCoefficients();
        }
        break;
    case kMasterInLevel:
        masterInput_.setValue(dsp::dbToGain(value));
        break;
    case kMasterOutput:
        masterOutput_.setValue(dsp::dbToGain(value));
        break;
    case kHarmonics: {
        const float drive = position < 0.001f ? 0.001f : dsp::dbToGain(0.7f * value);
        for (FetCompressorChannel* c : {&main_, &mid_, &side_})
            for (dsp::HarmonicStage& h : c->harmonics)
                h.setBaseDrive(drive);
        break;
    }
    case kLfSens:
        for (FetCompressorChannel* c : {&main_, &mid_, &side_}) {
            c->lfSensitivity = value;
            c->updateDetectorFilters();
        }
        break;
    case kOversampling: {
        const int32_t setting = static_cast<int32_t>(value);
        oversamplingFactor_ = setting == 2 ? 4 : setting == 1 ? 2 : 1;
        if (oversamplingFactor_ > 1)
            for (dsp::Oversampler& os : oversamplers_)
                os.setFactor(oversamplingFactor_);
        setSampleRate(rackRate_, channelCount_, channelCount_);
        break;
    }
    case kOutLevelPostParallel:
        outputPostParallel_ = value > 0.5f;
        break;
    default:
        break;
    }
}

void FetCompressorEngine::core(float* const* out, const float* const* x)
{
    alignas(16) float wet[dsp::kBlockSize];
    alignas(16) float dryShare[dsp::kBlockSize];
    dsp::rampMixGains(parallel_, masterOutput_, wet, dryShare);
    for (int32_t c = 0; c < channelCount_; ++c)
        dry_[c].setFromBlock(x[c]);
    const float* dry[2] = {dry_[0].samples(), dry_[1].samples()};

    if (!midSideActive()) {
        const float w = outputPostParallel_ ? 1.0f : outputLevel_;
        for (int32_t c = 0; c < channelCount_; ++c)
            meters_[c].processBlock(dry[c]);
        main_.process(out, dry);
        dsp::blockScale(dryShare, w);
        for (int32_t c = 0; c < channelCount_; ++c) {
            dsp::blockBlend(out[c], dry[c], wet, dryShare);
            meters_[2 + c].processBlock(out[c]);
        }
        return;
    }

    // Mid/side: the two cells compress mid and side, then decode.
    alignas(16) float mid[dsp::kBlockSize], side[dsp::kBlockSize];
    alignas(16) float midOut[dsp::kBlockSize], sideOut[dsp::kBlockSize];
    for (int i = 0; i < dsp::kBlockSize; ++i) {
        mid[i] = (dry[0][i] + dry[1][i]) * 0.5f;
        side[i] = (dry[0][i] - dry[1][i]) * 0.5f;
    }
    meters_[0].processBlock(mid);
    meters_[1].processBlock(side);
    float* midOutPtr[1] = {midOut};
    float* sideOutPtr[1] = {sideOut};
    const float* midIn[1] = {mid};
    const float* sideIn[1] = {side};
    mid_.process(midOutPtr, midIn);
    side_.process(sideOutPtr, sideIn);
    const float w = outputPostParallel_ ? 1.0f : outputLevel_;
    const float wSide = outputPostParallel_ ? 1.0f : sideOutputLevel_;
    for (int i = 0; i < dsp::kBlockSize; ++i) {
        midOut[i] = midOut[i] * wet[i] + mid[i] * dryShare[i] * w;
        sideOut[i] = sideOut[i] * wet[i] + side[i] * dryShare[i] * wSide;
    }
    meters_[2].processBlock(midOut);
    meters_[3].processBlock(sideOut);
    dsp::blockSum(out[0], midOut, sideOut);
    dsp::blockDifference(out[1], midOut, sideOut);
}

void FetCompressorEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float m[dsp::kBlockSize];
    masterInput_.ramp(m);
    for (int32_t c = 0; c < channelCount_; ++c)
        dsp::blockProduct(input_[c].samples(), in[c].samples(), m);

    if (oversamplingFactor_ == 1) {
        float* o[2] = {out[0].samples(), channelCount_ > 1 ? out[1].samples() : nullptr};
        const float* x[2] = {input_[0].samples(), input_[1].samples()};
        core(o, x);
        return;
    }
    for (int32_t c = 0; c < channelCount_; ++c)
        oversamplers_[c].upsample(oversampled_[c], input_[c].samples());
    for (int32_t s = 0; s < oversamplingFactor_; ++s) {
        float* section[2] = {oversampled_[0] + 16 * s, oversampled_[1] + 16 * s};
        core(section, section);
    }
    for (int32_t c = 0; c < channelCount_; ++c) {
        if (oversamplers_[c].factor() == 4)
            oversamplers_[c].downsample4x(out[c].samples(), oversampled_[c]);
        else
            oversamplers_[c].downsample2x(out[c].samples(), oversampled_[c]);
    }
}

float FetCompressorEngine::levelDb(int32_t first) const
{
    if (midSideActive())
        return meters_[first].valueDb();
    if (channelCount_ == 2)
        return std::max(meters_[first].valueDb(), meters_[first + 1].valueDb());
    return std::max(meters_[first].valueDb(), kFetLevelFloorDb);
}

float FetCompressorEngine::getMeterValue(int32_t kind, const void*, int32_t)
{
    const bool ms = midSideActive();
    switch (kind) {
    case 0:
        return (ms ? mid_ : main_).takeGainReductionDb();
    case 1:
        return ms ? side_.takeGainReductionDb() : 0.0f;
    case 2:
        return levelDb(0);
    case 3:
        return ms ? meters_[1].valueDb() : 0.0f;
    case 4:
        return levelDb(2);
    case 5:
        return ms ? meters_[3].valueDb() : 0.0f;
    case 6:
        return (ms ? mid_ : main_).takeHarmonicsLevelDb();
    case 7:
        return ms ? side_.takeHarmonicsLevelDb() : 0.0f;
    default:
        return 0.0f;
    }
}

void FetCompressorEngine::setActiveState(int32_t state)
{
    relaxedStore(activeState, state);
}

void FetCompressorEngine::decayMeters(int32_t elapsedMs)
{
    for (dsp::LevelMeter& m : meters_)
        m.decayMs(elapsedMs);
}

EffectEngine* createFetCompressorEngine()
{
    return new (std::nothrow) FetCompressorEngine;
}
