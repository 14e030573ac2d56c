#include "MasterLimiterEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "BlockMath.h"
#include "EngineSupport.h"
#include "TransferCurve.h"
#include "params/MasterLimiterParams.h"

namespace {

enum Row : int32_t {
    kGain = 0,  // Threshold in the threshold variant
    kAttack = 1,
    kRelease = 2,
    kSoftKnee = 3,
    kEnhance = 4,
    kMasterLevel = 5,
};

constexpr float kLookAheadSeconds = 0.001f;
constexpr float kMeterFloor = 1e-5f;
constexpr float kMeterFloorDb = -1000.0f;

float dbToGain(float dB)
{
    return std::pow(10.0f, dB / 20.0f);
}

}  // namespace

MasterLimiterEngine::MasterLimiterEngine()
{
    gainSmoother_.sampleRate = sampleRate_;
    outputClipper_.setShape(dsp::SoftClipper::kHardClip, 1.0f, -1.0f, 0.0f, 0.0f);
    updateKnee();
    setAttack(attack_);
    setRelease(release_);
    for (dsp::DelayLine& line : delay_)
        line.setDelay(lookAhead_);
}

void MasterLimiterEngine::switchToThresholdVariant()
{
    thresholdVariant_ = true;
    thresholdDb_ = 0.0f;
    preGain_.setValue(dbToGain(-thresholdDb_));
    output_.setValue(dbToGain(thresholdDb_ + masterLevelDb_));
}

void MasterLimiterEngine::setAttack(float seconds)
{
    attack_ = seconds;
    // The smoother's corner: 3.14/Attack Hz (62.8 Hz at 0.05 s, 3.14 Hz at 1 s).
    gainSmoother_.setLowPass(3.14f / seconds);
    attackCoefficient_ = std::pow(10.0f, -2.0f / (seconds * 0.01f * sampleRate_));
}

void MasterLimiterEngine::setRelease(float seconds)
{
    release_ = seconds;
    releaseCoefficient_ = std::pow(10.0f, -2.0f / (seconds * sampleRate_));
}

void MasterLimiterEngine::updateKnee()
{
    const float start = 0.99f * enhance_ * softKnee_;
    knee_.setShape(dsp::SoftClipper::kQuadraticGain, enhance_, -enhance_, start, -start);
}

int32_t MasterLimiterEngine::reset()
{
    for (dsp::DelayLine& line : delay_)
        line.clear();
    gainSmoother_.x1 = gainSmoother_.y1 = 1.0f;
    gain_ = 1.0f;
    holdCounter_ = 0;
    return 0;
}

void MasterLimiterEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    sampleRate_ = sampleRate;
    gainSmoother_.sampleRate = sampleRate;
    channelCount_ = engineChannels(inputChannels);
    setAttack(attack_);
    setRelease(release_);
    lookAhead_ = std::clamp(static_cast<int32_t>(sampleRate * kLookAheadSeconds), 0, kDelayLength - 1);
    for (dsp::DelayLine& line : delay_)
        line.setDelay(lookAhead_);
}

const EngineParamSpec* MasterLimiterEngine::getParamInfo(EngineInfo& info)
{
    describeEngine(info, thresholdVariant_ ? kMasterLimiterThresholdParams : kMasterLimiterParams,
                   kMasterLimiterParamCount);
    // The signal leaves one look-ahead late; the rack compensates what is
    // reported.
    info.latency = lookAhead_;
    return info.params;
}

float MasterLimiterEngine::setParameterNormalized(int32_t index, float normalized,
                                                  int32_t convertOnly)
{
    return applyNormalized(thresholdVariant_ ? kMasterLimiterThresholdParams : kMasterLimiterParams,
                           kMasterLimiterParamCount, index, normalized, convertOnly);
}

float MasterLimiterEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    const EngineParamSpec* rows =
        thresholdVariant_ ? kMasterLimiterThresholdParams : kMasterLimiterParams;
    const float position = clampToRow(rows, kMasterLimiterParamCount, index, value);
    if (position < 0.0f || convertOnly != 0)
        return position;
    switch (index) {
    case kGain:
        if (thresholdVariant_) {
            thresholdDb_ = value;
            preGain_.setValue(dbToGain(-thresholdDb_));
            output_.setValue(dbToGain(thresholdDb_ + masterLevelDb_));
        } else {
            preGain_.setValue(dbToGain(value));
        }
        break;
    case kAttack:
        setAttack(value);
        break;
    case kRelease:
        setRelease(value);
        break;
    case kSoftKnee:
        softKnee_ = dbToGain(value);
        updateKnee();
        break;
    case kEnhance:
        enhance_ = dbToGain(value);
        updateKnee();
        break;
    case kMasterLevel:
        if (thresholdVariant_) {
            masterLevelDb_ = value;
            output_.setValue(dbToGain(thresholdDb_ + masterLevelDb_));
        } else {
            output_.setValue(dbToGain(value));
        }
        break;
    default:
        break;
    }
    return position;
}

void MasterLimiterEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    const float p = preGain_.step();

    float* d = detector_.samples();
    dsp::blockCopyScaled(d, in[0].samples(), p);
    knee_.process(d, dsp::kBlockSize);
    if (channelCount_ > 1) {
        // The channel that needs the most reduction sets the shared gain.
        alignas(16) float other[dsp::kBlockSize];
        dsp::blockCopyScaled(other, in[1].samples(), p);
        knee_.process(other, dsp::kBlockSize);
        for (int n = 0; n < dsp::kBlockSize; ++n)
            d[n] = std::min(std::fabs(d[n]), std::fabs(other[n]));
    }

    // Instant attack, hold for the look-ahead, then release towards 1.
    float* g = gainBlock_.samples();
    const float releaseStep = 1.0f - releaseCoefficient_;
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        if (d[n] < gain_) {
            gain_ = d[n];
            holdCounter_ = lookAhead_;
        } else if (holdCounter_ > 0) {
            --holdCounter_;
        } else {
            gain_ += releaseStep * (1.0f - gain_);
        }
        g[n] = gain_;
    }
    gainSmoother_.processInPlace(g);
    meter_ = g[0];
    dsp::blockScale(g, p);

    const float o = output_.step();
    for (int32_t c = 0; c < channelCount_; ++c) {
        float* y = out[c].samples();
        delay_[c].readWrite16(y, in[c].samples());
        dsp::blockMultiply(y, g);
        outputClipper_.process(y, dsp::kBlockSize);
        dsp::blockScale(y, o);
    }
}

void MasterLimiterEngine::getDisplayData(int32_t, int32_t, void* out)
{
    if (out == nullptr)
        return;
    const float p = preGain_.target;
    const float o = output_.target;
    dsp::drawAveragedCurve5(static_cast<float*>(out), [&](float levelDb) {
        const float c = dbToGain(levelDb);
        float knee = c * p;
        knee_.process(&knee, 1);
        // Drawn per unit of pre-gain: the knee bends where the pre-gained
        // level reaches it.
        return 20.0f * std::log10(std::min(knee * c, 1.0f) * o);
    });
}

float MasterLimiterEngine::getMeterValue(int32_t, const void*, int32_t)
{
    const float p = preGain_.current;
    const float reduction = p > 0.0f ? meter_ / p : 0.0f;
    return reduction < kMeterFloor ? kMeterFloorDb : 20.0f * std::log10(reduction);
}

float MasterLimiterEngine::getMeterValueAt(int32_t kind, int32_t, int32_t)
{
    return kind == 3 ? getMeterValue(0, nullptr, 0) : 0.0f;
}

EffectEngine* createMasterLimiterEngine()
{
    return new (std::nothrow) MasterLimiterEngine;
}

EffectEngine* createMasterLimiterThresholdEngine()
{
    MasterLimiterEngine* engine = new (std::nothrow) MasterLimiterEngine;
    if (engine != nullptr)
        engine->switchToThresholdVariant();
    return engine;
}
