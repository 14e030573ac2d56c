#include "effects/engines/vintage/OptoCompressorEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/dsp/BlockMath.h"
#include "effects/core/RelaxedAccess.h"

namespace {

constexpr float kOptoLevelFloorDb = -1000.0f;

}  // namespace

OptoCompressorEngine::OptoCompressorEngine()
{
    inLevel_.settle(1.0f);
    parallel_.settle(0.0f);
    output_.settle(0.0f);
    for (dsp::Oversampler& os : oversamplers_) {
        os.clearInterpolators();
        os.setFactor(2);
    }
    main_.setSampleRate(44100.0f, 2);
    mid_.setSampleRate(44100.0f, 1);
    side_.setSampleRate(44100.0f, 1);
    for (dsp::LevelMeter& m : meters_)
        m.setSampleRate(44100.0f);
    reset();
    for (dsp::LevelMeter& m : meters_)
        m.setPpmMode(0);
}

int32_t OptoCompressorEngine::reset()
{
    main_.reset();
    mid_.reset();
    side_.reset();
    for (dsp::Oversampler& os : oversamplers_)
        os.reset();
    return 0;
}

void OptoCompressorEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    sampleRate_ = sampleRate;
    channelCount_ = engineChannels(inputChannels);
    const float internal = float(oversamplingFactor_) * sampleRate;
    main_.setSampleRate(internal, channelCount_);
    mid_.setSampleRate(internal, 1);
    side_.setSampleRate(internal, 1);
    for (dsp::LevelMeter& m : meters_)
        m.setSampleRate(internal);
}

const EngineParamSpec* OptoCompressorEngine::getParamInfo(EngineInfo& info)
{
    describeEngine(info, kOptoCompressorParams, kOptoCompressorParamCount);
    info.widensToStereo = false;
    info.latency = oversamplingFactor_ == 4   ? dsp::Oversampler::kLatency4x
                   : oversamplingFactor_ == 2 ? dsp::Oversampler::kLatency2x
                                              : 0;
    return info.params;
}

void OptoCompressorEngine::updateSoloMutes()
{
    mid_.outputGain.setScaleA(sideSolo_ && !midSolo_ ? 0.0f : 1.0f);
    side_.outputGain.setScaleA(midSolo_ && !sideSolo_ ? 0.0f : 1.0f);
}

void OptoCompressorEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kGain:
        main_.setOutputGain(n);
        mid_.setOutputGain(n);
        break;
    case kPeakReduction:
        main_.setPeakReduction(n);
        mid_.setPeakReduction(n);
        break;
    case kCompLimit:
        main_.limit = mid_.limit = static_cast<int32_t>(value);
        break;
    case kSideGain:
        side_.setOutputGain(n);
        break;
    case kSidePeakReduction:
        side_.setPeakReduction(n);
        break;
    case kSideCompLimit:
        side_.limit = static_cast<int32_t>(value);
        break;
    case kModel:
        for (OptoChannel* c : {&main_, &mid_, &side_}) {
            c->model = static_cast<int32_t>(value);
            c->setUpModel();
        }
        break;
    case kInLevel:
        inLevel_.settle(std::pow(10.0f, value / 20.0f));
        break;
    case kMidSideMode:
        midSide_ = value > 0.5f;
        break;
    case kSidechain:
        for (OptoChannel* c : {&main_, &mid_, &side_}) {
            c->emphasis = 1.0f - n;
            c->updateSidechainFilters();
        }
        break;
    case kParallel:
        parallel_.settle(n);
        break;
    case kOutput:
        output_.settle(std::pow(10.0f, value / 20.0f));
        break;
    case kMeterCalibration:
        for (dsp::LevelMeter& m : meters_)
            m.setCalibration(value);
        break;
    case kMeterCeiling:
        for (dsp::LevelMeter& m : meters_)
            m.setCeilingDb(value);
        break;
    case kHarmonics: {
        const float drive = n < 0.001f ? 0.02f : std::pow(10.0f, value / 20.0f);
        mid_.colourDrive = side_.colourDrive = drive;
        break;
    }
    case kMidSolo:
        midSolo_ = value > 0.5f;
        updateSoloMutes();
        break;
    case kSideSolo:
        sideSolo_ = value > 0.5f;
        updateSoloMutes();
        break;
    case kOversampling: {
        const int32_t setting = static_cast<int32_t>(value);
        oversamplingFactor_ = setting == 1 ? 2 : setting == 2 ? 4 : 1;
        if (oversamplingFactor_ > 1)
            for (dsp::Oversampler& os : oversamplers_)
                os.setFactor(oversamplingFactor_);
        setSampleRate(sampleRate_, channelCount_, channelCount_);
        break;
    }
    case kTimeConstantModifier:
        for (OptoChannel* c : {&main_, &mid_, &side_}) {
            c->timeScale = std::exp2(2.0f * value);
            c->computeTimeConstants();
        }
        break;
    default:
        break;
    }
}

void OptoCompressorEngine::core(float* const* out, const float* const* x)
{
    float* c0 = colour_[0].samples();
    float* c1 = colour_[1].samples();
    colour_[0].setFromBlock(x[0]);
    mid_.applyColour(c0);
    if (channelCount_ > 1) {
        colour_[1].setFromBlock(x[1]);
        side_.applyColour(c1);
    }

    if (midSide_ && channelCount_ == 2) {
        alignas(16) float mid[dsp::kBlockSize], side[dsp::kBlockSize];
        alignas(16) float a[dsp::kBlockSize], b[dsp::kBlockSize];
        for (int i = 0; i < dsp::kBlockSize; ++i) {
            mid[i] = (c0[i] + c1[i]) * 0.5f;
            side[i] = (c0[i] - c1[i]) * 2.0f;
        }
        meters_[0].processBlock(mid);
        meters_[1].processBlock(side);
        const float* midIn[1] = {mid};
        const float* sideIn[1] = {side};
        float* aOut[1] = {a};
        float* bOut[1] = {b};
        mid_.process(aOut, midIn, 0);
        side_.process(bOut, sideIn, 0);
        // The side cell saw its signal 12 dB hotter than (c0 − c1)/2.
        dsp::blockScale(b, 0.25f);
        meters_[2].processBlock(a);
        meters_[3].processBlock(b);
        dsp::blockSum(out[0], a, b);
        dsp::blockDifference(out[1], a, b);
        return;
    }

    meters_[0].processBlock(c0);
    if (channelCount_ > 1)
        meters_[1].processBlock(c1);
    const float* cells[2] = {c0, c1};
    main_.process(out, cells, 0);
    meters_[2].processBlock(out[0]);
    if (channelCount_ > 1)
        meters_[3].processBlock(out[1]);
}

void OptoCompressorEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float b[dsp::kBlockSize];
    inLevel_.ramp(b);
    alignas(16) float wet[dsp::kBlockSize];
    alignas(16) float dry[dsp::kBlockSize];
    dsp::rampMixGains(parallel_, output_, wet, dry);
    const int32_t n = channelCount_;
    for (int32_t c = 0; c < n; ++c)
        dsp::blockProduct(input_[c].samples(), in[c].samples(), b);

    if (oversamplingFactor_ == 1) {
        float* o2[2] = {out[0].samples(), n > 1 ? out[1].samples() : nullptr};
        const float* x[2] = {input_[0].samples(), input_[1].samples()};
        core(o2, x);
    } else {
        for (int32_t c = 0; c < n; ++c)
            oversamplers_[c].upsample(oversampled_[c], input_[c].samples());
        for (int32_t s = 0; s < oversamplingFactor_; ++s) {
            for (int32_t c = 0; c < n; ++c)
                section_[c][0].setFromBlock(oversampled_[c] + 16 * s);
            float* results[2] = {section_[0][1].samples(), section_[1][1].samples()};
            const float* sections[2] = {section_[0][0].samples(), section_[1][0].samples()};
            core(results, sections);
            for (int32_t c = 0; c < n; ++c)
                std::copy_n(section_[c][1].samples(), 16, oversampled_[c] + 16 * s);
        }
        for (int32_t c = 0; c < n; ++c) {
            if (oversamplers_[c].factor() == 4)
                oversamplers_[c].downsample4x(out[c].samples(), oversampled_[c]);
            else
                oversamplers_[c].downsample2x(out[c].samples(), oversampled_[c]);
            // The dry part keeps the wet part's latency.
            oversamplers_[c].delayInPlace(input_[c].samples());
        }
    }
    for (int32_t c = 0; c < n; ++c)
        dsp::blockBlend(out[c].samples(), input_[c].samples(), wet, dry);
}

float OptoCompressorEngine::getMeterValue(int32_t kind, const void*, int32_t)
{
    const bool ms = midSide_;
    auto level = [&](int32_t first) {
        if (ms)
            return meters_[first].valueDb();
        if (channelCount_ == 2)
            return std::max(meters_[first].valueDb(), meters_[first + 1].valueDb());
        return std::max(meters_[first].valueDb(), kOptoLevelFloorDb);
    };
    switch (kind) {
    case 0:
        return (ms ? mid_ : main_).takeGainReductionDb();
    case 1:
        return ms ? side_.takeGainReductionDb() : 0.0f;
    case 2:
        return level(0);
    case 3:
        return ms ? meters_[1].valueDb() : 0.0f;
    case 4:
        return level(2);
    case 5:
        return ms ? meters_[3].valueDb() : 0.0f;
    case 6:
        return mid_.colourLevelDb();
    case 7:
        return side_.colourLevelDb();
    default:
        return 0.0f;
    }
}

void OptoCompressorEngine::setActiveState(int32_t state)
{
    relaxedStore(activeState, state);
}

void OptoCompressorEngine::decayMeters(int32_t elapsedMs)
{
    for (dsp::LevelMeter& m : meters_)
        m.decayMs(elapsedMs);
}

EffectEngine* createOptoCompressorEngine()
{
    return new (std::nothrow) OptoCompressorEngine;
}
