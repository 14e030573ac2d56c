/*
 * Models one tape loop with four heads, a block of 16 samples at a time. Regeneration from the
 * previous block and the new input pass through a record chain of filters, hiss and saturation and
 * are written to the delay line. The heads then read the line at positions that waver with two
 * LFOs, and their sums become the output and the regeneration for the next block. The caller owns
 * that feedback block and may alter it between calls. Setters store targets and masks, and head
 * positions and the feedback amount glide to theirs while blocks are processed.
 */
#include "effects/engines/delay/MultiHeadEchoUnit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/Log.h"
#include "effects/engines/ModulationRegisters.h"
#include "foundation/Resources.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

// The record chain's corners: a low-pass near 2.3 kHz times a step down to
// half gain above 500 Hz, both in rad/s.
constexpr float kFeedbackLowPass = 14450.9f;
constexpr float kFeedbackStep = 3141.5f;
// Shares of the set time, the last head being the full delay: 0.301 s puts the first head at about
// 0.079 s and the third at about 0.224 s.
constexpr float kHeadFraction[MultiHeadEchoUnit::kHeads] = {0.261f, 0.503f, 0.745f, 1.0f};
constexpr float kHeadGain[MultiHeadEchoUnit::kHeads] = {0.95f, 0.97f, 1.02f, 1.0f};
// How far each head follows the slow wow LFO.
constexpr float kHeadWow[MultiHeadEchoUnit::kHeads] = {0.006f, 0.0045f, 0.0038f, 0.003f};
constexpr float kMeterInput = 0.19952624f;  // −14 dB
constexpr float kHissStep = 3.0517578e-5f;  // 2^-15: one int16 step
constexpr int32_t kHissWorkMax = 92;

std::vector<float> loadHiss()
{
    const std::span<const uint8_t> data = findResource("MultiHeadEcho", "hiss.bin");
    const size_t bytes = size_t(MultiHeadEchoUnit::kHissLength) * 2;
    // The size must match exactly, since the loop below reads two bytes for each of kHissLength
    // entries. The empty table returned on a mismatch makes hissTable give null.
    if (data.size() != bytes) {
        logError("MultiHeadEchoUnit: the resource MultiHeadEcho/hiss.bin holds %zu bytes, not %zu; the "
                 "echo runs without hiss\n",
                 data.size(), bytes);
        return {};
    }
    std::vector<float> table(MultiHeadEchoUnit::kHissLength);
    for (size_t i = 0; i < table.size(); ++i) {
        // Low byte first, then the sign comes from the cast to int16: bytes 0x00 0x40 give 16384
        // and so 0.5, while 0x00 0x80 give -1.
        const auto v = int16_t(uint16_t(data[2 * i]) | uint16_t(data[2 * i + 1]) << 8);
        table[i] = float(v) * kHissStep;
    }
    return table;
}

}  // namespace

// The table is loaded on the first call and shared by all units; a failed load isn't tried again.
const float* MultiHeadEchoUnit::hissTable()
{
    static const std::vector<float> table = loadHiss();
    return table.empty() ? nullptr : table.data();
}

// The factor falls with the number of set bits: 1, 0.55, 0.4 and 0.3 for one to four heads. Mask 5
// has two heads and gives 0.55, so their summed weight is 1.1. An empty mask gives 1, which then
// scales nothing.
float MultiHeadEchoUnit::feedbackNormalisation(int32_t mask)
{
    static constexpr float kFactor[16] = {1.0f,  1.0f,  1.0f, 0.55f, 1.0f,  0.55f, 0.55f, 0.4f,
                                          1.0f,  0.55f, 0.55f, 0.4f, 0.55f, 0.4f,  0.4f,  0.3f};
    return kFactor[mask & 15];
}

MultiHeadEchoUnit::MultiHeadEchoUnit()
{
    // Called for its effect: the resource is read here and not during the first audio block.
    hissTable();
    inputGain_.settle(1.0f);
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 0.85f, -0.8f, 0.5f, -0.35f);
    oversampler_.setFactor(2);
    meter_.setPpmMode(1);
    meter_.inputGain = kMeterInput;
    meter_.setCeilingDb(0.0f);
    for (dsp::Lfo& lfo : lfo_) {
        lfo.configure(dsp::Lfo::kSine, 1.0f, 0.5f);
        lfo.tempo = 120.0f;
    }
    setSampleRate(44100.0f);
    setTime(time_);
    for (int k = 0; k < kHeads; ++k)
        headTarget_[k] = kHeadFraction[k] * time_;
    // Comes last because it converts head positions with the sample rate set above.
    reset();
}

void MultiHeadEchoUnit::setSampleRate(float rate)
{
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    sampleRate_ = rate;
    // The length of one block in seconds, about 0.00036 at 44100 Hz; process limits the head
    // movement with it.
    blockStep_ = 16.0f / rate;
    meter_.setSampleRate(rate);
    for (dsp::Lfo& lfo : lfo_)
        lfo.setSampleRate(rate);
    feedbackFilter_.sampleRate = rate;
    feedbackFilter_.setFromFirstOrderPair(0.0f, kFeedbackLowPass, 1.0f, kFeedbackLowPass, 0.5f, kFeedbackStep,
                                          1.0f, kFeedbackStep);
    for (dsp::OnePoleFilter* f : {&inputHighPass_, &emphasis_, &outputHighPass_, &deEmphasis_})
        f->sampleRate = rate;
    inputHighPass_.setHighPass(132.0f);
    // A gain of 2 above 3 kHz before the clipper and 0.5 after it: highs are driven harder into
    // saturation, while their level is brought back afterwards.
    emphasis_.setHighShelf(3000.0f, 2.0f);
    outputHighPass_.setHighPass(170.0f);
    deEmphasis_.setHighShelf(3000.0f, 0.5f);
    // The smoothers advance once per block, not per sample, so they are designed for a sixteenth
    // of the rate.
    headSmoother_[0].sampleRate = rate / 16.0f;
    headSmoother_[0].setLowPass(2.0f);
    for (int k = 1; k < kHeads; ++k) {
        headSmoother_[k].sampleRate = headSmoother_[0].sampleRate;
        headSmoother_[k].copyDesignFrom(headSmoother_[0]);
    }
    // Table samples per output sample: 0.91875 at 48000 Hz. At 44100 Hz the ratio is 1, and a zero
    // phase makes the reads fall on whole table samples.
    hissResampler_.ratio = 44100.0f / rate;
    if (hissResampler_.ratio == 1.0f)
        hissResampler_.phase = 0.0f;
}

void MultiHeadEchoUnit::setTime(float seconds)
{
    if (!std::isfinite(seconds))
        return;
    time_ = std::clamp(seconds, kMinTime, kMaxTime);
    // Only the targets move here; the heads follow in process, so a new time bends the pitch
    // instead of jumping. A time four times as long halves both LFO rates.
    for (int k = 0; k < kHeads; ++k)
        headTarget_[k] = kHeadFraction[k] * time_;
    // 0.92 Hz and 2 Hz at 0.301 s, slower for longer times.
    const float f = std::sqrt(0.301f / time_);
    lfo_[0].setRate(f * 0.92f);
    lfo_[1].setRate(2.0f * f);
}

void MultiHeadEchoUnit::setPlayHead(int32_t k, bool on)
{
    if (k < 0 || k >= kHeads)
        return;
    playMask_ = on ? (playMask_ | (1 << k)) : (playMask_ & ~(1 << k));
}

void MultiHeadEchoUnit::setFeedbackHead(int32_t k, bool on)
{
    if (k < 0 || k >= kHeads)
        return;
    feedbackMask_ = on ? (feedbackMask_ | (1 << k)) : (feedbackMask_ & ~(1 << k));
}

void MultiHeadEchoUnit::restartLfos()
{
    for (int i = 0; i < 2; ++i) {
        lfo_[i].phase = kLfoRestartPhase;
        // One tick right away gives lfoValue_ a valid value before the first block.
        lfoValue_[i] = lfo_[i].tick();
    }
}

// Leaves the delay line and head positions alone, so process can call it in the middle of an echo
// without losing what is on the tape.
void MultiHeadEchoUnit::clearRecordChain()
{
    feedbackFilter_.reset();
    inputHighPass_.reset();
    emphasis_.reset();
    outputHighPass_.reset();
    deEmphasis_.reset();
    oversampler_.reset();
}

void MultiHeadEchoUnit::reset()
{
    clearRecordChain();
    line_.clear();
    meter_.reset();
    restartLfos();
    for (int k = 0; k < kHeads; ++k) {
        // The smoothers start as if they had long rested at the current position; zeroed, they
        // would sweep every head in from no delay.
        headSmoother_[k].x1 = headCurrent_[k];
        headSmoother_[k].y1 = headCurrent_[k];
        headRegister_[k] = int32_t(headCurrent_[k] * sampleRate_ * kLinearOne);
    }
    std::memset(hissWork_, 0, sizeof hissWork_);
    hissResampler_.phase = 0.0f;
    std::memset(hissResampler_.history, 0, sizeof hissResampler_.history);
}

void MultiHeadEchoUnit::process(float* out, const float* in, float* feedback, bool active, float borrowedLfo1,
                                float borrowedLfo2)
{
    constexpr int n = dsp::kBlockSize;
    float r[n];
    float gains[n];
    // The ramp is taken even when muted, so the gain keeps moving towards its target.
    inputGain_.ramp(gains);
    if (muteCounter_ > 0) {
        muteCounter_ -= n;
        std::memset(r, 0, sizeof r);
    } else {
        // Closes 4 % of the gap per block: from 0 to 1 it passes 0.04, then 0.0784. Tiny
        // remainders are cut to zero.
        feedbackCurrent_ += (feedbackTarget_ - feedbackCurrent_) * 0.04f;
        if (std::fabs(feedbackCurrent_) < 1e-6f)
            feedbackCurrent_ = 0.0f;
        // Feedback at zero still leaves 0.1 * 1.5 = 0.15 while active, and full feedback gives
        // 1.65. Inactive, the factor is a third of that, so old repeats fade sooner.
        const float regen = (feedbackCurrent_ + 0.1f) * (active ? 1.5f : 0.5f);
        for (int i = 0; i < n; ++i)
            r[i] = feedback[i] * regen;
        feedbackFilter_.processInPlace(r);
        for (int i = 0; i < n; ++i)
            r[i] += in[i] * gains[i];
    }
    inputHighPass_.processInPlace(r);
    meter_.processBlock(r);

    // Hiss: the table read at 44.1 kHz, resampled to the unit's rate.
    if (active) {
        const float* table = hissTable();
        // How many table samples this block uses up: about 14.7 at 48000 Hz, so 14 or 15 depending
        // on the carried phase.
        const int32_t count = std::min(int32_t(hissResampler_.ratio * 16.0f + hissResampler_.phase), kHissWorkMax);
        const float scale = hissLevel_;
        for (int32_t i = 0; i < count; ++i) {
            hissWork_[4 + i] = table != nullptr ? table[hissPosition_] * scale : 0.0f;
            if (++hissPosition_ >= kHissLength)
                hissPosition_ = 0;
        }
        float hiss[n];
        hissResampler_.processWithHistory(hiss, hissWork_, n);
        for (int i = 0; i < n; ++i)
            r[i] += hiss[i];
    }

    // Saturation at twice the rate, between emphasis and de-emphasis.
    emphasis_.processInPlace(r);
    float up[2 * n];
    oversampler_.upsample(up, r);
    clipper_.process(up, 2 * n);
    // The even powers bend the two halves differently: 0.5 becomes about 0.573 and -0.5 about
    // -0.447. The offset this adds is taken out by the high-pass that follows.
    for (float& x : up) {
        const float x2 = x * x;
        x = x + 0.25f * x2 + 0.08f * x2 * x + 0.01f * x2 * x2;
    }
    oversampler_.downsample2x(r, up);
    outputHighPass_.processInPlace(r);
    deEmphasis_.processInPlace(r);
    // One sum stands in for 16 tests, since a NaN or infinity in any sample makes it non-finite.
    float sum = 0.0f;
    for (float x : r)
        sum += x;
    if (!std::isfinite(sum)) {
        // A non-number must not latch in the record chain or reach the line.
        clearRecordChain();
        std::memset(r, 0, sizeof r);
    }

    // Mode 2 plays all four heads whatever the play mask says, and mode 0 turns regeneration off.
    const int32_t outputHeads = mode_ == 2 ? 15 : playMask_;
    const int32_t feedbackHeads = mode_ == 0 ? 0 : feedbackMask_;
    const float g = feedbackNormalisation(feedbackHeads);

    line_.write16(r);
    std::memset(out, 0, sizeof(float) * n);
    // feedback was already mixed into r above, so it can now be reused for the new sum.
    std::memset(feedback, 0, sizeof(float) * n);

    // The unit's own LFOs tick even when borrowed values replace them, so they keep running.
    lfoValue_[0] = lfo_[0].tick();
    lfoValue_[1] = lfo_[1].tick();
    const float d1 = borrowedLfo1 > kOwnLfo ? borrowedLfo1 : lfoValue_[0];
    const float d2 = borrowedLfo2 > kOwnLfo ? borrowedLfo2 : lfoValue_[1];
    const float a = (d1 + 1.0f) * 0.5f;
    const float b = (d2 + 1.0f) * 0.5f;
    // Both offsets are zero when the LFO value is 0. With both LFOs at 1 and full wow, the first
    // head's delay grows by 0.75 * 0.006 + 0.0075, or 1.2 %.
    const float t = (a * a - 0.25f) * 0.01f;
    const float m = b * b - 0.25f;

    for (int k = 0; k < kHeads; ++k) {
        const float target = (1.0f + (m * kHeadWow[k] + t) * wowDepth_) * headTarget_[k];
        // The tape speeds up slowly and slows down faster.
        headCurrent_[k] = std::clamp(target, headCurrent_[k] - 3.0f * blockStep_, headCurrent_[k] + blockStep_);
        // A one-pole step done by hand for every head, heard or not, so a head switched on later
        // has a current position.
        dsp::OnePoleFilter& s = headSmoother_[k];
        const float position = s.b0 * headCurrent_[k] + s.b1 * s.x1 + s.a1 * s.y1;
        s.x1 = headCurrent_[k];
        s.y1 = position;
        const int32_t bit = 1 << k;
        if (((outputHeads | feedbackHeads) & bit) == 0)
            continue;
        float head[n];
        // One read serves both sums, and the returned register is the starting point for the next
        // block.
        headRegister_[k] = line_.readCubic(head, headRegister_[k], position * sampleRate_, kHeadGain[k]);
        if ((outputHeads & bit) != 0)
            for (int i = 0; i < n; ++i)
                out[i] += head[i];
        if ((feedbackHeads & bit) != 0)
            for (int i = 0; i < n; ++i)
                feedback[i] += head[i] * g;
    }
}
