/*
 * Turns blocks of 16 samples into plate reverberation and blends it with the input. Parameter
 * changes arrive in applyParameter(), which stores the value and, where something derives from it,
 * runs the matching update method, so process() finds finished coefficients. Delay lengths are the
 * exception: once a block has played, a Size change waits until ReverbFrame has faded the wet
 * signal out, and then process() or idle() calls rebuild(). In each block the frame's state steps
 * first, runNetwork() follows and the gains are mixed last. The two tanks meet only in crossA_ and
 * crossB_, which carry each tank's end into the next block.
 */
#include "effects/engines/reverb/PlateReverbEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/DspConstants.h"
#include "effects/engines/IntegerConversions.h"
#include "effects/dsp/Prewarp.h"

namespace {

// Filled by position, so the order must follow the fields of SharedRows; two swapped rows would
// still compile, since all are int32_t.
constexpr ReverbFrame::SharedRows kPlateSharedRows = {
    PlateReverbEngine::kWet, PlateReverbEngine::kDry, PlateReverbEngine::kMixOffset,
    PlateReverbEngine::kPredelay, PlateReverbEngine::kPredelaySync, PlateReverbEngine::kPredelayBpm};

using dsp::kBlockSize;

constexpr float kPlateWetScale = 0.5f;
constexpr float kPlateFadeFloor = 0.0f;  // the fade-out ends below 0
constexpr float kPlatePredelayFeedbackScale = 0.85f;
constexpr float kModAllpassCoefficient = 0.7f;
constexpr float kTankAllpassCoefficient = -0.5f;
constexpr float kPlateInputHighPassHz = 80.0f;
constexpr float kPlateDampingBypassHz = 17999.0f;
constexpr float kPlateLongestTime = 20.0f;  // seconds

// Lengths as fractions of the tank's reference rate, 29800 Hz (N/29800).
constexpr float kDiffuser[4] = {0.004765101f, 0.003590604f, 0.012718121f, 0.009295302f};
// 0.0304698 is 908/29800. updateDelays() multiplies each fraction by size times sample rate, so
// the proportions between the elements hold at any rate.
constexpr float kTankAModAllpass = 0.0304698f;
constexpr float kTankADelay1 = 0.14151007f;
constexpr float kTankAAllpass = 0.08912752f;
constexpr float kTankADelay2 = 0.10614094f;
constexpr float kTankBModAllpass = 0.022483222f;
constexpr float kTankBDelay1 = 0.14942953f;
constexpr float kTankBAllpass = 0.060402684f;
constexpr float kTankBDelay2 = 0.12483221f;
// Entry i belongs to the i-th read in runNetwork(). Each tap is shorter than the element it reads,
// for example 0.0998 within tank A's first delay of 0.1415, and scales with it.
constexpr float kTapLeft[7] = {0.008926175f, 0.09979866f, 0.064194635f, 0.06697986f,
                               0.066778526f, 0.0062751677f, 0.035771813f};
constexpr float kTapRight[7] = {0.011845638f, 0.12171141f, 0.041208055f, 0.08969799f,
                                0.07083893f, 0.011241611f, 0.0040604025f};

}  // namespace

PlateReverbEngine::PlateReverbEngine(int32_t mixMode) : frame_(mixMode, kPlateFadeFloor)
{
    predelay_.coefficient = 0.0f;
    tankAModAllpass_.coefficient = kModAllpassCoefficient;
    tankBModAllpass_.coefficient = kModAllpassCoefficient;
    tankAAllpass_.coefficient = kTankAllpassCoefficient;
    tankBAllpass_.coefficient = kTankAllpassCoefficient;
    // The frame starts with a rate of 0, so this counts as a new rate and computes the lengths and
    // coefficients.
    setSampleRate(44100.0f, 2, 2);
    reset();
}

int32_t PlateReverbEngine::reset()
{
    // Clears sound only: lengths, coefficients and the frame's fade state stay, so a rebuild can
    // reset in the middle of its fade.
    crossA_.clear();
    crossB_.clear();
    for (dsp::DelayLine* line : {&predelay_, &diffuser1_, &diffuser2_, &diffuser3_, &diffuser4_, &tankADelay1_,
                                 &tankAAllpass_, &tankADelay2_, &tankBDelay1_, &tankBAllpass_, &tankBDelay2_})
        line->clear();
    tankAModAllpass_.reset(0.0f);
    tankBModAllpass_.reset(0.25f);
    inputHighPass_.reset();
    dampingA_.reset();
    dampingB_.reset();
    shelfA_.reset();
    shelfB_.reset();
    return 0;
}

void PlateReverbEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    if (!frame_.setSampleRate(sampleRate, engineChannels(inputChannels), engineChannels(outputChannels)))
        return;
    // The filters need the new rate before updateDecay() designs them.
    for (dsp::OnePoleFilter* f : {&inputHighPass_, &dampingA_, &dampingB_})
        f->sampleRate = sampleRate;
    shelfA_.sampleRate = sampleRate;
    shelfB_.sampleRate = sampleRate;
    tankAModAllpass_.setSampleRate(sampleRate);
    tankBModAllpass_.setSampleRate(sampleRate);
    updateDelays();
    updateDecay();
    updateDiffusion();
    updateModulation();
    updatePredelay();
}

const EngineParamSpec* PlateReverbEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = true;
    info.latency = 0;
    // Matches the capacities of the lines: 131072 + 4·16384 + 2·(16384 + 3·32768) = 425984 samples
    // of 4 bytes. Change it along with any capacity.
    info.reserved += kDelayMemoryBytes;
    return describeEngine(info, kPlateReverbParams, kPlateReverbParamCount, kReverbGroup);
}

void PlateReverbEngine::applyParameter(int32_t index, float value, float n)
{
    if (const int32_t shared = frame_.applySharedRow(kPlateSharedRows, index, value, n); shared >= 0) {
        if (shared == 1)
            updatePredelay();
        return;
    }
    switch (index) {
    case kTime:
        timeSeconds_ = value;
        updateDecay();
        break;
    case kHigh:
        high_ = value;
        updateDecay();
        break;
    case kLow:
        low_ = value;
        updateDecay();
        break;
    case kLowFreq:
        lowFreq_ = value;
        updateDecay();
        break;
    case kHighFreq:
        highFreq_ = value;
        updateDecay();
        break;
    case kRtHC:
        rtHcHz_ = value;
        updateDecay();
        break;
    case kSize: {
        // The comparison needs the old sizeN_, so it comes before the store. While the fade-out
        // runs, size_ keeps the old scale, and an updateDecay() in between still matches the lines
        // that are sounding.
        const bool now = frame_.deferDelayChange(n != sizeN_);
        sizeN_ = n;
        if (now)
            updateDelays();
        break;
    }
    case kDiffusion:
        diffusionN_ = n;
        updateDiffusion();
        break;
    case kShape:
        // Only the target changes here; runNetwork() glides towards it.
        shapeTarget_ = n;
        break;
    case kMotion:
        motionN_ = n;
        updateModulation();
        break;
    case kRegen:
        predelay_.coefficient = kPlatePredelayFeedbackScale * n;
        break;
    default:
        break;
    }
}

void PlateReverbEngine::setTempo(float beatsPerMinute)
{
    if (frame_.setTempo(beatsPerMinute))
        updatePredelay();
}

void PlateReverbEngine::idle()
{
    // Whichever of idle() and process() first finds the rebuild due performs it; taking it moves
    // the frame on to the fade-in, so it is not done twice.
    if (frame_.takeDueRebuild())
        rebuild();
}

void PlateReverbEngine::rebuild()
{
    // Runs while the fade gain is 0. Without the reset, sound written under the old lengths would
    // return at the new ones during the fade-in.
    updateDelays();
    reset();
    ++rebuilds_;
}

void PlateReverbEngine::updateDelays()
{
    // Position 0.5714286 gives 0.8; at 44100 Hz x is then 35280 and tank A's first delay
    // trunc(4992.5) = 4992 samples. At the largest size, 1.13, the longest element still fits its
    // 32768 samples at 192 kHz (32420).
    size_ = 0.77f * sizeN_ + 0.36f;
    const float x = size_ * frame_.sampleRate;
    dsp::DelayLine* diffusers[4] = {&diffuser1_, &diffuser2_, &diffuser3_, &diffuser4_};
    for (int i = 0; i < 4; ++i)
        diffusers[i]->setDelay(truncateToInt(x * kDiffuser[i]));
    tankAModAllpass_.setDelay(truncateToInt(x * kTankAModAllpass));
    tankADelay1_.setDelay(truncateToInt(x * kTankADelay1));
    tankAAllpass_.setDelay(truncateToInt(x * kTankAAllpass));
    tankADelay2_.setDelay(truncateToInt(x * kTankADelay2));
    tankBModAllpass_.setDelay(truncateToInt(x * kTankBModAllpass));
    tankBDelay1_.setDelay(truncateToInt(x * kTankBDelay1));
    tankBAllpass_.setDelay(truncateToInt(x * kTankBAllpass));
    tankBDelay2_.setDelay(truncateToInt(x * kTankBDelay2));
    for (int i = 0; i < 7; ++i) {
        tapsLeft_[i] = truncateToInt(x * kTapLeft[i]);
        tapsRight_[i] = truncateToInt(x * kTapRight[i]);
    }
    // The decay time is per second, the tank length per Size: g follows.
    updateDecay();
}

void PlateReverbEngine::updateDecay()
{
    // A larger tank is passed fewer times per second, so each pass must lose more: the time is
    // divided by size_, which updateDelays() must have set. With 1.5 s and size 0.8, tPrime is 1.5
    // and g_ = 0.001^0.2 = 0.251. The shelves hold only the ratio to g_, because the crossfeed
    // already applies g_: low_ = 0.9 gives 0.215 / 0.251 = 0.858, high_ = 0.4 gives 0.0316 / 0.251
    // = 0.126.
    const float tPrime = std::min(timeSeconds_, kPlateLongestTime) * 0.8f / size_;
    g_ = std::pow(0.001f, 0.3f / tPrime);
    gLow_ = std::pow(0.001f, 0.3f / (tPrime * low_)) / g_;
    gHigh_ = std::pow(0.001f, 0.3f / (tPrime * high_)) / g_;

    const float rate = frame_.sampleRate;
    const float lowCorner = dsp::prewarpedHz(lowFreq_, rate);
    // Below 44.4 kHz the top corner would pass the highest design corner.
    const float highCorner = dsp::prewarpedHz(highFreq_, rate);
    shelfA_.setDualShelf(lowCorner, gLow_, highCorner, gHigh_);
    shelfB_.copyDesignFrom(shelfA_);

    inputHighPass_.setHighPass(kPlateInputHighPassHz);
    // The initial 18000 Hz lies above this limit, so damping starts switched off.
    if (rtHcHz_ >= kPlateDampingBypassHz) {
        dampingA_.setPassThrough();
    } else {
        const float w = dsp::kTwoPiShort * rtHcHz_;
        dampingA_.setFromAnalogMatched(0.0f, w, 1.0f, w);
    }
    dampingB_.copyDesignFrom(dampingA_);
}

void PlateReverbEngine::updateDiffusion()
{
    // Diffusion 0.5 gives −0.45 and −0.375; at 1 they reach −0.75 and −0.625, still below 1 in
    // magnitude.
    const float first = -(0.15f + 0.6f * diffusionN_);
    const float second = -(0.125f + 0.5f * diffusionN_);
    diffuser1_.coefficient = first;
    diffuser2_.coefficient = first;
    diffuser3_.coefficient = second;
    diffuser4_.coefficient = second;
    tankAModAllpass_.coefficient = kModAllpassCoefficient;
    tankBModAllpass_.coefficient = kModAllpassCoefficient;
    tankAAllpass_.coefficient = kTankAllpassCoefficient;
    tankBAllpass_.coefficient = kTankAllpassCoefficient;
}

void PlateReverbEngine::updateModulation()
{
    // Motion 0 leaves m at 0.3, so the modulation does not stop: tank A still gets trunc(4.8) = 4
    // and 0.36. The tanks use different factors and so do not move alike.
    const float m = 0.7f * motionN_ + 0.3f;
    tankAModAllpass_.configure(float(truncateToInt(16.0f * m)), 1.2f * m);
    tankBModAllpass_.configure(float(truncateToInt(20.0f * m)), m);
}

void PlateReverbEngine::updatePredelay()
{
    predelay_.setDelay(frame_.predelaySamples());
}

void PlateReverbEngine::updateMix()
{
    // Handing the stored offset back makes the frame recompute its levels; in mode 0 this changes
    // nothing.
    frame_.setMixOffset(frame_.mixOffset);
}

void PlateReverbEngine::runNetwork(const float* input, float* left, float* right)
{
    alignas(16) float u[kBlockSize], a[kBlockSize], b[kBlockSize];
    float* A = crossA_.samples();
    float* B = crossB_.samples();

    predelay_.processComb(u, input);
    inputHighPass_.processInPlace(u);
    diffuser1_.processAllpass(u, u);
    diffuser2_.processAllpass(u, u);
    diffuser3_.processAllpass(u, u);
    diffuser4_.processAllpass(u, u);

    // Tank A, fed by tank B's end of the previous block.
    dsp::blockCopyScaled(a, B, g_);
    dsp::blockAdd(a, u);
    tankAModAllpass_.processModulatedAllpass(b, a);
    tankADelay1_.readWrite16(a, b);
    dampingA_.processInPlace(a);
    tankAAllpass_.processAllpass(b, a);
    tankADelay2_.readWrite16(a, b);

    // Tank B, fed by tank A's end of the previous block; then A moves on.
    dsp::blockCopyScaled(b, A, g_);
    dsp::blockAdd(b, u);
    // Must follow the copy of A into b, or tank B would hear this block's end instead of the last
    // one's, and must precede the next line, which reuses a.
    shelfA_.process(A, a);
    tankBModAllpass_.processModulatedAllpass(a, b);
    tankBDelay1_.readWrite16(b, a);
    dampingB_.processInPlace(b);
    tankBAllpass_.processAllpass(a, b);
    tankBDelay2_.readWrite16(b, a);
    shelfB_.process(B, b);

    // Moves 4 % of the remaining distance per block, from 0.5 to 0.52 when the target is 1, so
    // Shape changes do not click.
    shapeSmoothed_ += (shapeTarget_ - shapeSmoothed_) * 0.04f;
    // The glide towards 0 only gets ever smaller, so it is ended here before it reaches denormal
    // values.
    if (std::fabs(shapeSmoothed_) < 1e-6f)
        shapeSmoothed_ = 0.0f;
    const float h = shapeSmoothed_;

    const int32_t* l = tapsLeft_;
    // The first read overwrites the output and the others add to it. Three of the seven taps on
    // each side are weighted by h, so Shape 0 leaves four.
    tankADelay1_.readIntScaled(left, l[0], 1.0f);
    tankADelay1_.readIntAdd(left, l[1], 1.0f);
    tankAAllpass_.readIntAdd(left, l[2], -1.0f);
    tankADelay2_.readIntAdd(left, l[3], h);
    tankBDelay1_.readIntAdd(left, l[4], -1.0f);
    tankBAllpass_.readIntAdd(left, l[5], -h);
    tankBDelay2_.readIntAdd(left, l[6], -h);
    // Mono output skips only these reads; both tanks have already advanced.
    if (right == nullptr)
        return;
    const int32_t* r = tapsRight_;
    tankBDelay1_.readIntScaled(right, r[0], 1.0f);
    tankBDelay1_.readIntAdd(right, r[1], 1.0f);
    tankBAllpass_.readIntAdd(right, r[2], -h);
    tankBDelay2_.readIntAdd(right, r[3], h);
    tankADelay1_.readIntAdd(right, r[4], -1.0f);
    tankAAllpass_.readIntAdd(right, r[5], -h);
    tankADelay2_.readIntAdd(right, r[6], -1.0f);
}

void PlateReverbEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    dsp::SignalBuffer input[2];
    // Works on copies, because the dry signal is needed after the outputs have been overwritten,
    // even if the caller passes the same buffers for both.
    frame_.takeInputs(in, input);

    if (frame_.beginBlock())
        rebuild();
    const bool stereo = frame_.outputChannels >= 2;
    float* left = out[0].samples();
    float* right = stereo ? out[1].samples() : nullptr;
    const float F = frame_.fadeGain;
    // The fade scales the network's input here and its output again in mixGains(). At 0 the
    // network stands still, and the rebuild clears what it holds.
    if (F > 0.0f) {
        alignas(16) float u[kBlockSize];
        if (frame_.inputChannels >= 2) {
            dsp::blockSum(u, input[0].samples(), input[1].samples());
            dsp::blockScale(u, 0.5f * F);
        } else {
            dsp::blockCopyScaled(u, input[0].samples(), F);
        }
        runNetwork(u, left, right);
    } else {
        out[0].clear();
        if (stereo)
            out[1].clear();
    }

    alignas(16) float wet[kBlockSize], dry[kBlockSize];
    frame_.mixGains(kPlateWetScale, wet, dry);
    dsp::blockBlend(left, input[0].samples(), wet, dry);
    if (stereo)
        dsp::blockBlend(right, input[1].samples(), wet, dry);

    // Arithmetic of our own that ran away (it should not) must not latch.
    if (!dsp::blocksAreFinite(crossA_.samples(), 1) || !dsp::blocksAreFinite(crossB_.samples(), 1)) {
        // Checked after the mix, so the whole block, dry signal included, becomes silence and the
        // next one starts from empty tanks.
        reset();
        out[0].clear();
        if (stereo)
            out[1].clear();
    }
}
