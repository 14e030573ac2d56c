/*
 * Processes a two-line echo block by block: level follower and LFO first, then the swept filter,
 * delay times, gains, the two loops and the output mix. In forward mode each loop adds the last
 * block's wet signal to the input, reads the line and passes the result through emphasis, clipper
 * and a filter cascade into wet_k_, which is both what is heard and what comes back next block.
 * Time setters write targets that process takes over by fade or glide; filter setters redesign one
 * cascade section for both loops.
 */
#include "effects/engines/delay/TapeEchoCore.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"

namespace {

using dsp::kBlockSize;

constexpr float kTapeDetectorHighPassHz = 240.0f;   // the level detector listens above it
constexpr float kDelaySmootherHz = 2.0f;     // at the block rate
constexpr float kEmphasisCorner = 18000.0f;  // Hz
constexpr float kTapeEchoEnvelopeFloor = 1e-6f;
constexpr int32_t kStartDelay = 1600;        // samples, the lines' starting read delay
constexpr int32_t kCombFractionBits = 12;    // the lines' modulated delay register, 20.12
constexpr int32_t kSmootherFloor = 1024;     // samples
constexpr int32_t kLineTop = TapeEchoCore::kLineLength - 1;
// The sample pattern of the LFO's phase after reset: just past half a cycle.
constexpr uint32_t kLfoResetPhase = 0x80008000u;
// The four-section cascade delays the wet path by three samples; the lines
// are read that much earlier, so that the repeats come every time × rate.
constexpr float kCascadeDelay = float(dsp::SimdFilter4::kLatencySamples);

// Puts a first-order filter at rest on a value, so its output starts there instead of gliding from
// the old state.
void holdAt(dsp::OnePoleFilter& f, float value)
{
    f.x1 = value;
    f.y1 = value;
}

}  // namespace

TapeEchoCore::TapeEchoCore()
{
    for (dsp::DelayLine& line : lines_) {
        line.coefficient = 0.0f;  // the loop is closed outside the line
        line.combDelay = kStartDelay << kCombFractionBits;
    }
    lfo.tempo = 120.0f;
    lfo.noteLength = 1.0f;
    lfo.sampleRate = 44100.0f / 16.0f;
    lfo.period = 16.0f / 44100.0f;
    lfo.configure(dsp::Lfo::kTriangle, 1.0f, 0.5f);
    wet_.settle(0.1f);
    dsp::FirstOrderCoefficients pass{1.0f, 0.0f, 0.0f};
    for (int lane = 0; lane < 4; ++lane)
        sections_[lane] = pass;
    for (dsp::SimdFilter4& cascade : cascades_)
        for (int lane = 0; lane < 4; ++lane)
            cascade.setSection(lane, pass);
    clipper.setShape(dsp::SoftClipper::kQuadraticKnee, 1.0f, -1.0f, 1.0f / 3.0f, -1.0f / 3.0f);
}

// design_ is a scratch filter that the next setter overwrites, so a new design has to be stored
// here straight away. Section 0 holds the low cut, 1 the inverse emphasis and 2 the swept
// low-pass.
void TapeEchoCore::setSection(int lane, const dsp::OnePoleFilter& design)
{
    sections_[lane] = design.coefficients();
    cascades_[0].setSection(lane, sections_[lane]);
    cascades_[1].setSection(lane, sections_[lane]);
}

void TapeEchoCore::setSampleRate(float rate, int32_t inputChannels, int32_t outputChannels)
{
    inputs_ = inputChannels < 2 ? 1 : 2;
    outputs_ = outputChannels < 2 ? 1 : 2;
    // The channel counts are taken before this, so they can change at the same rate without a
    // redesign.
    if (rate == rate_)
        return;
    rate_ = rate;
    lfo.setSampleRate(rate);
    design_.sampleRate = rate;
    emphasis_[0].sampleRate = rate;
    emphasis_[1].sampleRate = rate;
    // Both are designed again from their stored settings, now that the filters have the new rate.
    // The swept section needs no call, as process redesigns it each block.
    setEmphasis(emphasisDb_);
    setLowCut(lowCutHz_);
    inputHighPass_.sampleRate = rate;
    inputHighPass_.setHighPass(kTapeDetectorHighPassHz);
    // The weight of old energy falls to 1 % in half a second.
    envelopeCoefficient_ = std::pow(0.01f, 32.0f / rate);
    for (dsp::OnePoleFilter& s : smoothers_) {
        s.sampleRate = rate / 16.0f;
        s.setLowPass(kDelaySmootherHz);
    }
}

void TapeEchoCore::reset()
{
    lfo.phase = static_cast<int32_t>(kLfoResetPhase);
    lfo.tick();
    emphasis_[0].reset();
    emphasis_[1].reset();
    inputHighPass_.reset();
    cascades_[0].reset();
    cascades_[1].reset();
    for (dsp::DelayLine& line : lines_) {
        line.combDelay = kStartDelay << kCombFractionBits;
        line.clear();
    }
    // jumpToTargets reads the current times, so they are set first; a pending time change is
    // completed here without a fade.
    currentTime_ = targetTime_;
    currentSpread_ = targetSpread_;
    jumpToTargets();
    envelope_ = 0.0f;
    wet_k_[0].clear();
    wet_k_[1].clear();
    state_ = kSettled;
    fade_ = 1.0f;
    // −1 matches no real delay, so the next reverse block hands its delays to the lines again.
    reverseTime_ = reverseSpread_ = -1;
}

// The slewed delay and both smoothers at the current time and spread.
void TapeEchoCore::jumpToTargets()
{
    const float first = std::clamp(currentTime_ * rate_, float(kSmootherFloor), float(kLineTop));
    slewed_ = static_cast<int32_t>(first);
    holdAt(smoothers_[0], first);
    // The second line lies the spread behind the first: 0.3 s and 0.1 s at 44.1 kHz give 13230 and
    // 17640.
    holdAt(smoothers_[1], std::clamp(currentSpread_ * rate_ + first, float(kSmootherFloor), float(kLineTop)));
}

void TapeEchoCore::setEmphasis(float dB)
{
    emphasisDb_ = dB;
    if (dB == 0.0f) {
        emphasis_[0].setPassThrough();
        emphasis_[1].setPassThrough();
        design_.setPassThrough();
        setSection(1, design_);
        return;
    }
    // The boost comes before the clipper and its inverse after it, so quiet sound keeps its
    // balance while loud highs reach the clipper sooner. At 6 dB the pair is 1.995 and 0.501.
    const float g = std::pow(10.0f, dB / 20.0f);
    emphasis_[0].setHighShelf(kEmphasisCorner, g);
    // Coefficients alone are copied; the second channel keeps its own filter memory.
    emphasis_[1].b0 = emphasis_[0].b0;
    emphasis_[1].b1 = emphasis_[0].b1;
    emphasis_[1].a1 = emphasis_[0].a1;
    design_.setHighShelf(kEmphasisCorner, 1.0f / g);
    setSection(1, design_);
}

void TapeEchoCore::setLowCut(float hz)
{
    lowCutHz_ = hz;
    design_.setHighPass(hz);
    setSection(0, design_);
}

void TapeEchoCore::setMix(float wetAmount, float dry)
{
    wetAmount_ = wetAmount;
    updateWetGain();
    // A negative dry asks for the complement: a wet amount of 0.3 gives 0.7. The mix offset has no
    // part in it.
    dry_.setValue(dry < 0.0f ? std::max(0.0f, 1.0f - wetAmount) : dry);
}

void TapeEchoCore::setMixOffset(float offset)
{
    mixOffset_ = offset;
    updateWetGain();
}

void TapeEchoCore::updateWetGain()
{
    wet_.setValue(std::max(0.0f, wetAmount_ + mixOffset_));
}

void TapeEchoCore::setOutputLevel(float dB)
{
    level_.setValue(std::pow(10.0f, dB / 20.0f));
}

void TapeEchoCore::setDryGain(float gain)
{
    dry_.setValue(gain);
}

void TapeEchoCore::setSaturation(float limit)
{
    // The knee begins at a third of the limit on either side: a limit of 0.9 bends from 0.3.
    clipper.setShape(dsp::SoftClipper::kQuadraticKnee, limit, -limit, limit / 3.0f, -limit / 3.0f);
}

void TapeEchoCore::setFilterSweep(float centreHz, float depthOctaves)
{
    sweepCentre = centreHz;
    lfoToFrequency = depthOctaves;
}

void TapeEchoCore::setTimeNote(float wholeNotes)
{
    timeNote_ = wholeNotes;
    updateTimes();
}

void TapeEchoCore::setTimeSync(bool on)
{
    timeSync_ = on;
    updateTimes();
}

void TapeEchoCore::setSpreadNote(float wholeNotes)
{
    spreadNote_ = wholeNotes;
    updateTimes();
}

void TapeEchoCore::setSpreadSync(bool on)
{
    spreadSync_ = on;
    updateTimes();
}

void TapeEchoCore::setTempo(float beatsPerMinute)
{
    // Turns away zero, negative and NaN tempos, and an unchanged one, which would otherwise set
    // off a fade.
    if (!(beatsPerMinute > 0.0f) || beatsPerMinute == tempo_)
        return;
    tempo_ = beatsPerMinute;
    updateTimes();
}

// Notes become seconds: a dotted eighth, 0.1875, at 120 lasts 0.375 s. freeTime and freeSpread are
// read here, so a new value in them waits for this call.
void TapeEchoCore::updateTimes()
{
    targetTime_ = timeSync_ ? timeNote_ * 240.0f / tempo_ : freeTime;
    targetSpread_ = spreadSync_ ? spreadNote_ * 240.0f / tempo_ : freeSpread;
    state_ = kFadingOut;
}

void TapeEchoCore::updateEnvelopeRouting()
{
    switch (envelopeDestination) {
    case 0:
        envToLevel_ = envelopeAmount;
        envToTime_ = envToFilter_ = 0.0f;
        break;
    case 1:
        // With amount 1 and an envelope of 1, the time factor in process becomes 10^−0.15, about
        // 0.71.
        envToTime_ = envelopeAmount * 0.05f;
        envToLevel_ = envToFilter_ = 0.0f;
        break;
    case 2:
        envToFilter_ = envelopeAmount;
        envToLevel_ = envToTime_ = 0.0f;
        break;
    // An unknown destination leaves the last routing in force.
    default:
        break;
    }
}

void TapeEchoCore::setReverse(bool on)
{
    if (on && !reverse_) {
        // Segments start from the current delays.
        const int32_t first = static_cast<int32_t>(currentTime_ * rate_);
        lines_[0].setDelay(first);
        lines_[1].setDelay(std::clamp(first + static_cast<int32_t>(currentSpread_ * rate_), 16, kLineTop - 1));
        reverseTime_ = reverseSpread_ = -1;
    }
    reverse_ = on;
    lines_[0].setReverse(on);
    lines_[1].setReverse(on);
}

void TapeEchoCore::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in)
{
    const float rate = rate_;
    // 1: the input's level above 240 Hz, as block energy.
    alignas(16) float probe[kBlockSize];
    float energy = 0.0f;
    if (inputs_ < 2) {
        inputHighPass_.process(probe, in[0].samples());
        energy = dsp::blockSumOfSquares(probe);
    } else {
        dsp::blockSum(probe, in[0].samples(), in[1].samples());
        inputHighPass_.processInPlace(probe);
        energy = 0.5f * dsp::blockSumOfSquares(probe);
    }
    // The envelope feeds back into itself, so one NaN let through would stay in it.
    if (!std::isfinite(energy))
        energy = 0.0f;
    const float c = envelopeCoefficient_;
    envelope_ = std::max((1.0f - c) * energy + c * envelope_, kTapeEchoEnvelopeFloor);
    const float env = envelope_;

    // 2–3: the LFO and the swept low-pass, kept between 100 Hz and 0.45·rate.
    const float l = lfo.tick();
    // An envelope of 0.2 is neutral: with amount 1, 0.5 opens the filter by 0.9 octaves (×1.87)
    // and near silence closes it by 0.6 (×0.66).
    const float octaves = (env - 0.2f) * 3.0f * envToFilter_ + l * lfoToFrequency;
    sweepHz_ = std::clamp(std::exp2(std::min(octaves, 20.0f)) * sweepCentre, kLowestSweep, kHighestSweep * rate);
    const float w = 6.283f * sweepHz_;
    design_.setFromAnalogMatched(0.0f, w, 1.0f, w);
    setSection(2, design_);

    // 4: time changes: a fade cycle in reverse mode, a glide otherwise.
    if (!glideMode || reverse_) {
        if (state_ == kFadingOut) {
            fade_ -= kTimeFadeStep;
            if (fade_ <= 0.0f) {
                currentTime_ = targetTime_;
                currentSpread_ = targetSpread_;
                // The wet gain is 0 in this block, so the jump isn't heard.
                jumpToTargets();
                state_ = kFadingIn;
                fade_ = 0.0f;
            }
        } else if (state_ == kFadingIn) {
            fade_ += kTimeFadeStep;
            if (fade_ >= 1.0f) {
                state_ = kSettled;
                fade_ = 1.0f;
            }
        }
    } else {
        currentTime_ = targetTime_;
        currentSpread_ = targetSpread_;
        // Leaving reverse mode in mid-fade lands here too, so state and fade go back to rest.
        state_ = kSettled;
        fade_ = 1.0f;
    }

    // 5–6: the target delay, and the slew toward it (+16 / −48 per block).
    const float scale = std::pow(10.0f, -3.0f * envToTime_ * env) + l * lfoToTime;
    const float wanted = std::min(scale * currentTime_ * rate, float(kLongestDelay) + 16.0f);
    // Feedback through wet_k_ costs one block, so the line is set 16 samples short: 0.5 s at 44.1
    // kHz wants 22050, the line gets 22034, and repeats are 22050 apart.
    const int32_t target = std::clamp(static_cast<int32_t>(wanted) - 16, kShortestDelay, kLongestDelay);
    // While the delay grows by 16 per block the read point stands still, and a larger step would
    // play backwards; shrinking by 48 reads at four times speed.
    if (target > slewed_ + kSlewUp)
        slewed_ += kSlewUp;
    else if (target < slewed_ - kSlewDown)
        slewed_ -= kSlewDown;
    else
        slewed_ = target;

    // 7: gains, per sample.
    alignas(16) float wetGain[kBlockSize], dryGain[kBlockSize], levelGain[kBlockSize];
    wet_.ramp(wetGain);
    dry_.ramp(dryGain);
    level_.ramp(levelGain);
    for (int n = 0; n < kBlockSize; ++n) {
        // The envelope ducks the wet signal: with amount 1 and a wet gain of 0.5, near silence
        // gives 1.0, an envelope of 0.1 gives 0.7, and from 1/3 upward it is 0.
        const float W = std::max(0.0f, (envToLevel_ * 0.5f + wetGain[n] - envToLevel_ * 3.0f * env) * fade_);
        wetGain[n] = W * levelGain[n];
        dryGain[n] *= levelGain[n];
    }

    // 8: in reverse mode the lines take the current times at their next segment.
    const float spread = currentSpread_ * rate;
    if (reverse_) {
        const int32_t first = static_cast<int32_t>(currentTime_ * rate);
        const int32_t second = static_cast<int32_t>(spread);
        // Compared in whole samples, so unchanged delays aren't set again. The LFO and envelope
        // don't bend these times.
        if (first != reverseTime_ || second != reverseSpread_) {
            lines_[0].setDelay(first);
            lines_[1].setDelay(std::clamp(first + second, 16, kLineTop - 1));
            reverseTime_ = first;
            reverseSpread_ = second;
        }
    }

    // 9: the two loop channels.
    const int32_t secondTop = outputs_ >= 2 ? kLineTop - 1 : kLineTop - 3;
    for (int k = 0; k < 2; ++k) {
        const dsp::SignalBuffer& input = in[k < inputs_ ? k : 0];
        const float feed = k == 0 ? float(slewed_) : std::clamp(spread + float(slewed_), 16.0f, float(secondTop));
        // Runs in reverse mode as well, so the smoother stays near the right delay for a return to
        // forward.
        lineDelay_[k] = smoothers_[k].processSample(feed);
        float* wet = wet_k_[k].samples();
        if (!reverse_) {
            // wet still holds the previous block here, which is the regeneration; the next call
            // overwrites it.
            dsp::blockScaleAdd(scratch_.samples(), input.samples(), wet, regeneration);
            lines_[k].processModulatedComb(wet, scratch_.samples(), std::max(lineDelay_[k] - kCascadeDelay, 1.0f));
            emphasis_[k].processInPlace(wet);
            clipper.process(wet, kBlockSize);
            cascades_[k].processBlock(wet);
        } else {
            lines_[k].processReverseShaped(wet, input.samples(), emphasis_[k], clipper, cascades_[k], regeneration);
        }
        // A loop that stopped being numbers starts again from silence.
        if (!dsp::blocksAreFinite(wet, 1)) {
            // Each of these carries signal into later blocks, so all four are emptied. The mix
            // below then gets silence from this loop, while the other plays on.
            wet_k_[k].clear();
            lines_[k].clear();
            cascades_[k].reset();
            emphasis_[k].reset();
        }
    }

    // 10: the outputs.
    if (outputs_ < 2) {
        // A mono input counts twice, and the factor 0.5 brings the dry signal back to its own
        // level.
        const dsp::SignalBuffer& other = in[inputs_ >= 2 ? 1 : 0];
        for (int n = 0; n < kBlockSize; ++n)
            out[0][n] = 0.5f * ((wet_k_[0][n] + wet_k_[1][n]) * wetGain[n] + (in[0][n] + other[n]) * dryGain[n]);
        return;
    }
    for (int k = 0; k < 2; ++k) {
        dsp::SignalBuffer& o = out[stereoFlip ? 1 - k : k];
        for (int n = 0; n < kBlockSize; ++n)
            o[n] = wet_k_[k][n] * wetGain[n];
    }
    // A separate pass, because with stereoFlip the wet loop writes out[1] first and would
    // overwrite dry signal already added to out[0]. The dry sides aren't swapped.
    for (int k = 0; k < 2; ++k) {
        const dsp::SignalBuffer& input = in[k < inputs_ ? k : 0];
        for (int n = 0; n < kBlockSize; ++n)
            out[k][n] += input[n] * dryGain[n];
    }
}
