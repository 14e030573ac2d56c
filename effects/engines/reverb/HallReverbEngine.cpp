/*
 * Runs a stereo reverb as a loop of two delay chains. Each input side passes a predelay comb and
 * two allpasses, then enters its own half, where the other half's output is subtracted from it.
 * Parameter changes store a setting and call the update method that derives delays, gains or
 * coefficients from it. For each block, process lets frame_ begin the block, runs the network or
 * writes silence, then applies the low cut and the dry/wet mix. crossFeed_ carries the loop signal
 * between halves and from block to block, so the left half has to run before the right.
 */
#include "effects/engines/reverb/HallReverbEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/AntiDenormalNoise.h"
#include "effects/dsp/BlockMath.h"
#include "effects/dsp/DspConstants.h"
#include "effects/engines/IntegerConversions.h"
#include "effects/dsp/PanLaw.h"
#include "effects/dsp/Prewarp.h"

namespace {

// The initialisers are positional, so their order has to follow the fields of SharedRows.
constexpr ReverbFrame::SharedRows kHallSharedRows = {
    HallReverbEngine::kWet, HallReverbEngine::kDry, HallReverbEngine::kMixOffset,
    HallReverbEngine::kPredelay, HallReverbEngine::kPredelaySync, HallReverbEngine::kPredelayBpm};

using dsp::kBlockSize;

constexpr float kHallFadeFloor = 0.0001f;     // the fade-out ends below it
constexpr float kHallWetScale = 0.5f;
constexpr float kDiffuserScale = -0.8f;   // diffuser coefficient per unit of Diffusion
constexpr float kTankCoefficient = 0.56f;
constexpr float kHallPredelayFeedbackScale = 0.85f;
constexpr float kSpreadATapGain = 0.118f;
constexpr float kSpreadBTapScale = 3.2f;  // times B
// At or above this frequency the damping low-pass becomes a pass-through; the default of 18000 Hz
// therefore starts undamped.
constexpr float kHallDampingBypassHz = 17999.0f;

// The decay length for a Time position: 1.8 + 7.9·t^0.4.
float decayLengthFor(float t)
{
    // The clamp is needed because updateFilters passes sums from -0.5 to 1.5, and pow of a
    // negative base with a fractional exponent is NaN. The result runs from 1.8 at t = 0 to 9.7 at
    // t = 1.
    return 1.8f + 7.9f * std::pow(std::clamp(t, 0.0f, 1.0f), 0.4f);
}

}  // namespace

HallReverbEngine::HallReverbEngine(int32_t mixMode) : frame_(mixMode, kHallFadeFloor)
{
    frame_.predelaySeconds = 0.002f;
    for (dsp::DelayLine* line : {&predelayLeft_, &predelayRight_})
        line->coefficient = 0.0f;
    // The allpass signs alternate along each half, and the right half has the opposite sign at
    // each position.
    tankLeftAllpass_.coefficient = -kTankCoefficient;
    tankLeftModAllpass_.coefficient = kTankCoefficient;
    tankLeftDecayAllpass_.coefficient = -kTankCoefficient;
    tankRightAllpass_.coefficient = kTankCoefficient;
    tankRightModAllpass_.coefficient = -kTankCoefficient;
    tankRightDecayAllpass_.coefficient = kTankCoefficient;
    (void)dsp::panLawRows();  // built here, never first on the audio thread
    setSampleRate(44100.0f, 2, 2);
    reset();
}

// Clears what holds signal but leaves settings, delay lengths and gains as they are, so rebuild
// can call it straight after updateDelays. With played_ false, the next predelay change jumps
// instead of fading, since the emptied lines have nothing to click.
int32_t HallReverbEngine::reset()
{
    crossFeed_.clear();
    for (dsp::DelayLine* line :
         {&predelayLeft_, &predelayRight_, &diffuser1_, &diffuser2_, &diffuser3_, &diffuser4_, &spreadLeftA_,
          &spreadLeftB_, &spreadRightA_, &spreadRightB_, &tankLeftAllpass_, &tankLeftDelay1_, &tankLeftDelay2_,
          &tankLeftDecayAllpass_, &tankLeftDelay3_, &tankRightAllpass_, &tankRightDelay1_, &tankRightDelay2_,
          &tankRightDecayAllpass_, &tankRightDelay3_})
        line->clear();
    tankLeftModAllpass_.reset(0.0f);
    tankRightModAllpass_.reset(0.0f);
    dampingLeft_.reset();
    dampingRight_.reset();
    shelfLeft_.reset();
    shelfRight_.reset();
    lowCutLeft_.reset();
    lowCutRight_.reset();
    energised_ = false;
    played_ = false;
    predelayFade_ = 0;
    return 0;
}

void HallReverbEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    // A false result skips all of the recomputation below, so everything derived from the rate
    // relies on this answer.
    if (!frame_.setSampleRate(sampleRate, engineChannels(inputChannels), engineChannels(outputChannels)))
        return;
    // The filters and modulated lines get the rate before the update calls, which design them for
    // it.
    for (dsp::OnePoleFilter* f : {&dampingLeft_, &dampingRight_, &lowCutLeft_, &lowCutRight_})
        f->sampleRate = sampleRate;
    shelfLeft_.sampleRate = sampleRate;
    shelfRight_.sampleRate = sampleRate;
    tankLeftModAllpass_.setSampleRate(sampleRate);
    tankRightModAllpass_.setSampleRate(sampleRate);
    setDiffusion();
    updateDelays();
    updateDecay();
    updatePredelay();
    updateModulation();
    updateLowCut();
}

const EngineParamSpec* HallReverbEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = true;
    info.latency = 0;
    info.reserved += kDelayMemoryBytes;
    return describeEngine(info, kHallReverbParams, kHallReverbParamCount, kReverbGroup);
}

// Takes a parameter both as its value in real units and as its position n; frequencies use the
// first, most other rows the second. Each case stores the setting before calling its update
// method, because those methods read the members.
void HallReverbEngine::applyParameter(int32_t index, float value, float n)
{
    // A negative result means the row is not a shared one and goes on to the switch. A result of 1
    // asks for the predelay to be recomputed; other shared rows need nothing more here.
    if (const int32_t shared = frame_.applySharedRow(kHallSharedRows, index, value, n); shared >= 0) {
        if (shared == 1)
            updatePredelay();
        return;
    }
    switch (index) {
    case kTime:
        timeN_ = n;
        updateDecay();
        break;
    case kSize: {
        // The comparison has to come before the store, or n would always equal sizeN_. When the
        // change is deferred, the new Size waits in sizeN_ until rebuild runs updateDelays.
        const bool now = frame_.deferDelayChange(n != sizeN_);
        sizeN_ = n;
        if (now)
            updateDelays();
        break;
    }
    case kDiffusion:
        diffusionN_ = n;
        setDiffusion();
        break;
    case kShape:
        shapeN_ = n;
        // updateDelays also derives the early and late weights, which is why Shape goes through
        // it.
        updateDelays();
        break;
    case kHigh:
        highN_ = n;
        updateFilters();
        break;
    case kSpread:
        spreadN_ = n;
        updateDelays();
        break;
    case kFbLeft:
        // The feedback reaches 0.85 at position 1, which stays below 1 so the comb's repeats die
        // away.
        predelayLeft_.coefficient = kHallPredelayFeedbackScale * n;
        break;
    case kFbRight:
        predelayRight_.coefficient = kHallPredelayFeedbackScale * n;
        break;
    case kDamping:
        dampingHz_ = value;
        updateFilters();
        break;
    case kSpin:
        spinN_ = n;
        updateModulation();
        break;
    case kWander:
        // The range is 0.15 to 1, so the sweep never stops entirely.
        wander_ = 0.15f + 0.85f * n;
        updateModulation();
        break;
    case kLow:
        lowN_ = n;
        updateFilters();
        break;
    case kLowFreq:
        lowFreq_ = value;
        updateFilters();
        break;
    case kHighFreq:
        highFreq_ = value;
        updateFilters();
        break;
    case kLowCut:
        lowCutHz_ = value;
        updateLowCut();
        break;
    default:
        break;
    }
}

void HallReverbEngine::setTempo(float beatsPerMinute)
{
    if (frame_.setTempo(beatsPerMinute))
        updatePredelay();
}

void HallReverbEngine::idle()
{
    if (frame_.takeDueRebuild())
        rebuild();
}

// Sets the new lengths first and then clears, so no audio written under the old lengths is heard
// through the new ones.
void HallReverbEngine::rebuild()
{
    updateDelays();
    reset();
    ++rebuilds_;
}

void HallReverbEngine::setDiffusion()
{
    // The default position 0.7 gives a coefficient of -0.56.
    const float g = kDiffuserScale * diffusionN_;
    for (dsp::DelayLine* d : {&diffuser1_, &diffuser2_, &diffuser3_, &diffuser4_})
        d->coefficient = g;
}

void HallReverbEngine::updateDelays()
{
    const float rate = frame_.sampleRate;
    // Size scales the lengths by 1 to 10 at 44.1 kHz, and the rate factor keeps them constant in
    // time. The default 0.5 gives c = 5.5, so the first diffuser is 209 samples long.
    const float c = (9.0f * sizeN_ + 1.0f) * rate / 44100.0f;
    // The added 0.01 keeps the spread lines from shrinking to nothing at Spread 0.
    const float s = (spreadN_ + 0.01f) * rate / 44100.0f;
    // The lines hold 65536 samples, which high rates would exceed: at 192 kHz and full Spread the
    // last line asks for 19770 + 71411 = 91181 samples and gets 65530.
    auto spread = [](int32_t d) { return std::min(d, kLongestSpread); };

    diffuser1_.setDelay(truncateToInt(38.0f * c));
    diffuser2_.setDelay(truncateToInt(89.0f * c));
    diffuser3_.setDelay(truncateToInt(45.0f * c));
    diffuser4_.setDelay(truncateToInt(74.0f * c));
    spreadLeftA_.setDelay(spread(truncateToInt(8154.0f * s)));
    // The two parts are truncated separately so that the first equals the tap s2400 exactly;
    // truncating the sum could put the tap a sample off. The two right lines do the same with s880
    // and s4496.
    spreadLeftB_.setDelay(spread(truncateToInt(2400.0f * s) + truncateToInt(14054.0f * s)));
    spreadRightA_.setDelay(spread(truncateToInt(880.0f * s) + truncateToInt(12610.0f * s)));
    spreadRightB_.setDelay(spread(truncateToInt(4496.0f * s) + truncateToInt(16240.0f * s)));
    tankLeftAllpass_.setDelay(truncateToInt(428.0f * c));
    tankLeftDelay1_.setDelay(truncateToInt(423.0f * c));
    tankLeftModAllpass_.setDelay(truncateToInt(129.0f * c));
    tankLeftDelay2_.setDelay(truncateToInt(761.0f * c));
    tankLeftDecayAllpass_.setDelay(truncateToInt(228.0f * c));
    // The two extra samples match the offset of 2 that runNetwork adds to each tap on this line.
    tankLeftDelay3_.setDelay(2 + truncateToInt(581.0f * c));
    tankRightAllpass_.setDelay(truncateToInt(285.0f * c));
    tankRightDelay1_.setDelay(truncateToInt(443.0f * c) - 1);
    tankRightModAllpass_.setDelay(truncateToInt(269.0f * c));
    tankRightDelay2_.setDelay(truncateToInt(837.0f * c));
    tankRightDecayAllpass_.setDelay(truncateToInt(226.0f * c));
    // The right half's result is not used until the next block's left half, which adds 16 samples
    // to the loop; this line is shorter by as much.
    tankRightDelay3_.setDelay(truncateToInt(547.0f * c) - 16);

    Taps& t = taps_;
    // A tap's name gives its factors: c4c279 is trunc(4c) + trunc(279c), which for c = 5.5 is 22 +
    // 1534 = 1556. When changing a factor here, check the line's delay and the reads in runNetwork
    // too.
    t.c15 = truncateToInt(15.0f * c);
    t.c4 = truncateToInt(4.0f * c);
    t.c4c279 = t.c4 + truncateToInt(279.0f * c);
    t.c160 = truncateToInt(160.0f * c);
    t.c160c433 = t.c160 + truncateToInt(433.0f * c);
    t.c42 = truncateToInt(42.0f * c);
    t.c42c432 = t.c42 + truncateToInt(432.0f * c);
    t.c431 = truncateToInt(431.0f * c);
    t.c91 = truncateToInt(91.0f * c);
    t.c192 = truncateToInt(192.0f * c);
    t.c25 = truncateToInt(25.0f * c);
    t.c25c183 = t.c25 + truncateToInt(183.0f * c);
    t.c25c183c175 = t.c25c183 + truncateToInt(175.0f * c);
    t.c61 = truncateToInt(61.0f * c);
    t.c61c237 = t.c61 + truncateToInt(237.0f * c);
    t.c356 = truncateToInt(356.0f * c);
    t.c356c398 = t.c356 + truncateToInt(398.0f * c);
    t.c166 = truncateToInt(166.0f * c);
    t.c166c374 = t.c166 + truncateToInt(374.0f * c);
    t.c126 = truncateToInt(126.0f * c);
    t.c265 = truncateToInt(265.0f * c);
    t.s2400 = truncateToInt(2400.0f * s);
    t.s880 = truncateToInt(880.0f * s);
    t.s4496 = truncateToInt(4496.0f * s);

    // Shape balances the early taps (e) against the late ones (d) on the
    // constant-power table: e² + d² = 2.
    shapeRow_ = std::clamp(truncateToInt(shapeN_ * 127.0f), 0, 127);
    // The default position 0.5 gives 63.5, which truncates to row 63.
    early_ = dsp::panLawRows()[shapeRow_].a;
    late_ = dsp::panLawRows()[shapeRow_].b;
}

// Full Time gives a decay length of 9.7, a g2_ of 0.101 and a spread gain of 38 × 0.101 + 1 =
// 4.838. The filters come last because updateFilters divides by decayLength_.
void HallReverbEngine::updateDecay()
{
    decayLength_ = decayLengthFor(timeN_);
    g2_ = 0.002f + 0.099f * std::pow(timeN_, 0.2f);
    spreadGain_ = 38.0f * g2_ + 1.0f;
    updateFilters();
}

void HallReverbEngine::updateFilters()
{
    if (dampingHz_ >= kHallDampingBypassHz) {
        dampingLeft_.setPassThrough();
    } else {
        const float w = dsp::kTwoPiShort * dampingHz_;
        dampingLeft_.setFromAnalogMatched(0.0f, w, 1.0f, w);
    }
    // Only coefficients are copied, so each side keeps its own filter memory and a change while
    // playing does not disturb it.
    dampingRight_.b0 = dampingLeft_.b0;
    dampingRight_.b1 = dampingLeft_.b1;
    dampingRight_.a1 = dampingLeft_.a1;

    // The low and high bands decay as if Time were moved by their factors'
    // positions (0.5 being 1x).
    const float lowLength = decayLengthFor(timeN_ + lowN_ - 0.5f);
    // At full Time a factor position above 0.5 has no effect, because the clamp in decayLengthFor
    // holds the sum at 1.
    const float highLength = decayLengthFor(timeN_ + highN_ - 0.5f);
    const float rate = frame_.sampleRate;
    const float lowCorner = dsp::prewarpedHz(lowFreq_, rate);
    const float highCorner = dsp::prewarpedHz(highFreq_, rate);
    // runNetwork multiplies the shelf's output by decayLength_, so dividing by it here leaves each
    // band with its own length as gain. With Time at 1 and Low at 0, the low band gets 7.79 / 9.7,
    // about 0.80.
    shelfLeft_.setDualShelf(lowCorner, lowLength / decayLength_, highCorner, highLength / decayLength_);
    shelfRight_.b0 = shelfLeft_.b0;
    shelfRight_.b1 = shelfLeft_.b1;
    shelfRight_.b2 = shelfLeft_.b2;
    shelfRight_.a1 = shelfLeft_.a1;
    shelfRight_.a2 = shelfLeft_.a2;
}

void HallReverbEngine::updatePredelay()
{
    const int32_t n = frame_.predelaySamples();
    const int32_t from = predelayLeft_.delay();
    if (n == from)
        return;
    // A fade already running ends where it was going.
    if (played_ && from >= dsp::kBlockSize && n >= dsp::kBlockSize) {
        // Both delays must be at least a block long for a fade, because fadedPredelay subtracts a
        // block from them and a negative read position would result. The two channels share this
        // start position and the counter.
        predelayFrom_ = from;
        predelayFade_ = kPredelayFadeBlocks;
    }
    predelayLeft_.setDelay(n);
    predelayRight_.setDelay(n);
}

// Stands in for processComb during a fade: reads the line at the old and new delays, blends them
// and writes input plus feedback back. It leaves predelayFade_ alone; runNetwork counts it down.
void HallReverbEngine::fadedPredelay(dsp::DelayLine& line, float* out, const float* in)
{
    // The comb's two read positions, both at least a block back: each block
    // reads what was written before it.
    alignas(16) float from[kBlockSize], to[kBlockSize], loop[kBlockSize];
    // The current block is not in the line yet, so the read position is a block less than the
    // delay: a delay of 100 samples reads at 84.
    line.readInt(from, predelayFrom_ - kBlockSize);
    line.readInt(to, line.delay() - kBlockSize);
    const float total = float(kPredelayFadeBlocks * kBlockSize);
    const float done = float((kPredelayFadeBlocks - predelayFade_) * kBlockSize);
    for (int k = 0; k < kBlockSize; ++k) {
        // The weight rises from 1/512 on the first sample to exactly 1 on the last sample of the
        // last block, so processComb takes over at the new delay without a step.
        const float c = (done + float(k + 1)) / total;
        out[k] = from[k] + c * (to[k] - from[k]);
        // The feedback uses the blended output, so what is written into the line has no jump
        // either.
        loop[k] = out[k] * line.coefficient + in[k];
    }
    line.write16(loop);
}

void HallReverbEngine::updateModulation()
{
    const float r = 0.1f * std::pow(20.0f, spinN_);  // Hz, 0.1 to 2
    // Depth falls as the rate rises, which keeps the sweep speed, and with it the pitch shift,
    // about constant below the cap. The defaults give r = 0.182 Hz and a depth of 17; a slow, wide
    // setting such as 0.1 Hz with wander_ 1 would give 160 and is held at 64.
    modDepth_ = std::min(truncateToInt(wander_ * 16.0f / r), 64);
    // The two halves sweep 5 % below and above r, so they drift against each other instead of
    // moving in step.
    tankLeftModAllpass_.configure(float(modDepth_), 0.95f * r);
    tankRightModAllpass_.configure(float(modDepth_), 1.05f * r);
}

void HallReverbEngine::updateLowCut()
{
    lowCutLeft_.setHighPass(lowCutHz_);
    lowCutRight_.b0 = lowCutLeft_.b0;
    lowCutRight_.b1 = lowCutLeft_.b1;
    lowCutRight_.a1 = lowCutLeft_.a1;
}

// Computes one block of wet signal. X arrives holding the right half's result from the previous
// block, is replaced stage by stage with the left half's result, and then with the right half's.
// Within a half, a gathers the input to an allpass and b takes its output. In mono the right
// output is skipped, but both halves still run because they form one loop.
void HallReverbEngine::runNetwork(const dsp::SignalBuffer* in, dsp::SignalBuffer* out)
{
    const float F = frame_.fadeGain;
    const bool stereo = frame_.outputChannels >= 2;
    const float e = early_;
    const float d = late_;
    const Taps& t = taps_;
    float* oL = out[0].samples();
    float* oR = stereo ? out[1].samples() : nullptr;
    float* X = crossFeed_.samples();
    alignas(16) float DL[kBlockSize], DR[kBlockSize], a[kBlockSize], b[kBlockSize];

    // 1: predelay combs and diffusers.
    played_ = true;
    // Taken once, because both channels must choose the same path even when the counter reaches
    // zero in this block.
    const bool fading = predelayFade_ > 0;
    // The fade gain scales what enters the network, not the tail already circulating in it.
    dsp::blockCopyScaled(a, in[0].samples(), F);
    if (fading)
        fadedPredelay(predelayLeft_, DL, a);
    else
        predelayLeft_.processComb(DL, a);
    diffuser1_.processAllpass(DL, DL);
    diffuser2_.processAllpass(DL, DL);
    dsp::blockCopyScaled(a, in[1].samples(), F);
    if (fading) {
        fadedPredelay(predelayRight_, DR, a);
        // Counted down only after the right channel, so both sides blend with the same weights.
        --predelayFade_;
    } else {
        predelayRight_.processComb(DR, a);
    }
    diffuser3_.processAllpass(DR, DR);
    diffuser4_.processAllpass(DR, DR);
    if (!energised_)
        energised_ = dsp::blockPeak(DL) > 0.0f || dsp::blockPeak(DR) > 0.0f || dsp::blockPeak(X) > 0.0f;

    // 2–3: left half, first stage, and its early taps.
    spreadLeftA_.readWrite16(a, DL);
    spreadLeftA_.readIntAdd(a, 0, kSpreadATapGain);
    dsp::blockSubtract(a, X);
    tankLeftAllpass_.processAllpass(b, a);
    // X can be overwritten here because the previous result has already been subtracted into a.
    tankLeftDelay1_.readWrite16(X, b);
    // The first read into each output overwrites it and the later ones add, so these two must stay
    // ahead of all the other taps.
    tankLeftDelay1_.readIntScaled(oL, t.c15, -0.172f * e);
    if (stereo) {
        tankLeftDelay1_.readIntScaled(oR, t.c4, -0.222f * e);
        tankLeftDelay1_.readIntAdd(oR, t.c4c279, 0.19092001f * e);
    }

    // 4–5: left half, second stage.
    spreadLeftB_.readWrite16(a, DL);
    dsp::blockScale(a, spreadGain_);
    spreadLeftB_.readIntAdd(a, t.s2400, kSpreadBTapScale * spreadGain_);
    // The shelf has to act on X before the decay gain and the sum, so that only the circulating
    // signal is shaped and not the fresh input.
    shelfLeft_.processInPlace(X);
    dsp::blockAddScaled(a, X, decayLength_);
    dampingLeft_.processInPlace(a);
    tankLeftModAllpass_.processModulatedAllpass(b, a);
    tankLeftDelay2_.readWrite16(X, b);
    tankLeftModAllpass_.readIntAdd(oL, 0, 0.06f * d);
    tankLeftDelay2_.readIntAdd(oL, t.c160, 0.0182f * d);
    tankLeftDelay2_.readIntAdd(oL, t.c160c433, 0.016f * d);
    if (stereo) {
        tankLeftDelay2_.readIntAdd(oR, t.c42, 0.0444f * d);
        tankLeftDelay2_.readIntAdd(oR, t.c42c432, -0.017094f * d);
    }

    // 6–7: left half, decay stage.
    dsp::blockScale(X, g2_);
    // The noise keeps the decaying loop out of the denormal range, where floating-point arithmetic
    // can become very slow.
    if (energised_)
        dsp::blockAdd(X, dsp::antiDenormalNoiseBlock.samples());
    tankLeftDecayAllpass_.processAllpass(b, X);
    tankLeftDelay3_.readWrite16(X, b);
    // The decay-stage taps carry neither e nor d, so Shape does not change their level.
    tankLeftDelay3_.readIntAdd(oL, 2, 0.32500002f);
    tankLeftDelay3_.readIntAdd(oL, 2 + t.c431, -0.13f);
    if (stereo) {
        tankLeftDelay3_.readIntAdd(oR, 2 + t.c91, -0.396825f);
        tankLeftDelay3_.readIntAdd(oR, 2 + t.c192, -0.238095f);
    }

    // 8–9: right half, first stage, fed by the left half's result.
    spreadRightA_.readWrite16(a, DR);
    spreadRightA_.readIntAdd(a, t.s880, kSpreadATapGain);
    // X now holds the left half's result from this same block, so this direction of the coupling
    // has no extra block of delay.
    dsp::blockSubtract(a, X);
    tankRightAllpass_.processAllpass(b, a);
    tankRightDelay1_.readWrite16(X, b);
    tankRightAllpass_.readIntAdd(oL, t.c25, 0.67f * e);
    tankRightDelay1_.readIntAdd(oL, t.c25c183, -0.195f * e);
    tankRightDelay1_.readIntAdd(oL, t.c25c183c175, -0.17f * e);
    if (stereo) {
        tankRightDelay1_.readIntAdd(oR, t.c61, 0.50616f * e);
        tankRightDelay1_.readIntAdd(oR, t.c61c237, 0.18981001f * e);
    }

    // 10–11: right half, second stage.
    spreadRightB_.readWrite16(a, DR);
    dsp::blockScale(a, spreadGain_);
    spreadRightB_.readIntAdd(a, t.s4496, kSpreadBTapScale * spreadGain_);
    shelfRight_.processInPlace(X);
    dsp::blockAddScaled(a, X, decayLength_);
    dampingRight_.processInPlace(a);
    tankRightModAllpass_.processModulatedAllpass(b, a);
    tankRightDelay2_.readWrite16(X, b);
    tankRightDelay2_.readIntAdd(oL, t.c356, -0.0167f * d);
    tankRightDelay2_.readIntAdd(oL, t.c356c398, 0.0144f * d);
    if (stereo) {
        tankRightDelay2_.readIntAdd(oR, t.c166, -0.018537f * d);
        tankRightDelay2_.readIntAdd(oR, t.c166c374, 0.015984f * d);
    }

    // 12–13: right half, decay stage; X stays for the next block.
    dsp::blockScale(X, g2_);
    if (energised_)
        dsp::blockAdd(X, dsp::antiDenormalNoiseBlock.samples());
    tankRightDecayAllpass_.processAllpass(b, X);
    tankRightDelay3_.readWrite16(X, b);
    tankRightDelay3_.readIntAdd(oL, 0, -0.32500002f);
    tankRightDelay3_.readIntAdd(oL, t.c431, 0.195f);
    if (stereo) {
        tankRightDelay3_.readIntAdd(oR, t.c126, -0.1443f);
        tankRightDelay3_.readIntAdd(oR, t.c265, 0.1443f);
    }
}

void HallReverbEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    dsp::SignalBuffer input[2];
    frame_.takeInputs(in, input);

    // A due rebuild runs before any audio of this block is computed, so the network never changes
    // length halfway through.
    if (frame_.beginBlock())
        rebuild();
    const bool stereo = frame_.outputChannels >= 2;
    // At zero gain the network is skipped altogether, and its lines stand still rather than decay.
    if (frame_.fadeGain > 0.0f) {
        runNetwork(input, out);
    } else {
        out[0].clear();
        if (stereo)
            out[1].clear();
    }
    // The low cut works on the wet signal alone, as the dry input is only mixed in afterwards.
    lowCutLeft_.processInPlace(out[0].samples());
    if (stereo)
        lowCutRight_.processInPlace(out[1].samples());

    alignas(16) float wet[kBlockSize], dry[kBlockSize];
    frame_.mixGains(kHallWetScale, wet, dry);
    dsp::blockBlend(out[0].samples(), input[0].samples(), wet, dry);
    if (stereo)
        dsp::blockBlend(out[1].samples(), input[1].samples(), wet, dry);

    // Arithmetic of our own that ran away (it should not) must not latch.
    if (!dsp::blocksAreFinite(crossFeed_.samples(), 1)) {
        // Checking crossFeed_ is enough to catch a bad value in the loop, since the circulating
        // signal passes through it. The block just computed may hold the same values, so it is
        // silenced as well.
        reset();
        out[0].clear();
        if (stereo)
            out[1].clear();
    }
}
