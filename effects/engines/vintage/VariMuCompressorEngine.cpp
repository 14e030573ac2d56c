/*
 * Runs two variable-mu channels as one effect and routes audio through them as mono, left/right,
 * linked left/right or mid/side. process() keeps a dry copy, calls core() once at the plain rate
 * or twice on the halves of an upsampled block, and finally blends wet with dry. Parameter changes
 * write straight into the channels and recompute whatever is derived from them. The meter methods
 * read state that the channels leave behind after each block.
 */
#include "effects/engines/vintage/VariMuCompressorEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/Decibels.h"
#include "effects/core/RelaxedAccess.h"

namespace {

// Work buffers.
enum Work : int32_t {
    // The two dry buffers must stay adjacent, since process() addresses them as kDry0 + c.
    kDry0 = 0,
    kDry1,
    kSidechain,
    kTemp0,
    kTemp1,
    kSection,
};

// A harmonics level of 0 reads this instead of log10(0).
constexpr float kVariMuLevelFloor = 1e-5f;
constexpr float kVariMuLevelFloorDb = -1000.0f;

// Uses a factor of 7 per decade: a level of 1 reads 0 dB, 0.1 reads −7 dB and 1e-5 reads −35 dB.
// Anything smaller jumps to −1000 dB, which also keeps zero out of the logarithm.
float harmonicsDb(float level)
{
    return level < kVariMuLevelFloor ? kVariMuLevelFloorDb : 7.0f * std::log10(level);
}

}  // namespace

VariMuCompressorEngine::VariMuCompressorEngine()
{
    // The variant must be set before setSampleRate(), which runs the model set-up that depends on
    // it.
    channels_[1].variant = 1;
    for (VariMuChannel& c : channels_) {
        c.setSampleRate(44100.0f);
        c.reset();
    }
    mix_.settle(1.0f);
    for (dsp::Oversampler& os : oversamplers_) {
        os.clearInterpolators();
        os.setFactor(2);
        os.reset();
    }
}

int32_t VariMuCompressorEngine::reset()
{
    for (VariMuChannel& c : channels_)
        c.reset();
    for (dsp::Oversampler& os : oversamplers_)
        os.reset();
    return 0;
}

void VariMuCompressorEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    // Keeps the outer rate, not the internal one, so that toggling oversampling can call this
    // method again without doubling the rate twice.
    rackRate_ = sampleRate;
    channelCount_ = engineChannels(inputChannels);
    const float internal = oversampling_ ? 2.0f * sampleRate : sampleRate;
    for (VariMuChannel& c : channels_)
        c.setSampleRate(internal);
}

const EngineParamSpec* VariMuCompressorEngine::getParamInfo(EngineInfo& info)
{
    describeEngine(info, kVariMuCompressorParams, kVariMuCompressorParamCount);
    info.widensToStereo = false;
    // Follows the oversampling switch, so the value reported here changes when that parameter
    // does.
    info.latency = oversampling_ ? dsp::Oversampler::kLatency2x : 0;
    return info.params;
}

void VariMuCompressorEngine::applyParameter(int32_t index, float value, float position)
{
    // Rows 0–3 set channel 1 (right/side), rows 4–7 channel 0 (left/mid).
    VariMuChannel& byRow = channels_[index <= kRightMode ? 1 : 0];
    // For rows after the first eight byRow happens to be channel 0, but their cases don't use it
    // and name their channels themselves.
    switch (index) {
    case kRightGain:
    case kLeftGain:
        byRow.inputGain = dsp::dbToGain(value);
        break;
    case kRightThreshold:
    case kLeftThreshold:
        // Position 0.5 gives a detector gain of 1.75; the bias row below gives 0.25 for the same
        // position and never drops under 0.05 for positions from 0 up.
        byRow.threshold = 3.5f * position;
        break;
    case kRightDcThreshold:
    case kLeftDcThreshold:
        byRow.dcThreshold = 0.4f * position + 0.05f;
        break;
    case kRightMode:
    case kLeftMode:
        byRow.timeConstant = static_cast<int32_t>(value);
        byRow.computeTimeConstants();
        byRow.setUpModel();
        break;
    case kParallelMix:
        mix_.setValue(position);
        break;
    case kLevel:
        level_.setValue(dsp::dbToGain(value));
        break;
    case kLatVert:
        lateralVertical_ = value > 0.5f;
        break;
    case kSidechainRight:
        channels_[1].setSidechainFrequency(value);
        break;
    case kSidechainLeft:
        channels_[0].setSidechainFrequency(value);
        break;
    case kRightLevel:
        channels_[1].outputLevel.setValue(dsp::dbToGain(value));
        break;
    case kLeftLevel:
        channels_[0].outputLevel.setValue(dsp::dbToGain(value));
        break;
    case kModel:
        // Both channels share the model but keep their own variant, which selects slightly
        // different curves and clip limits. The time constants are recomputed too, because the
        // model scales them.
        for (int c = 0; c < 2; ++c) {
            channels_[c].model = static_cast<int32_t>(value);
            channels_[c].variant = c;
            channels_[c].computeTimeConstants();
            channels_[c].setUpModel();
        }
        break;
    case kMeterCalibration:
        for (VariMuChannel& c : channels_)
            c.setMeterCalibration(value);
        break;
    case kMeterCeiling:
        for (VariMuChannel& c : channels_)
            c.inputMeter.setCeilingDb(value);
        break;
    case kOversampling:
        oversampling_ = value > 0.5f;
        // Filters, meters and time constants depend on the internal rate, so they are all set up
        // again: switching on at 44100 Hz moves the channels to 88200 Hz.
        setSampleRate(rackRate_, channelCount_, channelCount_);
        break;
    case kStereoLink:
        stereoLink_ = value > 0.5f;
        break;
    case kHarmonics:
        for (VariMuChannel& c : channels_)
            c.harmonicsDrive = dsp::dbToGain(value);
        break;
    default:
        break;
    }
}

// Processes one block of kBlockSize samples. out and in may be the same buffers, as they are in
// the oversampled path, so each branch reads what it needs from the input before overwriting it.
void VariMuCompressorEngine::core(float* const* out, const float* const* in)
{
    VariMuChannel& left = channels_[0];
    VariMuChannel& right = channels_[1];
    // Mono uses channel 0 alone; channel 1's voltages and readings stay as they were.
    if (channelCount_ == 1) {
        const float x = left.processGain(out[0], in[0], nullptr);
        left.processColour(out[0], x);
        return;
    }
    // This branch returns before the stereo link is looked at, so the link has no effect in
    // lateral/vertical mode.
    if (lateralVertical_) {
        float* t0 = work_[kTemp0].samples();
        float* t1 = work_[kTemp1].samples();
        alignas(16) float mid[dsp::kBlockSize], side[dsp::kBlockSize];
        for (int i = 0; i < dsp::kBlockSize; ++i) {
            mid[i] = (in[0][i] + in[1][i]) * 0.5f;
            // The side signal is raised to three times its half difference, so its detector reacts
            // earlier, and the scale by a third below takes this back. For 0.6 and 0.2, mid is 0.4
            // and side 0.6; at unity gain side returns to 0.2, and sum and difference give 0.6 and
            // 0.2 again.
            side[i] = (in[0][i] - in[1][i]) * 1.5f;
        }
        const float x0 = left.processGain(t0, mid, nullptr);
        const float x1 = right.processGain(t1, side, nullptr);
        dsp::blockScale(t1, 0.33333334f);
        dsp::blockSum(out[0], t0, t1);
        dsp::blockDifference(out[1], t0, t1);
        // After the matrix both outputs contain mid and side, which may have had different levels,
        // so the colour stages share the larger one.
        const float x = std::max(x0, x1);
        left.processColour(out[0], x);
        right.processColour(out[1], x);
        return;
    }
    const float* sidechain = nullptr;
    if (stereoLink_) {
        // The common detector signal is built before either channel runs, because an in-place left
        // channel would otherwise change it. Each channel still applies its own gain and threshold
        // to it, so the reductions match only when the settings and voltages do.
        float* s = work_[kSidechain].samples();
        for (int i = 0; i < dsp::kBlockSize; ++i)
            s[i] = (in[0][i] + in[1][i]) * 0.5f;
        sidechain = s;
    }
    const float x0 = left.processGain(out[0], in[0], sidechain);
    const float x1 = right.processGain(out[1], in[1], sidechain);
    left.processColour(out[0], x0);
    right.processColour(out[1], x1);
}

void VariMuCompressorEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float wet[dsp::kBlockSize];
    alignas(16) float dry[dsp::kBlockSize];
    dsp::rampMixGains(mix_, level_, wet, dry);
    const int32_t n = channelCount_;
    // The input is copied before any output is written, for the blend at the end and as the source
    // for core() at the plain rate.
    for (int32_t c = 0; c < n; ++c)
        work_[kDry0 + c].copyFrom(in[c]);

    if (!oversampling_) {
        float* o[2] = {out[0].samples(), n > 1 ? out[1].samples() : nullptr};
        const float* x[2] = {work_[kDry0].samples(), work_[kDry1].samples()};
        core(o, x);
    } else {
        for (int32_t c = 0; c < n; ++c)
            oversamplers_[c].upsample(oversampled_[c], in[c].samples());
        // A doubled block holds 32 samples, handled as 0–15 and then 16–31. The order matters
        // because voltages and filter states carry over from the first half to the second.
        for (int32_t s = 0; s < 2; ++s) {
            float* section[2] = {oversampled_[0] + 16 * s, oversampled_[1] + 16 * s};
            core(section, section);
        }
        for (int32_t c = 0; c < n; ++c) {
            if (oversamplers_[c].factor() == 4)
                oversamplers_[c].downsample4x(out[c].samples(), oversampled_[c]);
            else
                oversamplers_[c].downsample2x(out[c].samples(), oversampled_[c]);
            // The resampling filters delay the wet signal, so the dry copy is delayed as well;
            // blending the two out of step would cause comb filtering.
            oversamplers_[c].delayInPlace(work_[kDry0 + c].samples());
        }
    }
    for (int32_t c = 0; c < n; ++c) {
        dsp::blockBlend(out[c].samples(), work_[kDry0 + c].samples(), wet, dry);
    }
}

float VariMuCompressorEngine::getMeterValue(int32_t kind, const void*, int32_t)
{
    VariMuChannel& left = channels_[0];
    VariMuChannel& right = channels_[1];
    switch (kind) {
    case 0:
        return left.takeGainReductionDb();
    case 1:
        return right.takeGainReductionDb();
    case 2:
        // The meter sees the signal before the input gain, so the gain is added here in dB: a
        // factor of 2 adds about 6 dB.
        return right.inputMeter.valueDb() + 20.0f * std::log10(right.inputGain)
               - (lateralVertical_ ? 3.0f : 0.0f);
    case 3:
        return left.inputMeter.valueDb() + 20.0f * std::log10(left.inputGain);
    case 4:
        return right.outputMeter.valueDb();
    case 5:
        return left.outputMeter.valueDb();
    case 6:
        return harmonicsDb(right.harmonicsLevel);
    case 7:
        return harmonicsDb(left.harmonicsLevel);
    default:
        return 0.0f;
    }
}

float VariMuCompressorEngine::getMeterValueAt(int32_t kind, int32_t, int32_t index)
{
    // The index is passed on as the kind, so reading entry 0 or 1 this way also makes the gain
    // reduction fall.
    return kind == 3 ? getMeterValue(index, nullptr, 0) : 0.0f;
}

void VariMuCompressorEngine::setActiveState(int32_t state)
{
    relaxedStore(activeState, state);
}

void VariMuCompressorEngine::decayMeters(int32_t elapsedMs)
{
    // Covers the level meters only: gain reduction falls when it is read, and the harmonics level
    // falls in processColour().
    for (VariMuChannel& c : channels_) {
        c.inputMeter.decayMs(elapsedMs);
        c.outputMeter.decayMs(elapsedMs);
    }
}

EffectEngine* createVariMuCompressorEngine()
{
    // Gives null when the memory can't be allocated, so the caller has to check the result.
    return new (std::nothrow) VariMuCompressorEngine;
}
