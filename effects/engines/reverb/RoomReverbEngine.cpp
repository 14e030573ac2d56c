/*
 * Builds a stereo reverb one block at a time. process takes the input, lets frame_ advance its
 * fade and runs the network, in which each side is filtered, predelayed and diffused into its own
 * early line. The early sums then feed two long lines that drive each other through crossLeft_ and
 * crossRight_, whose contents carry over to the next block. Parameter changes go through small
 * update methods that derive lengths, filters and rates. A Size change may be deferred until
 * process or idle calls rebuild, which sets the new lengths and clears the audio state.
 */
#include "effects/engines/reverb/RoomReverbEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/DspConstants.h"
#include "effects/engines/reverb/EarlyTaps.h"
#include "effects/engines/IntegerConversions.h"
#include "effects/engines/modulation/SyncedLfo.h"

namespace {

// These are the rows that frame_ handles itself; applyParameter offers each change to frame_ with
// this table before looking at its own rows.
constexpr ReverbFrame::SharedRows kRoomSharedRows = {
    RoomReverbEngine::kWet, RoomReverbEngine::kDry, RoomReverbEngine::kMixOffset,
    RoomReverbEngine::kPredelay, RoomReverbEngine::kPredelaySync, RoomReverbEngine::kPredelayBpm};

using dsp::kBlockSize;
using reverb::EarlyTap;

constexpr float kRoomWetScale = 0.5f;
constexpr float kRoomFadeFloor = 0.0f;
constexpr int32_t kEarlyOffset = 65;  // samples before every early tap
// Counted in tap units, not samples: updateDelays scales it by x_, so at 44100 Hz and Size 0.5,
// where x_ is 1.1, it stands for about 13200 samples.
constexpr int32_t kFeedbackTap = 12000;
// Upper limit on Time in the feedback formula; a longer Time gives the same feedback as 5 s.
constexpr float kRoomLongestTime = 5.0f;  // seconds
constexpr float kRoomLfoLeftHz = 0.21f, kRoomLfoRightHz = 0.18f;

namespace room_early {

// F marks a tap that stays put, while WL, WR and ML mark taps that wander with one of the two LFO
// values. Each wandering tap needs its own slot in wanderOffsets_, so changing how many a table
// holds also changes the slot starts passed in runNetwork.
constexpr EarlyTap F(int32_t n, float g) { return {n, g, EarlyTap::kFixed}; }
constexpr EarlyTap WL(int32_t n, float g) { return {n, g, EarlyTap::kPlusLeft}; }
constexpr EarlyTap WR(int32_t n, float g) { return {n, g, EarlyTap::kPlusRight}; }
constexpr EarlyTap ML(int32_t n, float g) { return {n, g, EarlyTap::kMinusLeft}; }

constexpr EarlyTap kLeftToLeft[] = {F(4910, 0.23904419f), WL(62, 0.58917236f), WR(182, 0.6114502f),
                                    F(1112, -0.4325256f), F(1487, -0.2924805f), F(3398, 0.3971252f),
                                    F(3728, 0.3187256f), F(4318, -0.2392578f), F(4610, 0.3187256f),
                                    F(4802, -0.2392578f)};
constexpr EarlyTap kLeftToRight[] = {F(3458, -0.14932251f), ML(457, 0.47088623f), F(607, -0.4719543f),
                                     F(1022, -0.3612976f), F(1902, 0.4003601f), F(2078, 0.3971252f),
                                     F(2222, -0.2977905f), F(2324, 0.3971252f), F(2638, 0.2975769f),
                                     F(3172, 0.2975769f)};
constexpr EarlyTap kRightToLeft[] = {WL(771, -0.45526123f), WR(801, 0.39935303f), F(1296, 0.2770996f),
                                     F(2156, -0.3936462f), F(2444, 0.2975769f), F(2540, 0.3971252f),
                                     F(2818, -0.2232361f), F(3254, -0.2977905f), F(3520, 0.1491089f),
                                     F(5390, 0.1491089f)};
constexpr EarlyTap kRightToRight[] = {ML(1, 0.64715576f), F(51, -0.6377563f), F(946, 0.3327942f),
                                      F(3266, -0.3947754f), F(3608, 0.3187256f), F(4190, -0.3189392f),
                                      F(4292, 0.2390442f), F(4508, -0.2392578f), F(4700, -0.2392578f)};

}  // namespace room_early

// Late taps: (n, gain) per line and side.
struct LateTap
{
    // Tap position before scaling by x: with x at 1.1, a value of 3863 lands near 4249 samples, so
    // the whole pattern stretches with Size.
    int32_t n;
    float gain;
};
constexpr LateTap kLateLeftToLeft[] = {{3863, 0.4444f}, {5616, 0.333f}, {7072, 0.26f}, {8922, 0.22f},
                                       {10762, 0.18f}, {12892, 0.15f}, {14326, 0.11f}, {15900, 0.11f}};
constexpr LateTap kLateRightToLeft[] = {{4621, 0.4444f}, {6702, 0.365f}, {8010, 0.284f}, {10092, 0.201f},
                                        {11742, 0.16f}, {13562, 0.121f}, {14388, 0.121f}};
constexpr LateTap kLateLeftToRight[] = {{3863, 0.444f}, {5740, 0.333f}, {7642, 0.26f}, {9346, 0.22f},
                                        {10876, 0.15f}, {12364, 0.11f}, {14296, 0.11f}, {16452, 0.11f}};
constexpr LateTap kLateRightToRight[] = {{3863, 0.444f}, {5572, 0.365f}, {7434, 0.284f}, {9300, 0.201f},
                                         {10966, 0.16f}, {12826, 0.121f}, {14460, 0.121f}};

// Adds to sum and never clears it, so the caller must have filled sum already. N is deduced from
// the table, so a tap can be added to a late table without touching the calls.
template <size_t N>
void addLateTaps(const dsp::DelayLine& line, const LateTap (&taps)[N], float* sum, float x, float level)
{
    for (const LateTap& t : taps)
        line.readIntAdd(sum, reverb::tapDelay(line, t.n, x, 0), t.gain * level);
}

}  // namespace

RoomReverbEngine::RoomReverbEngine(int32_t mixMode) : frame_(mixMode, kRoomFadeFloor)
{
    // Has to precede setSampleRate, which turns it into a sample count through updatePredelay.
    frame_.predelaySeconds = 0.05f;
    for (dsp::Lfo& lfo : lfo_)
        modulation::startLfo(lfo, dsp::Lfo::kSine);
    // Starting rates only: updateModulation replaces them with rates derived from Spin.
    lfo_[0].configure(dsp::Lfo::kSine, kRoomLfoLeftHz, 0.5f);
    lfo_[1].configure(dsp::Lfo::kSine, kRoomLfoRightHz, 0.5f);
    setSampleRate(44100.0f, 2, 2);
    reset();
}

// Clears the signal history but leaves parameters, LFOs and the smoothed late level alone, so a
// rebuild in mid-play does not restart the modulation or the Decay glide.
int32_t RoomReverbEngine::reset()
{
    crossLeft_.clear();
    crossRight_.clear();
    for (dsp::DelayLine* line : {&predelayLeft_, &predelayRight_, &diffuser1_, &diffuser2_, &diffuser3_,
                                 &diffuser4_, &earlyLeft_, &earlyRight_, &lateLeft_, &lateRight_})
        line->clear();
    for (dsp::Biquad& b : bandPass_)
        b.reset();
    for (dsp::OnePoleFilter& d : damping_)
        d.reset();
    std::fill(std::begin(wanderOffsets_), std::end(wanderOffsets_), 0);
    return 0;
}

void RoomReverbEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    // frame_ takes the rate first because updateDelays, updateFilters and updatePredelay read it
    // from there. When it returns false, the derived values stay as they are.
    if (!frame_.setSampleRate(sampleRate, engineChannels(inputChannels), engineChannels(outputChannels)))
        return;
    // The filters need their rate before updateFilters designs them, and the LFOs before
    // updateModulation sets their speed.
    for (int i = 0; i < 2; ++i) {
        bandPass_[i].sampleRate = sampleRate;
        damping_[i].sampleRate = sampleRate;
        lfo_[i].setSampleRate(sampleRate);
    }
    updateFilters();
    setDiffusion();
    updateDelays();
    updateModulation();
    updatePredelay();
}

const EngineParamSpec* RoomReverbEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = true;
    info.latency = 0;
    info.reserved += kDelayMemoryBytes;
    return describeEngine(info, kRoomReverbParams, kRoomReverbParamCount, kReverbGroup);
}

void RoomReverbEngine::applyParameter(int32_t index, float value, float n)
{
    // A result of 0 or more means frame_ has dealt with the row; 1 means that the predelay length
    // must also be derived again. A negative result leaves the row to the switch below.
    if (const int32_t shared = frame_.applySharedRow(kRoomSharedRows, index, value, n); shared >= 0) {
        if (shared == 1)
            updatePredelay();
        return;
    }
    switch (index) {
    case kTime:
        // Only fb depends on Time: it applies at once.
        timeSeconds_ = value;
        updateDelays();
        break;
    case kSize: {
        // Compared before sizeN_ is overwritten, so that setting the same Size again does not
        // count as a change. The new value is stored even when the change is deferred, because
        // rebuild reads it later through updateDelays.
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
    case kDecay:
        // Only the target moves here; runNetwork glides towards it block by block.
        lateLevelTarget_ = n;
        break;
    case kHigh:
        highHz_ = value;
        updateFilters();
        break;
    case kDamping:
        dampingHz_ = value;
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
        wanderN_ = n;
        updateModulation();
        break;
    default:
        break;
    }
}

void RoomReverbEngine::setTempo(float beatsPerMinute)
{
    if (frame_.setTempo(beatsPerMinute))
        updatePredelay();
}

void RoomReverbEngine::idle()
{
    if (frame_.takeDueRebuild())
        rebuild();
}

// New lengths come first and the clearing second, so the lines restart empty at their new size
// instead of replaying old audio from shifted positions.
void RoomReverbEngine::rebuild()
{
    updateDelays();
    reset();
    ++rebuilds_;
}

void RoomReverbEngine::setDiffusion()
{
    reverb::setDiffusers(diffuser1_, diffuser2_, diffuser3_, diffuser4_, diffusionN_);
}

void RoomReverbEngine::updateDelays()
{
    // (0.2 + 1.8·Size) × rate / 44100.
    x_ = (4.0816325e-5f * sizeN_ + 4.5351476e-6f) * frame_.sampleRate;
    diffuser1_.setDelay(truncateToInt(224.0f * x_));
    diffuser2_.setDelay(truncateToInt(369.0f * x_));
    diffuser3_.setDelay(truncateToInt(194.0f * x_));
    diffuser4_.setDelay(truncateToInt(304.0f * x_));
    earlyLeft_.setDelay(truncateToInt(7400.0f * x_));
    earlyRight_.setDelay(truncateToInt(7400.0f * x_));
    lateLeft_.setDelay(truncateToInt(16383.0f * x_));
    lateRight_.setDelay(truncateToInt(16383.0f * x_));
    // Taken from the left line but used for both, which works because both late lines get the same
    // length. It must follow the setDelay calls and precede fb_, which depends on it.
    feedbackTap_ = reverb::tapDelay(lateLeft_, kFeedbackTap, x_, 0);
    // −40 dB after Time seconds of recirculation.
    fb_ = timeSeconds_ > 0.0f
              ? std::pow(0.01f, float(feedbackTap_) / (std::min(timeSeconds_, kRoomLongestTime) * frame_.sampleRate))
              : 0.0f;
}

void RoomReverbEngine::updateFilters()
{
    reverb::designBandPass(bandPass_[0], bandPass_[1], frame_.sampleRate, highHz_, lowHz_);
    const float w = dsp::kTwoPiShort * dampingHz_;
    // The coefficients describe w / (s + w), a one-pole low-pass with unity gain at DC, so damping
    // takes away highs without lowering the feedback of the lowest frequencies.
    damping_[0].setFromAnalogMatched(0.0f, w, 1.0f, w);
    damping_[1].copyDesignFrom(damping_[0]);
}

void RoomReverbEngine::updateModulation()
{
    // Spin 0 to 1 maps exponentially to 0.1 to 2 Hz.
    spinHz_ = 0.1f * std::pow(20.0f, spinN_);
    // Dividing by the rate keeps the speed of the wander, and so its pitch shift, roughly constant
    // as Spin changes. With both at 0.2 the rate is about 0.182 Hz and the depth 3.2 / 0.182, cut
    // to 17 samples; Wander 1 at Spin 0 would give 160 and is held to 64.
    depth_ = std::min(truncateToInt(wanderN_ * 16.0f / spinHz_), 64);
    // The LFOs run 10 % below and above the nominal rate, so they drift against each other instead
    // of moving all taps in step.
    lfo_[0].setRate(0.9f * spinHz_);
    lfo_[1].setRate(1.1f * spinHz_);
}

void RoomReverbEngine::updatePredelay()
{
    const int32_t n = frame_.predelaySamples();
    predelayLeft_.setDelay(n);
    predelayRight_.setDelay(n);
}

void RoomReverbEngine::updateMix()
{
    frame_.setMixOffset(frame_.mixOffset);
}

int32_t RoomReverbEngine::longestLateTap() const
{
    return reverb::tapDelay(lateRight_, 16452, x_, 0);
}

// Fills SL and SR with the unscaled wet sums. The fade gain acts on the input, so sound already in
// the lines decays by itself during a fade.
void RoomReverbEngine::runNetwork(const float* inLeft, const float* inRight, float* SL, float* SR)
{
    const float F = frame_.fadeGain;
    const float x = x_;
    const float depth = float(depth_);
    alignas(16) float u[kBlockSize], a[kBlockSize];

    dsp::blockCopyScaled(a, inLeft, F);
    bandPass_[0].process(u, a);
    predelayLeft_.readWrite16(a, u);
    diffuser1_.processAllpass(u, a);
    diffuser2_.processAllpass(u, u);
    earlyLeft_.write16(u);

    // Each LFO advances once per block, and all four tap groups share these two values; a further
    // tick for the right side would double the speed.
    const float vL = lfo_[0].tick();
    const float vR = lfo_[1].tick();
    // The true flag goes with the first group of each sum: SL and SR arrive uninitialised, so this
    // group has to set them before the right line's groups add theirs. The slot starts 0, 2, 3 and
    // 5 follow from 2, 1, 2 and 1 wandering taps, six in all.
    reverb::readTapGroup(earlyLeft_, {room_early::kLeftToLeft, 10, true}, SL, x, kEarlyOffset, depth, vL, vR,
                         wanderOffsets_);
    reverb::readTapGroup(earlyLeft_, {room_early::kLeftToRight, 10, true}, SR, x, kEarlyOffset, depth, vL, vR,
                         wanderOffsets_ + 2);

    dsp::blockCopyScaled(a, inRight, F);
    bandPass_[1].process(u, a);
    predelayRight_.readWrite16(a, u);
    diffuser3_.processAllpass(u, a);
    diffuser4_.processAllpass(u, u);
    earlyRight_.write16(u);
    reverb::readTapGroup(earlyRight_, {room_early::kRightToLeft, 10, false}, SL, x, kEarlyOffset, depth, vL, vR,
                         wanderOffsets_ + 3);
    reverb::readTapGroup(earlyRight_, {room_early::kRightToRight, 9, false}, SR, x, kEarlyOffset, depth, vL, vR,
                         wanderOffsets_ + 5);

    // The late pair, cross-coupled through the feedback taps.
    float* CL = crossLeft_.samples();
    float* CR = crossRight_.samples();
    // CR still holds the previous block here, whereas the right line below gets the CL read in
    // this block. Both sums are taken before the late taps are added to SL and SR, so those taps
    // never feed back into the lines.
    dsp::blockSum(a, SL, CR);
    damping_[0].processInPlace(a);
    lateLeft_.write16(a);
    lateLeft_.readIntScaled(CL, feedbackTap_, fb_);
    dsp::blockSum(a, SR, CL);
    damping_[1].processInPlace(a);
    lateRight_.write16(a);
    lateRight_.readIntScaled(CR, feedbackTap_, fb_);

    // Moves 4 % of the remaining distance per block. Going from 1 to 0 it would only creep closer,
    // so below 1e-6, after about 339 blocks, it is set to exact zero and the test below can skip
    // the taps.
    lateLevelSmoothed_ += (lateLevelTarget_ - lateLevelSmoothed_) * 0.04f;
    if (std::fabs(lateLevelSmoothed_) < 1e-6f)
        lateLevelSmoothed_ = 0.0f;
    const float level = lateLevelSmoothed_;
    // Returns only after both late lines have been written and read, so the recirculation goes on
    // unheard and the tail is there when Decay rises again.
    if (level == 0.0f)
        return;
    addLateTaps(lateLeft_, kLateLeftToLeft, SL, x, level);
    addLateTaps(lateRight_, kLateRightToLeft, SL, x, level);
    addLateTaps(lateLeft_, kLateLeftToRight, SR, x, level);
    addLateTaps(lateRight_, kLateRightToRight, SR, x, level);
}

void RoomReverbEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    dsp::SignalBuffer input[2];
    frame_.takeInputs(in, input);

    // A rebuild has to happen before the network runs, so that a whole block uses one set of
    // lengths.
    if (frame_.beginBlock())
        rebuild();
    const bool stereo = frame_.outputChannels >= 2;
    // The right sum is built whatever the output count.
    alignas(16) float SL[kBlockSize], SR[kBlockSize];
    // With the fade at zero the network is skipped and its lines stand still; the sums are then
    // zeroed because the mix below reads them regardless.
    if (frame_.fadeGain > 0.0f) {
        runNetwork(input[0].samples(), input[1].samples(), SL, SR);
    } else {
        std::fill(SL, SL + kBlockSize, 0.0f);
        std::fill(SR, SR + kBlockSize, 0.0f);
    }

    alignas(16) float wet[kBlockSize], dry[kBlockSize];
    frame_.mixGains(kRoomWetScale, wet, dry);
    float* left = out[0].samples();
    std::copy(SL, SL + kBlockSize, left);
    dsp::blockBlend(left, input[0].samples(), wet, dry);
    if (stereo) {
        float* right = out[1].samples();
        std::copy(SR, SR + kBlockSize, right);
        dsp::blockBlend(right, input[1].samples(), wet, dry);
    }

    // The cross blocks are fed back, so a NaN or infinity in them would circulate without end.
    // Clearing all state and silencing this block lets the next one start from nothing.
    if (!dsp::blocksAreFinite(crossLeft_.samples(), 1) || !dsp::blocksAreFinite(crossRight_.samples(), 1)) {
        reset();
        out[0].clear();
        if (stereo)
            out[1].clear();
    }
}
