/*
 * Runs two independent echo channels in blocks of 16 samples and turns parameter rows into their
 * settings. The setters for rate, time, note, sync, tempo and reverse don't touch a sounding line:
 * they store the request and move a state counter to fading out, and later process calls fade,
 * switch at silence, wait and fade in again. The engine ramps dry, wet and level once per block
 * and hands both channels the same gain arrays, so the channels share gains but no signal state.
 */
#include "effects/engines/delay/StereoEchoEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/engines/delay/FiniteInput.h"
#include "effects/dsp/Prewarp.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

constexpr int32_t kStereoEchoGroup = 4;
// High-cut corners of "High" −9 .. 0 in steps of 1, Hz.
constexpr float kHighCut[10] = {1000.0f, 1500.0f, 2000.0f, 3500.0f, 5000.0f,
                                6500.0f, 8000.0f, 10000.0f, 15000.0f, 18000.0f};
constexpr float kFadePerSecond = 160.0f;  // fade step per block × rate: 0.1 s per fade
constexpr float kShelfCorner = 2199.05f;  // rad/s: the bass shelf near 350 Hz
constexpr int32_t kInitialDelay = 1024;   // samples
// "DelayL BPM" and "DelayR BPM": whole notes for the thirty-second to the
// half note (triplet, straight, dotted), then the whole note, stored as these
// decimals rather than the fractions they round (a synced delay truncates to
// whole samples, so the decimals decide it).
constexpr float kSyncNotes[16] = {0.02083333f, 0.03125f, 0.046875f, 0.04166667f, 0.0625f, 0.09375f,
                                  0.0833333f,  0.125f,   0.1875f,   0.166667f,   0.25f,   0.375f,
                                  0.333333f,   0.5f,     0.75f,     1.0f};

}  // namespace

StereoEchoChannel::StereoEchoChannel()
{
    // The line adds no feedback of its own; process mixes the regeneration into what it writes.
    line_.coefficient = 0.0f;
    line_.clear();
    line_.setDelay(kInitialDelay);
    // The first rate setting starts a change cycle: a new echo fades in.
    setSampleRate(44100.0f);
}

void StereoEchoChannel::setSampleRate(float rate)
{
    // The negated test also turns away NaN. A refused rate leaves filters, delay and change cycle
    // as they were.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    sampleRate_ = rate;
    tone_.sampleRate = output_.sampleRate = rate;
    const float x = std::clamp(high_ + 9.0f, 0.0f, 9.0f);
    // x picks two neighbouring corners: "High" at −4.5 gives x = 4.5, i = 4 and the midpoint of
    // 5000 and 6500, 5750 Hz. At x = 9 there is no entry above the last, hence the separate case.
    const int32_t i = int32_t(x);
    highCutHz_ = i < 9 ? kHighCut[i] * (1.0f - (x - float(i))) + kHighCut[i + 1] * (x - float(i)) : 18000.0f;
    const float g = 1.0f + 0.07777777f * bass_;  // 0.3 at −9, 1.7 at +9
    // A bass boost raises the loop gain by g, so the regeneration is divided by it: at +9 the
    // factor is 1 / 1.7 = 0.588. A cut keeps 1.
    bassCompensation_ = g > 1.0f ? 1.0f / g : 1.0f;
    const float m = std::min(g, 1.0f);
    const float wc = 6.283f * highCutHz_;
    tone_.setFromFirstOrderPair(0.0f, wc, 1.0f, wc, m, kShelfCorner * g, m, kShelfCorner);
    // 18 kHz, prewarped for the bilinear design.
    output_.setLowPass(dsp::prewarpedPiHz(56548.668f, rate), 1.2f);
    // Last, because the delay in samples depends on the new rate. Outside the wait this starts a
    // fade even if the delay comes out the same.
    recomputeDelay();
}

void StereoEchoChannel::recomputeDelay()
{
    // A whole note lasts four beats, 240 / tempo seconds: a quarter note at 120 is 0.25 × 240 /
    // 120 = 0.5 s, or 22050 samples at 44.1 kHz.
    const float time = sync_ ? note_ * 240.0f / tempo_ : freeTime_;
    // At least a block, so that the loop closes within one (see process).
    delay_ = std::clamp(int32_t(time * sampleRate_), dsp::kBlockSize, kLineLength - 1);
    // States 2 to 499 are the wait, where fade_ is 0 and the line can jump unheard. Otherwise
    // runChangeCycle copies delay_ to the line once the fade reaches 0; a fade-in under way turns
    // round from its present level.
    if (state_ >= kWaitFirst && state_ < kFadingIn)
        line_.setDelay(delay_);
    else
        state_ = kFadingOut;
}

void StereoEchoChannel::setTime(float seconds)
{
    if (!std::isfinite(seconds))
        return;
    freeTime_ = seconds;
    recomputeDelay();
}

void StereoEchoChannel::setSync(bool on)
{
    sync_ = on;
    recomputeDelay();
}

void StereoEchoChannel::setNote(float wholeNotes)
{
    note_ = wholeNotes;
    recomputeDelay();
}

void StereoEchoChannel::setTempo(float beatsPerMinute)
{
    if (!(beatsPerMinute > 0.0f) || !std::isfinite(beatsPerMinute))
        return;
    tempo_ = beatsPerMinute;
    recomputeDelay();
}

void StereoEchoChannel::setReverse(bool on)
{
    // Asking for the direction already playing starts no fade, but doesn't call off a fade-out
    // under way.
    reverseRequested_ = on ? 1 : 0;
    if (state_ >= kWaitFirst && state_ < kFadingIn) {
        reverseActive_ = reverseRequested_;
        line_.setReverse(on);
    } else if (reverseRequested_ != reverseActive_) {
        state_ = kFadingOut;
    }
}

void StereoEchoChannel::reset()
{
    line_.clear();
    std::memset(loop_, 0, sizeof loop_);
    tone_.reset();
    output_.reset();
}

void StereoEchoChannel::runChangeCycle()
{
    // One step per block: 160 / 44100 = 0.00363, so a full fade takes 276 blocks.
    const float step = kFadePerSecond / sampleRate_;
    if (state_ == kFadingOut) {
        fade_ -= step;
        if (fade_ <= 0.0f) {
            fade_ = 0.0f;
            line_.setDelay(delay_);
            reverseActive_ = reverseRequested_;
            line_.setReverse(reverseActive_ != 0);
            std::memset(loop_, 0, sizeof loop_);
            state_ = kWaitFirst;
        }
    } else if (state_ >= kWaitFirst && state_ < kFadingIn) {
        // The state is its own clock: from 2 to 500 takes 498 blocks, about 0.18 s at 44.1 kHz.
        ++state_;
    } else if (state_ == kFadingIn) {
        fade_ += step;
        if (fade_ >= 1.0f) {
            fade_ = 1.0f;
            state_ = kIdle;
        }
    }
}

// out is filled from the line before in is read, so the two must be separate blocks.
void StereoEchoChannel::process(float* out, const float* in, const float* dry, const float* wet)
{
    constexpr int n = dsp::kBlockSize;
    runChangeCycle();
    const float feedback = decay_ * fade_ * bassCompensation_;
    if (reverseActive_ == 0) {
        // The block read lies at least 16 samples back, so its regeneration
        // is written with this block's input: repeats come every `delay`
        // samples, not a block later each time.
        line_.readInt(out, line_.delay() - n);
        tone_.processInPlace(out);
        for (int i = 0; i < n; ++i)
            loop_[i] = in[i] + out[i] * feedback;
        line_.write16(loop_);
    } else {
        line_.processReverse(out, in, tone_, feedback);
    }
    // The fade acts squared on what is heard and once in the feedback: half way, the wet signal is
    // at 0.25 and the regeneration at 0.5.
    const float f2 = fade_ * fade_;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        // One NaN or infinity makes the whole sum non-finite, so a single test after the loop
        // covers the block.
        sum += out[i];
        out[i] *= f2 * wet[i];
    }
    output_.processInPlace(out);
    // Added after the output filter, so the dry signal isn't low-passed.
    for (int i = 0; i < n; ++i)
        out[i] += in[i] * dry[i];
    if (!std::isfinite(sum)) {
        // A non-number must not circulate.
        line_.clear();
        tone_.reset();
        output_.reset();
    }
}

StereoEchoEngine::StereoEchoEngine()
{
    dry_.settle(1.0f);
    wet_.settle(1.0f);
    level_.settle(1.0f);
    for (StereoEchoChannel& c : channels_) {
        c.setTime(0.1f);
        c.setDecay(0.1f);
    }
}

int32_t StereoEchoEngine::reset()
{
    channels_[0].reset();
    channels_[1].reset();
    return 0;
}

void StereoEchoEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    inputChannels_ = engineChannels(inputChannels);
    // A count of 0 or less means as many outputs as inputs.
    outputChannels_ = outputChannels > 0 ? engineChannels(outputChannels) : inputChannels_;
    channels_[0].setSampleRate(sampleRate);
    channels_[1].setSampleRate(sampleRate);
}

const EngineParamSpec* StereoEchoEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = true;
    info.latency = 0;
    info.reserved += kMemoryBytes;
    return describeEngine(info, kStereoEchoParams, kStereoEchoParamCount, kStereoEchoGroup);
}

void StereoEchoEngine::applyParameter(int32_t index, float value, float n)
{
    // Computed for every row but used by the two BPM rows alone; the clamp keeps it inside the 16
    // table entries.
    const int32_t note = std::clamp(int32_t(value), 0, 15);
    switch (index) {
    case kDry:
        dry_.setValue(std::pow(10.0f, value / 20.0f));
        break;
    case kWet:
        wet_.setValue(std::pow(10.0f, value / 20.0f));
        break;
    case kLevel:
        level_.setValue(std::pow(10.0f, value / 20.0f));
        break;
    case kDelayL:
    case kDelayR:
        channels_[index == kDelayR].setTime(value);
        break;
    case kDecayL:
    case kDecayR:
        // Decay follows the position, and at position 1 the loop gain is 0.98, so repeats still
        // die away.
        channels_[index == kDecayR].setDecay(n * 0.98f);
        break;
    case kBass:
    case kHigh:
        for (StereoEchoChannel& c : channels_) {
            if (index == kBass)
                c.setBass(value);
            else
                c.setHigh(value);
            // setBass and setHigh just store; the filters are built in setSampleRate, hence the
            // call with the channel's present rate.
            c.setSampleRate(c.sampleRate());
        }
        break;
    case kReverse:
        channels_[0].setReverse(value > 0.5f);
        channels_[1].setReverse(value > 0.5f);
        break;
    case kDelayLSync:
    case kDelayRSync:
        channels_[index == kDelayRSync].setSync(value > 0.5f);
        break;
    case kDelayLBpm:
    case kDelayRBpm:
        channels_[index == kDelayRBpm].setNote(kSyncNotes[note]);
        break;
    default:
        break;
    }
}

void StereoEchoEngine::setTempo(float beatsPerMinute)
{
    channels_[0].setTempo(beatsPerMinute);
    channels_[1].setTempo(beatsPerMinute);
}

void StereoEchoEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* input, int32_t)
{
    constexpr int n = dsp::kBlockSize;
    dsp::SignalBuffer scratch[2];
    const dsp::SignalBuffer* in = finiteInput(input, inputChannels_, scratch);
    float level[n], dry[n], wet[n];
    level_.ramp(level);
    dry_.ramp(dry);
    wet_.ramp(wet);
    for (int i = 0; i < n; ++i) {
        dry[i] *= level[i];
        wet[i] *= level[i];
    }
    channels_[0].process(out[0].samples(), in[0].samples(), dry, wet);
    // A mono input feeds both channels. With one output the second channel isn't run, so its
    // change cycle stands still as well.
    if (outputChannels_ > 1)
        channels_[1].process(out[1].samples(), in[inputChannels_ > 1 ? 1 : 0].samples(), dry, wet);
}
