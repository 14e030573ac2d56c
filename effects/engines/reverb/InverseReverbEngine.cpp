/*
 * Passes each stereo block through two cross-fed stages of delay-line taps, an early one and a
 * swelling one, and blends the result with the dry input. The diffuser, early and swell lengths
 * follow one scale, x_, derived from the time position tn_ and the sample rate. Setters recompute
 * what depends on the value they store, but a new time position during playback is handed to
 * frame_, which later lets rebuild() resize and clear the lines. The tap tables, their counts and
 * the slots of wanderOffsets_ are matched by hand and have to change together.
 */
#include "effects/engines/reverb/InverseReverbEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/reverb/EarlyTaps.h"
#include "effects/engines/IntegerConversions.h"
#include "effects/engines/modulation/SyncedLfo.h"

namespace {

constexpr ReverbFrame::SharedRows kInverseSharedRows = {
    InverseReverbEngine::kWet, InverseReverbEngine::kDry, InverseReverbEngine::kMixOffset,
    InverseReverbEngine::kPredelay, InverseReverbEngine::kPredelaySync, InverseReverbEngine::kPredelayBpm};

using dsp::kBlockSize;
using reverb::EarlyTap;

constexpr float kInverseWetScale = 0.4f;
constexpr float kInverseFadeFloor = 0.0f;
constexpr float kInverseLfoLeftHz = 0.21f, kInverseLfoRightHz = 0.18f;
constexpr float kShortestSeconds = 0.1f, kLongestSeconds = 1.5f;
constexpr float kOneOverLn15 = 0.36926937f;  // 0.1 s maps to 0, 1.5 s to 1

// Time BPM: note lengths in whole notes.
constexpr float kTimeNotes[12] = {0.0416667f, 0.0625f, 0.09375f, 0.0833333f, 0.125f, 0.1875f,
                                  0.166667f, 0.25f, 0.375f, 0.333333f, 0.5f, 0.75f};

namespace inverse_early {

// A tap is a position, a gain and a wander kind. Positions are in units of x_, like the lengths in
// updateDelays(), so early taps have to stay below 7400 and swell taps below 15000 to remain
// inside their lines.
constexpr EarlyTap F(int32_t n, float g) { return {n, g, EarlyTap::kFixed}; }
constexpr EarlyTap WL(int32_t n, float g) { return {n, g, EarlyTap::kPlusLeft}; }
constexpr EarlyTap WR(int32_t n, float g) { return {n, g, EarlyTap::kPlusRight}; }
constexpr EarlyTap ML(int32_t n, float g) { return {n, g, EarlyTap::kMinusLeft}; }

// Two taps here wander and take two slots of wanderOffsets_; kLeftToRight takes one, kRightToLeft
// two and kRightToRight one, which fills the six. Another wandering tap needs a larger array and
// shifted offsets in runNetwork().
constexpr EarlyTap kLeftToLeft[] = {F(5449, 0.58917236f), WL(601, 0.23904419f), WR(709, -0.23925781f),
                                    F(901, 0.3187256f), F(1193, -0.2392578f), F(1783, 0.3187256f),
                                    F(2113, 0.3971252f), F(4024, -0.2924805f), F(4399, -0.4325256f),
                                    F(5329, 0.6114502f)};
constexpr EarlyTap kLeftToRight[] = {F(5054, 0.47088623f), ML(2053, -0.14932251f), F(2339, 0.2975769f),
                                     F(2873, 0.2975769f), F(3187, 0.3971252f), F(3289, -0.2977905f),
                                     F(3433, 0.3971252f), F(3609, 0.4003601f), F(4489, -0.3612976f),
                                     F(4904, -0.4719543f)};
constexpr EarlyTap kRightToLeft[] = {WL(121, 0.14910889f), WR(1991, 0.14910889f), F(2257, -0.2977905f),
                                     F(2693, -0.2232361f), F(2971, 0.3971252f), F(3067, 0.2975769f),
                                     F(3355, -0.3936462f), F(4215, 0.2770996f), F(4710, 0.399353f),
                                     F(4740, -0.4552612f)};
constexpr EarlyTap kRightToRight[] = {ML(811, -0.23925781f), F(1003, -0.2392578f), F(1219, 0.2390442f),
                                      F(1321, -0.3189392f), F(1903, 0.3187256f), F(2245, -0.3947754f),
                                      F(4565, 0.3327942f), F(5460, -0.6377563f), F(5510, 0.6471558f)};

// Has to match the largest position in the four early tables. That is the last tap of
// kRightToRight, which is why longestEarlyTap() asks the right line.
constexpr int32_t kLongestEarly = 5510;

// Swell taps; the first of each output's group overwrites its sum. The tap
// at 14990 of the left line is read twice for each output.
constexpr EarlyTap kSwellLeftToLeft[] = {F(14990, 1.0f), F(2674, 0.11f), F(4108, 0.15f), F(6238, 0.18f),
                                         F(8078, 0.22f), F(9928, 0.26f), F(11384, 0.333f), F(13137, 0.4444f),
                                         F(14990, 1.0f)};
constexpr EarlyTap kSwellRightToLeft[] = {F(2612, 0.12f), F(3438, 0.15f), F(5258, 0.18f), F(6908, 0.22f),
                                          F(8990, 0.26f), F(10298, 0.333f), F(12379, 0.4444f),
                                          F(14990, 1.0f)};
constexpr EarlyTap kSwellLeftToRight[] = {F(14990, 1.0f), F(2704, 0.11f), F(4636, 0.15f), F(6124, 0.18f),
                                          F(7654, 0.22f), F(9358, 0.26f), F(11260, 0.333f), F(13137, 0.4444f),
                                          F(14990, 1.0f)};
constexpr EarlyTap kSwellRightToRight[] = {F(2540, 0.12f), F(4174, 0.15f), F(6034, 0.18f), F(7700, 0.22f),
                                           F(9566, 0.26f), F(11428, 0.333f), F(13137, 0.4444f),
                                           F(14990, 1.0f)};

}  // namespace inverse_early
constexpr int32_t kLongestSwell = 14990;

}  // namespace

InverseReverbEngine::InverseReverbEngine(int32_t mixMode) : frame_(mixMode, kInverseFadeFloor)
{
    frame_.predelaySeconds = 0.05f;
    for (dsp::Lfo& lfo : lfo_)
        modulation::startLfo(lfo, dsp::Lfo::kSine);
    lfo_[0].configure(dsp::Lfo::kSine, kInverseLfoLeftHz, 0.5f);
    lfo_[1].configure(dsp::Lfo::kSine, kInverseLfoRightHz, 0.5f);
    setSampleRate(44100.0f, 2, 2);
    reset();
}

int32_t InverseReverbEngine::reset()
{
    for (dsp::DelayLine* line : {&predelayLeft_, &predelayRight_, &diffuser1_, &diffuser2_, &diffuser3_,
                                 &diffuser4_, &earlyLeft_, &earlyRight_, &swellLeft_, &swellRight_})
        line->clear();
    for (dsp::Biquad& b : bandPass_)
        b.reset();
    std::fill(std::begin(wanderOffsets_), std::end(wanderOffsets_), 0);
    return 0;
}

void InverseReverbEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    if (!frame_.setSampleRate(sampleRate, engineChannels(inputChannels), engineChannels(outputChannels)))
        return;
    for (int i = 0; i < 2; ++i) {
        bandPass_[i].sampleRate = sampleRate;
        lfo_[i].setSampleRate(sampleRate);
    }
    updateFilters();
    setDiffusion();
    // Called directly because updateTime() returns early when tn_ is unchanged, although x_ still
    // has to follow the new rate.
    updateDelays();
    updateModulation();
    updatePredelay();
    updateTime();
}

const EngineParamSpec* InverseReverbEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = true;
    info.latency = 0;
    info.reserved += kDelayMemoryBytes;
    return describeEngine(info, kInverseReverbParams, kInverseReverbParamCount, kReverbGroup);
}

void InverseReverbEngine::applyParameter(int32_t index, float value, float n)
{
    // frame_ gets the first look at a row and answers a negative number if it is not one of the
    // shared ones. The answer 1 means that the predelay lines need new lengths.
    if (const int32_t shared = frame_.applySharedRow(kInverseSharedRows, index, value, n); shared >= 0) {
        if (shared == 1)
            updatePredelay();
        return;
    }
    switch (index) {
    case kTime:
        timeN_ = n;
        updateTime();
        break;
    case kTimeSync:
        timeSync_ = value > 0.5f;
        updateTime();
        break;
    case kTimeBpm:
        note_ = kTimeNotes[std::clamp(static_cast<int32_t>(value), 0, 11)];
        updateTime();
        break;
    case kDiffusion:
        diffusionN_ = n;
        setDiffusion();
        break;
    case kHigh:
        highHz_ = value;
        updateFilters();
        break;
    case kLow:
        lowHz_ = value;
        updateFilters();
        break;
    case kSpin:
        spinN_ = n;
        updateModulation();
        break;
    case kWander:
        wander_ = 0.85f * n + 0.15f;
        updateModulation();
        break;
    default:
        break;
    }
}

void InverseReverbEngine::setTempo(float beatsPerMinute)
{
    if (!frame_.setTempo(beatsPerMinute))
        return;
    updatePredelay();
    updateTime();
}

void InverseReverbEngine::idle()
{
    if (frame_.takeDueRebuild())
        rebuild();
}

// The lines are emptied along with the resize, since audio written at the old scale would be read
// at the wrong places by taps that use the new x_.
void InverseReverbEngine::rebuild()
{
    updateDelays();
    reset();
    ++rebuilds_;
}

void InverseReverbEngine::updateTime()
{
    float tn = timeN_;
    if (timeSync_) {
        // A whole note lasts 240/tempo seconds: a half note (0.5) at 120 BPM gives 1.0 s, and
        // ln(10)/ln(15) puts tn at about 0.85.
        float b = note_ * 240.0f / frame_.tempo;
        // The folding loops below would not end on zero or infinity, as doubling or halving leaves
        // both unchanged. The negated test also catches NaN.
        if (!(b > 0.0f) || !std::isfinite(b))
            b = kShortestSeconds;
        // The range spans a factor of 15, so a step of one octave cannot jump across it. Three
        // seconds becomes 1.5 s, which is kept and gives tn = 1.
        while (b > kLongestSeconds)
            b *= 0.5f;
        while (b < kShortestSeconds)
            b *= 2.0f;
        tn = std::clamp(std::log(10.0f * b) * kOneOverLn15, 0.0f, 1.0f);
    }
    if (tn == tn_)
        return;
    // tn_ is stored either way: if the change is deferred, x_ and the lines keep the old scale
    // until rebuild() reads the new value through updateDelays().
    const bool now = frame_.deferDelayChange(true);
    tn_ = tn;
    if (now)
        updateDelays();
}

void InverseReverbEngine::setDiffusion()
{
    reverb::setDiffusers(diffuser1_, diffuser2_, diffuser3_, diffuser4_, diffusionN_);
}

// At 44.1 kHz x_ runs from about 0.2 at tn_ = 0 to 2.0 at tn_ = 1, so the swell lines go from
// about 3000 to 30000 samples. At 192 kHz the longest swell, about 130612 samples, still fits the
// 131072 its line is built with.
void InverseReverbEngine::updateDelays()
{
    x_ = (4.0816325e-5f * tn_ + 4.5351476e-6f) * frame_.sampleRate;
    diffuser1_.setDelay(truncateToInt(224.0f * x_));
    diffuser2_.setDelay(truncateToInt(369.0f * x_));
    diffuser3_.setDelay(truncateToInt(194.0f * x_));
    diffuser4_.setDelay(truncateToInt(304.0f * x_));
    earlyLeft_.setDelay(truncateToInt(7400.0f * x_));
    earlyRight_.setDelay(truncateToInt(7400.0f * x_));
    swellLeft_.setDelay(truncateToInt(15000.0f * x_));
    swellRight_.setDelay(truncateToInt(15000.0f * x_));
}

void InverseReverbEngine::updateFilters()
{
    reverb::designBandPass(bandPass_[0], bandPass_[1], frame_.sampleRate, highHz_, lowHz_);
}

// Spin moves r from 0.1 to 2, and the depth is divided by r, so slower wandering reaches further,
// up to the cap of 64. With spinN_ and wander_ both 0.2, r is about 0.182 and the depth is
// trunc(17.58) = 17. The two LFO rates differ so that the sides do not move in step.
void InverseReverbEngine::updateModulation()
{
    const float r = 0.1f * std::pow(20.0f, spinN_);
    depth_ = std::min(truncateToInt(wander_ * 16.0f / r), 64);
    lfo_[0].setRate(0.9f * r);
    lfo_[1].setRate(1.1f * r);
}

void InverseReverbEngine::updatePredelay()
{
    const int32_t n = frame_.predelaySamples();
    predelayLeft_.setDelay(n);
    predelayRight_.setDelay(n);
}

void InverseReverbEngine::updateMix()
{
    frame_.setMixOffset(frame_.mixOffset);
}

int32_t InverseReverbEngine::longestEarlyTap() const
{
    return reverb::tapDelay(earlyRight_, inverse_early::kLongestEarly, x_, 0);
}

int32_t InverseReverbEngine::longestSwellTap() const
{
    return reverb::tapDelay(swellLeft_, kLongestSwell, x_, 0);
}

// SL first serves as scratch for the predelayed left block, until the first early group, marked
// true, overwrites it. From then on SL and SR hold running sums, so the right path has to work in
// u and w.
void InverseReverbEngine::runNetwork(const float* inLeft, const float* inRight, float* OL, float* OR)
{
    const float F = frame_.fadeGain;
    const float x = x_;
    const float depth = float(depth_);
    alignas(16) float u[kBlockSize], SL[kBlockSize], SR[kBlockSize];

    dsp::blockCopyScaled(u, inLeft, F);
    predelayLeft_.readWrite16(SL, u);
    diffuser1_.processAllpass(u, SL);
    diffuser2_.processAllpass(u, u);
    earlyLeft_.write16(u);
    const float vL = lfo_[0].tick();
    const float vR = lfo_[1].tick();
    reverb::readTapGroup(earlyLeft_, {inverse_early::kLeftToLeft, 10, true}, SL, x, 0, depth, vL, vR, wanderOffsets_);
    reverb::readTapGroup(earlyLeft_, {inverse_early::kLeftToRight, 10, true}, SR, x, 0, depth, vL, vR, wanderOffsets_ + 2);

    alignas(16) float w[kBlockSize];
    dsp::blockCopyScaled(w, inRight, F);
    predelayRight_.readWrite16(u, w);
    diffuser3_.processAllpass(u, u);
    diffuser4_.processAllpass(u, u);
    earlyRight_.write16(u);
    reverb::readTapGroup(earlyRight_, {inverse_early::kRightToLeft, 10, false}, SL, x, 0, depth, vL, vR, wanderOffsets_ + 3);
    reverb::readTapGroup(earlyRight_, {inverse_early::kRightToRight, 9, false}, SR, x, 0, depth, vL, vR, wanderOffsets_ + 5);

    // The swell lines store the band-passed sums, so one filter per side covers all the taps read
    // from that line.
    bandPass_[0].processInPlace(SL);
    swellLeft_.write16(SL);
    bandPass_[1].processInPlace(SR);
    swellRight_.write16(SR);

    // The swell tables hold fixed taps alone, hence the zero depth and the null offsets; a
    // wandering tap would need both.
    reverb::readTapGroup(swellLeft_, {inverse_early::kSwellLeftToLeft, 9, true}, OL, x, 0, 0.0f, 0.0f, 0.0f, nullptr);
    reverb::readTapGroup(swellRight_, {inverse_early::kSwellRightToLeft, 8, false}, OL, x, 0, 0.0f, 0.0f, 0.0f, nullptr);
    reverb::readTapGroup(swellLeft_, {inverse_early::kSwellLeftToRight, 9, true}, OR, x, 0, 0.0f, 0.0f, 0.0f, nullptr);
    reverb::readTapGroup(swellRight_, {inverse_early::kSwellRightToRight, 8, false}, OR, x, 0, 0.0f, 0.0f, 0.0f, nullptr);
}

void InverseReverbEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    dsp::SignalBuffer input[2];
    frame_.takeInputs(in, input);

    if (frame_.beginBlock())
        rebuild();
    alignas(16) float OL[kBlockSize], OR[kBlockSize];
    // At zero gain the network is skipped: the lines take no input, the LFOs stand still and the
    // wet part is silent, while the dry part below goes on.
    if (frame_.fadeGain > 0.0f) {
        runNetwork(input[0].samples(), input[1].samples(), OL, OR);
    } else {
        std::fill(OL, OL + kBlockSize, 0.0f);
        std::fill(OR, OR + kBlockSize, 0.0f);
    }

    alignas(16) float wet[kBlockSize], dry[kBlockSize];
    frame_.mixGains(kInverseWetScale, wet, dry);
    float* left = out[0].samples();
    std::copy(OL, OL + kBlockSize, left);
    dsp::blockBlend(left, input[0].samples(), wet, dry);
    // A mono output drops OR, yet the wet part still carries both inputs because OL also collects
    // taps from the right lines.
    if (frame_.outputChannels >= 2) {
        float* right = out[1].samples();
        std::copy(OR, OR + kBlockSize, right);
        dsp::blockBlend(right, input[1].samples(), wet, dry);
    }
}
