/*
 * Each 16-sample block is filtered, folded to mono, band-limited, mixed with the fed-back block
 * from last time and written to one delay line, from which six taps are summed onto two sides and
 * crossfaded with the filtered input. One smoothed factor, moved by a pair of LFOs, scales the tap
 * times together. setSampleRate() derives tap positions and filter designs, so it has to come
 * before reset(), which starts the read registers from those positions. applyParameter() changes
 * the settings that process() picks up at its next block.
 */
#include "effects/engines/delay/TappedDelayEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/engines/delay/FiniteInput.h"
#include "effects/engines/ModulationRegisters.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

constexpr int32_t kTappedDelayGroup = 1;
// Taps that can feed the loop: 1.3, 4.0 and 11.1 ms at a factor of 1.
constexpr int32_t kRegenTaps[3] = {0, 2, 5};

}  // namespace

const float TappedDelayEngine::kTapSeconds[kTaps] = {0.0013233334f, 0.00221f,     0.0039833332f,
                                                     0.005756667f,  0.009303333f, 0.011096667f};

TappedDelayEngine::TappedDelayEngine()
{
    lfo1_.configure(dsp::Lfo::kTriangle, 0.5f, 0.5f);
    lfo2_.configure(dsp::Lfo::kSquare, 0.5f, 0.5f);
    lfo1_.tempo = lfo2_.tempo = 120.0f;
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 0.78f, -0.78f, 0.6f, -0.6f);
    mixA_.settle(1.0f);
    mixB_.settle(1.0f);
    level_.settle(1.0f);
    // The high cut's position is set before its first design, so that the
    // filter is defined from construction on.
    highCutPosition_ = 0.5f;
    setSampleRate(44100.0f, 1, 2);
    reset();
}

const dsp::Biquad& TappedDelayEngine::filter(FilterId id) const
{
    // The paired filters share one design, so channel 0 stands for both. An unlisted id falls
    // through to the high cut.
    switch (id) {
    case kInputFilter: return input_[0];
    case kLine1: return line1_;
    case kLine2: return line2_;
    case kOutput1: return output1_[0];
    case kOutput2: return output2_[0];
    case kRegen1: return regen1_;
    case kRegen2: return regen2_;
    case kRegen3: return regen3_;
    case kHighCut: break;
    }
    return highCut_;
}

void TappedDelayEngine::designFilters()
{
    // Prototypes in s (rad/s), highest power first in the comments.
    input_[0].setFromAnalogFactored(0.0f, 0.127907991f, 2692.8f, 6.67156485e-7f, 0.0734454021f, 2700.0f);
    input_[1].copyDesignFrom(input_[0]);
    line1_.setFromAnalogFactored(0.0f, 0.0f, 1.0f, 1.18972804e-10f, 8.316e-6f, 1.0f);  // 14.6 kHz, Q 1.31
    line2_.setFromAnalogFactored(0.0f, 0.0f, 1.0f, 1.03275e-10f, 1.7595e-5f, 1.0f);    // 15.7 kHz, Q 0.58
    line3_.setFromAnalogMatched(0.0f, 1.0f, 4.05e-6f, 1.0f);                          // 39.3 kHz
    output1_[0].setFromAnalogFactored(0.0f, 0.0f, 68000.0f, 1.1319552e-5f, 1.3464f, 68000.0f);
    output1_[1].copyDesignFrom(output1_[0]);
    // The pole pair lies at 13.2 kHz with a Q of 2.25, a peak that offsets the softer 12.3 kHz, Q
    // 0.65 pair of output1_.
    output2_[0].setFromAnalogFactored(0.0f, 0.0f, 27000.0f, 3.91494859e-6f, 0.144585f, 27000.0f);
    output2_[1].copyDesignFrom(output2_[0]);
    regen1_.setFromAnalogFactored(0.0f, 0.0f, 1.0f, 2.25e-10f, 3.0e-5f, 1.0f);  // 10.6 kHz, Q 0.5
    regen2_.setFromAnalogFactored(0.0f, 0.0f, 1.0f, 2.04e-10f, 2.04e-5f, 1.0f);  // 11.1 kHz, Q 0.7
    regen3_.setFromAnalogFactored(0.0f, 0.0f, 75000.0f, 2.10853123e-5f, 0.661725f, 75000.0f);
    regenHighPass_.setHighPass(10.0f);
}

void TappedDelayEngine::updateRegenFilter()
{
    // A potentiometer of 810 kΩ split into R1 and R2 by the position.
    const float n = highCutPosition_;
    // Position 0 gives r1 = 801900 − 14 · 56700 = 8100 and r2 = 801900; position 1 swaps the two.
    // Neither resistance reaches zero.
    const float r1 = 801900.0f - (std::pow(15.0f, 1.0f - n) - 1.0f) * 56700.0f;
    const float r2 = 810000.0f - r1;
    // This is also the filter's gain at DC, falling from 1 at position 0 to 0.5 at position 1.
    const float c = 1.0f - 0.5f * n * n;
    highCut_.setFromAnalogFactored(0.0f, (r2 * 0.0002f + 4.0f) * r1 * c, c * 1.62e10f, r2 * 1.08e-9f * r1,
                                   (r2 * 0.0002f + 0.108f) * r1 + r2 * 4.108f, 1.62e10f);
}

int32_t TappedDelayEngine::reset()
{
    for (int c = 0; c < 2; ++c) {
        input_[c].reset();
        output1_[c].reset();
        output2_[c].reset();
    }
    for (dsp::Biquad* f : {&line1_, &line2_, &regen1_, &regen2_, &regen3_, &highCut_})
        f->reset();
    line3_.reset();
    regenHighPass_.reset();
    wobbleSmoother_.reset();
    factorSmoother_.reset();
    for (dsp::Lfo* lfo : {&lfo1_, &lfo2_}) {
        lfo->phase = kLfoRestartPhase;
        lfo->tick();
    }
    line_.clear();
    // Registers are fixed point, kLinearOne per sample, and restart at a factor of 1: tap 0 at
    // 44.1 kHz begins 58.36 samples back.
    for (int k = 0; k < kTaps; ++k)
        register_[k] = int32_t(tapSamples_[k] * kLinearOne);
    std::memset(regen_, 0, sizeof regen_);
    return 0;
}

void TappedDelayEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    inputChannels_ = engineChannels(inputChannels);
    // An output count of −1 follows the input. Both counts are taken even when the rate is
    // rejected below.
    outputChannels_ = outputChannels == -1 ? inputChannels_ : engineChannels(outputChannels);
    // Written as a negated comparison so that a NaN rate is refused along with zero and negative
    // ones; the previous designs then stay in force.
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    sampleRate_ = sampleRate;
    for (int c = 0; c < 2; ++c) {
        input_[c].sampleRate = output1_[c].sampleRate = output2_[c].sampleRate = sampleRate;
    }
    for (dsp::Biquad* f : {&line1_, &line2_, &regen1_, &regen2_, &regen3_, &highCut_})
        f->sampleRate = sampleRate;
    line3_.sampleRate = regenHighPass_.sampleRate = sampleRate;
    for (int k = 0; k < kTaps; ++k)
        tapSamples_[k] = sampleRate * kTapSeconds[k];
    designFilters();
    updateRegenFilter();
    // Both smoothers take one sample per block, so they are designed for a sixteenth of the audio
    // rate.
    wobbleSmoother_.sampleRate = factorSmoother_.sampleRate = sampleRate / 16.0f;
    wobbleSmoother_.setLowPass(7.28f);
    factorSmoother_.setLowPass(13.0f);
    lfo1_.setSampleRate(sampleRate);
    lfo2_.setSampleRate(sampleRate);
}

const EngineParamSpec* TappedDelayEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = true;
    info.latency = 0;
    // Added to what is already there, not assigned: 32768 line samples of four bytes.
    info.reserved += kMemoryBytes;
    return describeEngine(info, kTappedDelayParams, kTappedDelayParamCount, kTappedDelayGroup);
}

void TappedDelayEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kMixA:
        mixA_.setValue(n);
        break;
    case kMixB:
        mixB_.setValue(n);
        break;
    case kLevel:
        level_.setValue(std::pow(10.0f, value / 20.0f));
        break;
    case kRegeneration:
        regenOn_ = int32_t(value) != 0;
        // The level is kept apart from the switch, so turning regeneration back on restores the
        // last setting.
        regenGain_ = regenOn_ ? regenLevel_ : 0.0f;
        break;
    case kRegenLevel:
        // Full travel gives a loop gain of 0.6, below 1.
        regenLevel_ = n * 0.6f;
        regenGain_ = regenOn_ ? regenLevel_ : 0.0f;
        break;
    case kRegenHiCut:
        highCutPosition_ = n;
        updateRegenFilter();
        break;
    case kRegenTap:
        regenTap_ = kRegenTaps[std::clamp(int32_t(value), 0, 2)];
        break;
    case kDelayFixed:
        fixedFactor_ = value;
        break;
    case kDelayCvMix:
        cvMix_ = n;
        break;
    case kDelaySweep:
        sweepPosition_ = n;
        // A setting of 0 gives a depth of 5, a setting of 10 gives 1.25.
        sweepDepth_ = 5.0f / (0.3f * value + 1.0f);
        break;
    case kDelayMod:
        if (n >= 0.001f) {
            // Turning the control up slows the wobble and makes it shallower: n = 0.25 gives depth
            // 0.075 and rate 7.95, n = 1 gives 0.04 and 0.5. Below 0.001 the wobble is off.
            modDepth_ = 0.11f - 0.07f * std::sqrt(n);
            lfo2_.setRate(0.5f * std::pow(40.0f, 1.0f - n));
        } else {
            modDepth_ = 0.0f;
            lfo2_.setRate(20.0f);
        }
        break;
    default:
        if (index >= kTap0Assign && index < kTap0Assign + kTaps)
            assign_[index - kTap0Assign] = std::clamp(int32_t(value), 0, 2);
        break;
    }
}

void TappedDelayEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* input, int32_t)
{
    constexpr int n = dsp::kBlockSize;
    dsp::SignalBuffer scratch[2];
    const dsp::SignalBuffer* in = finiteInput(input, inputChannels_, scratch);
    // The sweep: LFO 2 wobbles LFO 1's rate, LFO 1 moves the delay factor.
    const float wobble = wobbleSmoother_.processSample(lfo2_.tick() * modDepth_);
    // The clamp holds LFO 1's rate between 0.04 and 10, whatever the wobble adds to the position.
    const float x = std::clamp(wobble + sweepPosition_, 0.0f, 1.0f);
    lfo1_.setRate(0.04f * std::pow(250.0f, x));
    const float u = clipper_.shapeSample(lfo1_.tick());
    // With the shaper's limits at ±0.78 and a depth of 4, the swept part stays within 1.44 to
    // 4.56; cvMix_ then blends it with the fixed factor.
    rawFactor_ = (sweepDepth_ * 0.5f * (u + 1.0f) + 1.0f) * cvMix_ + (1.0f - cvMix_) * fixedFactor_;
    factor_ = factorSmoother_.processSample(rawFactor_);

    float* y0 = out[0].samples();
    input_[0].process(y0, in[0].samples());
    if (outputChannels_ == 1) {
        std::memcpy(sideA_, y0, sizeof sideA_);
    } else {
        float* y1 = out[1].samples();
        input_[1].process(y1, in[inputChannels_ > 1 ? 1 : 0].samples());
        for (int i = 0; i < n; ++i)
            sideA_[i] = (y0[i] + y1[i]) * 0.5f;
    }

    line1_.processInPlace(sideA_);
    line2_.processInPlace(sideA_);
    line3_.processInPlace(sideA_);
    // regen_ still holds the previous block's feedback here, so the loop is one block longer than
    // the tap itself. It must be added before the tap loop overwrites it.
    for (int i = 0; i < n; ++i)
        sideA_[i] += regen_[i];
    line_.write16(sideA_);
    // sideA_ has carried the line's input until now; from here both sides collect taps and must
    // start at zero.
    std::memset(sideA_, 0, sizeof sideA_);
    std::memset(sideB_, 0, sizeof sideB_);

    float* sides[2] = {sideA_, sideB_};
    for (int k = 0; k < kTaps; ++k) {
        const float target = factor_ * tapSamples_[k];
        // The loop's tap is read even when it is assigned to no side, because the feedback needs
        // it.
        if (k == regenTap_) {
            register_[k] = line_.readLinear(regen_, register_[k], target, 1.0f);
            if (assign_[k] != kNone)
                for (int i = 0; i < n; ++i)
                    sides[assign_[k]][i] += regen_[i];
        } else if (assign_[k] != kNone) {
            // Skipping kNone also keeps the index inside sides[]. An unassigned tap is not read
            // and its register stays put.
            register_[k] = line_.readLinearAdd(sides[assign_[k]], register_[k], target, 1.0f);
        }
    }

    regen1_.processInPlace(regen_);
    regen2_.processInPlace(regen_);
    regen3_.processInPlace(regen_);
    highCut_.processInPlace(regen_);
    regenHighPass_.processInPlace(regen_);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        // The gain comes after the filters, so they keep running on the tap while regeneration is
        // off.
        regen_[i] *= regenGain_;
        // One NaN or infinity anywhere in the block makes the sum non-finite, so a single test
        // covers all samples.
        sum += regen_[i];
    }
    if (!std::isfinite(sum)) {
        // A non-number must not circulate in the loop.
        for (dsp::Biquad* f : {&regen1_, &regen2_, &regen3_, &highCut_})
            f->reset();
        regenHighPass_.reset();
        std::memset(regen_, 0, sizeof regen_);
    }

    float level[n], mixA[n], mixB[n];
    // Each ramp is drawn once per block, and the level curve is shared by both outputs.
    level_.ramp(level);
    mixA_.ramp(mixA);
    mixB_.ramp(mixB);
    output1_[0].processInPlace(sideA_);
    output2_[0].processInPlace(sideA_);
    // y0 still holds the input after its filter, which serves as the dry signal: a mix of 0.25
    // gives three quarters of it and a quarter of side A.
    for (int i = 0; i < n; ++i)
        y0[i] = (y0[i] + mixA[i] * (sideA_[i] - y0[i])) * level[i];
    if (outputChannels_ > 1) {
        float* y1 = out[1].samples();
        output1_[1].processInPlace(sideB_);
        output2_[1].processInPlace(sideB_);
        for (int i = 0; i < n; ++i)
            y1[i] = (y1[i] + mixB[i] * (sideB_[i] - y1[i])) * level[i];
    }
}
