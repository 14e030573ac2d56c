/*
 * Limits peaks with a look-ahead gain shared by both channels. The input is pre-gained and
 * measured by a true-peak detector; a knee turns the larger peak into a wanted gain, which passes
 * through a sliding minimum, a hold and release stage and a moving average. The pre-gained audio
 * waits in a delay line meanwhile, then takes the smoothed gain, a hard clip and the output level.
 * The gain histories are rings indexed by a running sample count, and a change of attack or a
 * reset rebuilds the window from them.
 */
#include "effects/engines/master/MasterLimiterEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/Decibels.h"
#include "effects/dsp/TransferCurve.h"
#include "effects/core/params/MasterLimiterParams.h"

namespace {

constexpr float kLookAheadSeconds = 0.001f;
constexpr float kMeterFloor = 1e-5f;
constexpr float kMeterFloorDb = -1000.0f;

}  // namespace

MasterLimiterEngine::MasterLimiterEngine()
{
    outputClipper_.setShape(dsp::SoftClipper::kHardClip, 1.0f, -1.0f, 0.0f, 0.0f);
    updateKnee();
    setRelease(release_);
    for (dsp::DelayLine& line : delay_)
        line.setDelay(lookAhead_);
    setAttack(attack_);
    // Runs last: it fills the gain rings with rest values and rebuilds the window for the attack
    // just set.
    reset();
}

void MasterLimiterEngine::switchToThresholdVariant()
{
    thresholdVariant_ = true;
    thresholdDb_ = 0.0f;
    preGain_.setValue(dsp::dbToGain(-thresholdDb_));
    output_.setValue(dsp::dbToGain(thresholdDb_ + masterLevelDb_));
}

void MasterLimiterEngine::setAttack(float milliseconds)
{
    attack_ = milliseconds;
    const auto samples = static_cast<int32_t>(std::lround(milliseconds * 0.001f * sampleRate_));
    // W may not exceed L + 1 − kDelay: the window's newest sample lies L + 1 − W back, and a peak
    // reading arrives only kDelay samples late. At 48 kHz, 0.5 ms gives W = 24.
    attackSamples_ = std::clamp(samples, 1, std::max(1, lookAhead_ + 1 - dsp::TruePeakDetector::kDelay));
    reshapeWindow();
}

void MasterLimiterEngine::setRelease(float seconds)
{
    release_ = seconds;
    // Over one release time the distance to full gain shrinks to 10^−2: a free release from 0.5
    // has reached 0.995 by then.
    releaseCoefficient_ = std::pow(10.0f, -2.0f / (seconds * sampleRate_));
}

void MasterLimiterEngine::updateKnee()
{
    // The factor 0.99 keeps the bend's start below its end at enhance_ even with the knee at 0 dB.
    const float start = 0.99f * enhance_ * softKnee_;
    knee_.setShape(dsp::SoftClipper::kQuadraticGain, enhance_, -enhance_, start, -start);
}

void MasterLimiterEngine::reshapeWindow()
{
    // The window's minimum, rebuilt from the knee gains kept: the window
    // ends a = L + 1 − W samples back and holds W + 1 of them.
    const int32_t w = attackSamples_;
    const uint64_t end = time_ >= uint64_t(lookAhead_ + 1 - w) ? time_ - uint64_t(lookAhead_ + 1 - w) : 0;
    const uint64_t begin = end >= uint64_t(w) ? end - uint64_t(w) : 0;
    minimumHead_ = minimumTail_ = 0;
    for (uint64_t t = begin; t <= end && t < time_; ++t) {
        const float r = kneeGains_[t & (kRing - 1)];
        // Older gains at or above the new one can never be the minimum again, since they leave the
        // window sooner, so they are dropped. Gains therefore rise from head to tail and the head
        // is the minimum: 0.9, 0.7, 0.8 leaves 0.7, 0.8. Head and tail only count up within a pass
        // and are masked on access; equal values mean an empty queue.
        while (minimumTail_ != minimumHead_ && minimumGains_[(minimumTail_ - 1) & (kRing - 1)] >= r)
            --minimumTail_;
        minimumTimes_[minimumTail_ & (kRing - 1)] = t;
        minimumGains_[minimumTail_ & (kRing - 1)] = r;
        ++minimumTail_;
    }
    heldSum_ = 0.0;
    for (int32_t j = 0; j < w; ++j)
        heldSum_ += heldGains_[(time_ - uint64_t(j)) & (kRing - 1)];
}

int32_t MasterLimiterEngine::reset()
{
    for (dsp::DelayLine& line : delay_)
        line.clear();
    for (dsp::TruePeakDetector& detector : peaks_)
        detector.reset();
    std::fill(std::begin(kneeGains_), std::end(kneeGains_), 1.0f);
    std::fill(std::begin(heldGains_), std::end(heldGains_), 1.0f);
    time_ = uint64_t(kRing);  // the rings hold a full window of rest before the first sample
    gain_ = 1.0f;
    holdCounter_ = 0;
    clipped_ = 0;
    reshapeWindow();
    return 0;
}

void MasterLimiterEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    sampleRate_ = sampleRate;
    channelCount_ = engineChannels(inputChannels);
    setRelease(release_);
    // L is one millisecond, 48 samples at 48 kHz, within limits. It has to be set before
    // setAttack, whose own upper limit depends on it.
    lookAhead_ = std::clamp(static_cast<int32_t>(sampleRate * kLookAheadSeconds),
                            dsp::TruePeakDetector::kDelay, kDelayLength - 2);
    for (dsp::DelayLine& line : delay_)
        line.setDelay(lookAhead_);
    setAttack(attack_);
}

// Takes one knee gain and returns the gain for the sample now leaving the delay. With L = 48 and W
// = 24, the knee gain of sample 100 enters the minimum at step 125 and stays through 149. Sample
// 100 leaves the delay at step 148, where the average spans steps 125 to 148, so each gain in that
// span is already at or below what the sample needs.
float MasterLimiterEngine::gainStep(float kneeGain)
{
    const int32_t w = attackSamples_;
    // The new reading belongs to the sample kDelay back.
    kneeGains_[(time_ - dsp::TruePeakDetector::kDelay) & (kRing - 1)] = kneeGain;
    // The window gains the sample a = L + 1 − W back and loses the one W
    // before that.
    const uint64_t entering = time_ - uint64_t(lookAhead_ + 1 - w);
    const float r = kneeGains_[entering & (kRing - 1)];
    while (minimumTail_ != minimumHead_ && minimumGains_[(minimumTail_ - 1) & (kRing - 1)] >= r)
        --minimumTail_;
    minimumTimes_[minimumTail_ & (kRing - 1)] = entering;
    minimumGains_[minimumTail_ & (kRing - 1)] = r;
    ++minimumTail_;
    // The entry just pushed never meets this condition, so the queue cannot run empty before the
    // read.
    while (minimumTimes_[minimumHead_ & (kRing - 1)] + uint64_t(w) < entering)
        ++minimumHead_;
    const float minimum = minimumGains_[minimumHead_ & (kRing - 1)];

    // Instant attack, hold for the look-ahead, then release towards 1 (never
    // above the window's minimum).
    if (minimum < gain_) {
        gain_ = minimum;
        holdCounter_ = lookAhead_;
    } else if (holdCounter_ > 0) {
        --holdCounter_;
    } else {
        gain_ = std::min(minimum, gain_ + (1.0f - releaseCoefficient_) * (1.0f - gain_));
    }

    // The sum is updated rather than recomputed, adding the new gain and dropping the one W back;
    // double keeps rounding from piling up over a long run.
    heldSum_ += double(gain_) - double(heldGains_[(time_ - uint64_t(w)) & (kRing - 1)]);
    heldGains_[time_ & (kRing - 1)] = gain_;
    ++time_;
    return float(heldSum_ / double(w));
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
    // A negative position marks a refused row; a convert-only call also ends here, with no setting
    // changed.
    if (position < 0.0f || convertOnly != 0)
        return position;
    switch (index) {
    case kGain:
        if (thresholdVariant_) {
            // The threshold is moved up to full scale and back down afterwards: at −6 dB with
            // master level 0, the pre-gain is about 2.0 and the output about 0.5, so quiet signals
            // keep their level.
            thresholdDb_ = value;
            preGain_.setValue(dsp::dbToGain(-thresholdDb_));
            output_.setValue(dsp::dbToGain(thresholdDb_ + masterLevelDb_));
        } else {
            preGain_.setValue(dsp::dbToGain(value));
        }
        break;
    case kAttack:
        setAttack(value);
        break;
    case kRelease:
        setRelease(value);
        break;
    case kSoftKnee:
        softKnee_ = dsp::dbToGain(value);
        updateKnee();
        break;
    case kEnhance:
        enhance_ = dsp::dbToGain(value);
        updateKnee();
        break;
    case kMasterLevel:
        if (thresholdVariant_) {
            masterLevelDb_ = value;
            output_.setValue(dsp::dbToGain(thresholdDb_ + masterLevelDb_));
        } else {
            output_.setValue(dsp::dbToGain(value));
        }
        break;
    default:
        break;
    }
    return position;
}

void MasterLimiterEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float preGains[dsp::kBlockSize];
    preGain_.ramp(preGains);
    alignas(16) float driven[2][dsp::kBlockSize];
    alignas(16) float peaks[2][dsp::kBlockSize];
    for (int32_t c = 0; c < channelCount_; ++c) {
        dsp::blockProduct(driven[c], in[c].samples(), preGains);
        peaks_[c].process(peaks[c], driven[c]);
    }

    alignas(16) float gains[dsp::kBlockSize];
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        // The channel that needs the most reduction sets the shared gain.
        float peak = peaks[0][n];
        // fmax returns the other value when one is NaN, so one bad reading does not decide the
        // shared gain.
        if (channelCount_ > 1)
            peak = std::fmax(peak, peaks[1][n]);
        float kneeGain = peak;
        knee_.process(&kneeGain, 1);
        gains[n] = gainStep(kneeGain);
    }
    meter_ = gains[0];

    alignas(16) float levels[dsp::kBlockSize];
    output_.ramp(levels);
    for (int32_t c = 0; c < channelCount_; ++c) {
        float* y = out[c].samples();
        delay_[c].readWrite16(y, driven[c]);
        dsp::blockMultiply(y, gains);
        // Counts samples still above full scale before the clipper flattens them. The level
        // follows the clip, so it moves the final ceiling away from ±1.
        for (int n = 0; n < dsp::kBlockSize; ++n)
            clipped_ += std::fabs(y[n]) > 1.0f ? 1 : 0;
        outputClipper_.process(y, dsp::kBlockSize);
        dsp::blockMultiply(y, levels);
    }
}

void MasterLimiterEngine::getDisplayData(int32_t, int32_t, void* out)
{
    if (out == nullptr)
        return;
    // Targets rather than ramping values, so the curve shows where the settings settle.
    const float p = preGain_.target;
    const float o = output_.target;
    dsp::drawAveragedCurve5(static_cast<float*>(out), [&](float levelDb) {
        const float c = dsp::dbToGain(levelDb);
        float knee = c * p;
        knee_.process(&knee, 1);
        // Drawn per unit of pre-gain: the knee bends where the pre-gained
        // level reaches it.
        return 20.0f * std::log10(std::min(knee * c, 1.0f) * o);
    });
}

float MasterLimiterEngine::getMeterValue(int32_t, const void*, int32_t)
{
    // A pre-gain of zero or a tiny ratio reads as the floor, which keeps zero out of the
    // logarithm. A stored gain of 0.5 at pre-gain 1 reads about −6 dB.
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
    // The variant is chosen before the engine is handed out, so the first parameter query already
    // sees the threshold rows. A failed allocation is returned as null.
    if (engine != nullptr)
        engine->switchToThresholdVariant();
    return engine;
}
