/*
 * Each block measures the input level, opens or closes a gate with it, renders a voice and mixes
 * it with the dry input under a gain ramp. A new sample travels in steps: setData() copies the
 * coded words into the staging buffer, idle() decodes them into incoming_, and the next process()
 * adopts the result and leaves the old sample in retired_ for idle() to free. process() thus
 * neither allocates nor frees a sample. setData() and process() share plain fields such as frames_
 * and loopPending_, so they must not overlap; idle() meets them only through the atomics.
 */
#include "effects/engines/sample/SamplePlayerEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "effects/dsp/CodedAudio.h"
#include "effects/dsp/LevelMeter.h"
#include "foundation/Log.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

constexpr float kResamplerStartPhase = 0.3f;
constexpr float kEndlessRelease = 10000.0f;  // seconds: "Release" at its top never ends
constexpr float kSilentGain = 1e-4f;         // −80 dB: the voice counts as ended
constexpr int32_t kFirstWord = 4;            // the resampler's history slots in front

// The band-limited impulse train's kernel: sin(N·π·p)/(N·sin(π·p)), 1 where
// the denominator vanishes (the limit for odd N).
double dirichlet(int32_t n, double sinPi, double numeratorAngle)
{
    // Near a multiple of π both numerator and denominator go to zero and the quotient becomes
    // useless. The limit is 1 at p = 1 as well as at p = 0 only because n is odd, which
    // updatePitch() ensures.
    if (std::fabs(sinPi) < 1e-6)
        return 1.0;
    return std::sin(numeratorAngle) / (double(n) * sinPi);
}

// Indexed by Refusal in idle(), so the texts must keep the order of that enum.
const char* const kRefusalText[] = {
    "a coded sample that is cut short or longer than ten minutes at 192 kHz",
    "a coded sample longer than the player takes (2^20 frames)",
    "a sample that arrived while the previous one was being decoded",
    "loop points outside the loaded sample",
};

}  // namespace

SamplePlayerEngine::SamplePlayerEngine()
{
    stagingCapacity_ = dsp::codedAudioMaxWords(2, kStagingFrames);
    staging_.reset(new (std::nothrow) uint32_t[size_t(stagingCapacity_)]);
    if (!staging_) {
        logError("SamplePlayerEngine: no memory to take samples over; the sample waveform stays silent\n");
        // Capacity 0 makes setData() refuse every stream by its size, so the null buffer is never
        // written.
        stagingCapacity_ = 0;
    }
    level_.settle(1.0f);
    mix_.settle(0.5f);
    // The rate comes before reset(), which picks each resampler's phase by the ratio worked out
    // here.
    setSampleRate(44100.0f, 2, 2);
    reset();
}

SamplePlayerEngine::~SamplePlayerEngine()
{
    // These two atomics own what they point to, unlike current_ and staging_, which free
    // themselves.
    delete incoming_.exchange(nullptr);
    delete retired_.exchange(nullptr);
}

void SamplePlayerEngine::updatePitch()
{
    // For pitchNote_ 60 without detune this is 55 · 2^(39/12) = 523.25 Hz. At 44.1 kHz the count
    // below is then 84, made odd as 83, and the kernel's highest partial is (83 − 1)/2 = 41, at
    // about 21453 Hz, under Nyquist.
    frequency_ = 55.0f * std::pow(2.0f, (float(pitchNote_) + detune_ - 21.0f) / 12.0f);
    // The largest odd harmonic count that stays below the sample rate.
    harmonics_ = int32_t(sampleRate_ / frequency_);
    if (harmonics_ % 2 == 0)
        harmonics_ -= 1;
    // A pitch above the sample rate gives 0, then −1 after the odd step; dirichlet() needs at
    // least 1.
    harmonics_ = std::max(harmonics_, 1);
    integrator_.sampleRate = sampleRate_;
    integrator_.setLowPass(frequency_);
    squareGain_ = std::pow(float(harmonics_), 0.75f) * 0.4f;
}

void SamplePlayerEngine::updateEnvelope()
{
    // The rate must be set first, because setup() turns the seconds into ticks with it.
    envelope_.setControlRate(sampleRate_);
    envelope_.setup(attackSeconds_, 0, 1.0f, 0.0f, decaySeconds_, 0, 1.0f, sustain_, releaseSeconds_, 0, 1.0f);
}

void SamplePlayerEngine::updateRatios()
{
    for (dsp::Resampler& r : resampler_) {
        // work_ has room for 16 · 32 = 512 new frames a block, so a larger ratio would write past
        // its end. A 48 kHz sample played at 44.1 kHz gives about 1.088.
        r.ratio = std::min(sampleRateOfData_ / sampleRate_, kMaxRatio);
        if (r.ratio == 1.0f)
            r.phase = 0.0f;
    }
}

void SamplePlayerEngine::noteOn()
{
    envelope_.trigger();
    position_ = 0;
    // The guard keeps the divisor above zero. With loopEnd_ at 1000 the start falls in 0..998;
    // loopStart_ plays no part, so a note can begin ahead of the loop.
    if (randomStart_ != 0 && loopEnd_ > 1) {
        const uint32_t x = dsp::nextSharedRandom();
        position_ = int32_t((x & 0x7fffffffu) % uint32_t(loopEnd_ - 1));
    }
}

void SamplePlayerEngine::noteOff()
{
    // position_ is left alone, so a sample keeps running underneath the release.
    envelope_.release();
}

int32_t SamplePlayerEngine::reset()
{
    phase_ = 0.0;
    integrator_.reset();
    follower_ = 0.0f;
    position_ = 0;
    gate_ = false;
    envelope_.kill();
    for (dsp::Resampler& r : resampler_) {
        r.phase = r.ratio == 1.0f ? 0.0f : kResamplerStartPhase;
        std::memset(r.history, 0, sizeof r.history);
    }
    // The next block ramps up from zero instead of from the gain of the voice that was cut off.
    lastGain_ = 0.0f;
    return 0;
}

void SamplePlayerEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    inputChannels_ = engineChannels(inputChannels);
    outputChannels_ = outputChannels > 0 ? engineChannels(outputChannels) : inputChannels_;
    // The negated test also catches NaN. The channel counts above are taken over even when the
    // rate is refused.
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    sampleRate_ = sampleRate;
    controlRate_ = sampleRate / 16.0f;
    updateEnvelope();
    updatePitch();
    // Both coefficients are worked out from the sample rate and applied once per block in
    // process(), so a higher rate, with its more frequent blocks, gets smaller steps.
    attackCoefficient_ = 1.0f - std::pow(dsp::kMeterE, -3999.9998f / sampleRate);
    releaseCoefficient_ = 1.0f - std::pow(dsp::kMeterE, -320.0f / sampleRate);
    updateRatios();
}

const EngineParamSpec* SamplePlayerEngine::getParamInfo(EngineInfo& info)
{
    info.latency = 0;
    return describeEngine(info, kSamplePlayerParams, kSamplePlayerParamCount);
}

void SamplePlayerEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kWaveform:
        waveform_ = std::clamp(int32_t(value), 0, 3);
        break;
    case kMidiNote:
        pitchNote_ = int32_t(value) + 12;
        updatePitch();
        break;
    case kDetune:
        detune_ = value * 0.01f;
        updatePitch();
        break;
    case kMode:
        mode_ = std::clamp(int32_t(value), 0, 2);
        break;
    case kRandom:
        randomStart_ = int32_t(value);
        break;
    case kNoteOnThreshold:
        onThreshold_ = std::pow(10.0f, value / 20.0f);
        break;
    case kNoteOffThreshold:
        offThreshold_ = std::pow(10.0f, value / 20.0f);
        break;
    case kPolarity:
        // A negative polarity turns the trigger round: the note starts when the level falls below
        // the threshold.
        polarity_ = n >= 0.5f ? -1.0f : 1.0f;
        break;
    case kAttack:
        attackSeconds_ = value;
        updateEnvelope();
        break;
    case kDecay:
        decaySeconds_ = value;
        updateEnvelope();
        break;
    case kSustain:
        // The envelope runs from −1 to 0, which process() spreads over 96 dB. Position 0.9 gives
        // −0.1, or −9.6 dB.
        sustain_ = n - 1.0f;
        updateEnvelope();
        break;
    case kRelease:
        releaseSeconds_ = value >= 20.0f ? kEndlessRelease : value;
        updateEnvelope();
        break;
    case kSampleLevel:
        // The bottom of the range is true silence, not just the lowest decibel value.
        level_.setValue(n == 0.0f ? 0.0f : std::pow(10.0f, value / 20.0f));
        break;
    case kMix:
        mix_.setValue(n);
        break;
    default:
        break;
    }
}

bool SamplePlayerEngine::loadPending() const
{
    // The staging state has to be read first. idle() publishes incoming_ before it frees the
    // staging buffer, so a load moving from one to the other is seen in at least one of them.
    return stagingState_.load(std::memory_order_acquire) != kStagingFree
           || incoming_.load(std::memory_order_acquire) != nullptr;
}

void SamplePlayerEngine::setData(int32_t kind, const void* data, int32_t count)
{
    const auto* words = static_cast<const uint32_t*>(data);
    if (kind == 1) {
        if (count < 1 || words == nullptr)
            return;
        if (loadPending()) {
            // For the sample on its way: checked when it arrives.
            loopPending_ = true;
            // Only the first pair is used, and a later pair replaces one that is still waiting.
            pendingLoop_[0] = words[0];
            pendingLoop_[1] = words[1];
        } else {
            applyLoop(words[0], words[1]);
        }
        return;
    }
    if (kind != 0)
        return;
    if (count < 1 || words == nullptr) {
        // The new generation makes a sample that is still being decoded stale, so adoptIncoming()
        // discards it. The playing sample's memory stays until a later load replaces it; frames_ =
        // 0 alone silences it.
        generation_.fetch_add(1, std::memory_order_acq_rel);
        loopPending_ = false;
        frames_ = loopStart_ = loopEnd_ = position_ = 0;
        return;
    }
    if (dsp::codedAudioFrames(words, count, kMaxSampleFrames) < 0) {
        refusals_[kBadStream].fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (count > stagingCapacity_) {
        refusals_[kTooLong].fetch_add(1, std::memory_order_relaxed);
        return;
    }
    int32_t state = kStagingFree;
    // A free buffer is claimed first, then one that is filled but not yet picked up, so the newer
    // stream wins. Only a buffer that idle() is decoding is refused. The failed exchange
    // overwrites state, which is why it is set again before the second try.
    if (!stagingState_.compare_exchange_strong(state, kStagingWriting, std::memory_order_acquire)) {
        state = kStagingFilled;
        if (!stagingState_.compare_exchange_strong(state, kStagingWriting, std::memory_order_acquire)) {
            refusals_[kBusy].fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
    std::memcpy(staging_.get(), words, size_t(count) * sizeof(uint32_t));
    stagingWords_ = count;
    // fetch_add() returns the old count, so the + 1 gives this load its own number.
    stagingGeneration_ = generation_.fetch_add(1, std::memory_order_acq_rel) + 1;
    loopPending_ = false;
    // The release store publishes the words, their count and the generation to the acquiring
    // exchange in idle(), so it must come last.
    stagingState_.store(kStagingFilled, std::memory_order_release);
}

void SamplePlayerEngine::applyLoop(uint32_t start, uint32_t end)
{
    // Playback reads from start to end: both must lie inside the sample.
    if (frames_ <= 0 || start > end || end >= uint32_t(frames_)) {
        refusals_[kBadLoop].fetch_add(1, std::memory_order_relaxed);
        return;
    }
    loopStart_ = int32_t(start);
    loopEnd_ = int32_t(end);
    position_ = std::clamp(position_, 0, frames_ - 1);
}

void SamplePlayerEngine::idle()
{
    // Exchanging with zero reports each refusal once, even if setData() is counting at the same
    // moment.
    for (int k = 0; k < kRefusalKinds; ++k)
        if (const int32_t n = refusals_[k].exchange(0, std::memory_order_relaxed); n > 0)
            logError("SamplePlayerEngine: %d time(s) %s refused; the previous sample keeps playing\n", n,
                     kRefusalText[k]);

    int32_t state = kStagingFilled;
    // While the state is kStagingDecoding, setData() cannot overwrite the words being read here.
    if (stagingState_.compare_exchange_strong(state, kStagingDecoding, std::memory_order_acquire)) {
        const uint32_t* words = staging_.get();
        const int32_t frames = dsp::codedAudioFrames(words, stagingWords_, kMaxSampleFrames);
        auto sample = std::unique_ptr<Sample>(new (std::nothrow) Sample);
        if (sample && frames > 0) {
            sample->left.reset(new (std::nothrow) float[size_t(frames)]);
            sample->right.reset(new (std::nothrow) float[size_t(frames)]);
        }
        const bool memory = sample && sample->left && sample->right;
        const int32_t decoded = memory ? dsp::decodeCodedAudio(sample->left.get(), sample->right.get(), frames,
                                                               words, stagingWords_)
                                       : -1;
        if (!memory) {
            logError("SamplePlayerEngine: no memory for a sample of %d frames; the previous one keeps playing\n",
                     frames);
        } else if (decoded != frames || words[2] == 0) {
            // A rate of zero is turned down as well, since it would give the resamplers a ratio of
            // zero.
            logError("SamplePlayerEngine: a coded sample of %d frames (rate %u) does not decode; the previous one "
                     "keeps playing\n",
                     frames, words[2]);
        } else {
            sample->frames = frames;
            sample->rate = float(words[2]);
            sample->generation = stagingGeneration_;
            // A decoded sample that no block has adopted yet is replaced and freed here. Staging
            // is released only after this, as loadPending() relies on.
            delete incoming_.exchange(sample.release(), std::memory_order_acq_rel);
        }
        stagingState_.store(kStagingFree, std::memory_order_release);
    }
    delete retired_.exchange(nullptr, std::memory_order_acq_rel);
}

void SamplePlayerEngine::adoptIncoming()
{
    // retired_ holds a single sample, and storing over one would leak it. Only idle() empties it,
    // so the new sample waits in incoming_ until then.
    if (incoming_.load(std::memory_order_relaxed) == nullptr
        || retired_.load(std::memory_order_acquire) != nullptr)
        return;  // nothing new, or the last replaced sample is not freed yet
    Sample* next = incoming_.exchange(nullptr, std::memory_order_acq_rel);
    if (next == nullptr)
        return;
    if (next->generation != generation_.load(std::memory_order_acquire)) {
        retired_.store(next, std::memory_order_release);  // unloaded or replaced meanwhile
        return;
    }
    // current_ is released before it takes the new sample, so nothing is deleted during a block.
    // On the first load this just stores null.
    retired_.store(current_.release(), std::memory_order_release);
    current_.reset(next);
    left_ = next->left.get();
    right_ = next->right.get();
    frames_ = next->frames;
    loopStart_ = 0;
    loopEnd_ = frames_ - 1;
    position_ = 0;
    sampleRateOfData_ = next->rate;
    updateRatios();
    // The waiting loop is checked only now, against the new frames_; if it is refused, the
    // whole-sample loop set above remains.
    if (loopPending_) {
        loopPending_ = false;
        applyLoop(pendingLoop_[0], pendingLoop_[1]);
    }
}

int32_t SamplePlayerEngine::takeFrames(const float* source, float* work, int32_t m, int32_t position,
                                       bool& ended) const
{
    for (int32_t i = 0; i < m; ++i) {
        // A one-shot ignores the loop points and pads with zeros past the end, leaving position at
        // frames_.
        if (mode_ == kOneShot) {
            if (position >= frames_) {
                ended = true;
                work[kFirstWord + i] = 0.0f;
                continue;
            }
        } else if (position > loopEnd_ || position >= frames_) {
            // The end is inclusive: a loop of 2..5 entered at 0 plays 0, 1, 2, 3, 4, 5, 2, 3 and
            // so on.
            position = loopStart_;
        }
        work[kFirstWord + i] = source[position++];
    }
    return position;
}

void SamplePlayerEngine::renderOscillator(float* w)
{
    constexpr int n = dsp::kBlockSize;
    const double step = double(frequency_) / double(sampleRate_);
    // The count is odd, so here it is 1: the pitch lies above a third of the sample rate and a
    // plain sine replaces the impulse train.
    if (waveform_ == kSine || harmonics_ <= 2) {
        for (int i = 0; i < n; ++i) {
            phase_ += step;
            w[i] = float(std::sin(2.0 * std::numbers::pi * phase_));
        }
        if (waveform_ != kSine)
            integrator_.processInPlace(w);
    } else {
        // A band-limited train of alternating impulses (odd harmonics only,
        // none above Nyquist), integrated into a square.
        const int32_t h = harmonics_;
        for (int i = 0; i < n; ++i) {
            phase_ += step;
            const double p = phase_ - std::floor(phase_);
            const double a = dirichlet(h, std::sin(std::numbers::pi * p), double(h) * std::numbers::pi * p);
            // cos(πp) equals sin(π(p + 0.5)), so this is the same train half a cycle later.
            // Subtracting it cancels the constant part and the even harmonics.
            const double b = dirichlet(h, std::cos(std::numbers::pi * p), double(h) * std::numbers::pi * (p + 0.5));
            w[i] = float((a - b) * double(squareGain_));
        }
        integrator_.processInPlace(w);
    }
    // Dropping whole cycles keeps the phase small, so it loses no precision over long runs.
    phase_ -= std::floor(phase_);
}

void SamplePlayerEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    constexpr int n = dsp::kBlockSize;
    // Adopting before anything else keeps the sample pointers and length fixed for the whole
    // block.
    adoptIncoming();
    const float* x0 = in[0].samples();
    const float* x1 = in[inputChannels_ > 1 ? 1 : 0].samples();

    // Level follower.
    float sum = 0.0f;
    if (inputChannels_ == 1) {
        for (int i = 0; i < n; ++i)
            sum += x0[i] * x0[i];
    } else {
        for (int i = 0; i < n; ++i)
            sum += (x0[i] + x1[i]) * (x0[i] + x1[i]);
    }
    // This is the RMS of the channels' average: two equal inputs at 0.5 sum to 1 and are halved to
    // 0.5, while opposite ones cancel to 0.
    float r = std::sqrt(sum / 16.0f);
    if (inputChannels_ > 1)
        r *= 0.5f;
    follower_ += (r - follower_) * (r > follower_ ? attackCoefficient_ : releaseCoefficient_);
    // The follower feeds on its own value, so one NaN in the input would otherwise stay in it for
    // good.
    if (!std::isfinite(follower_))
        follower_ = 0.0f;

    // Trigger with hysteresis.
    if (mode_ != kFreeRunning) {
        const bool rising = polarity_ > 0.0f;
        if (!gate_) {
            if (rising ? follower_ > onThreshold_ : follower_ < onThreshold_) {
                gate_ = true;
                // With thresholds 0.5 and 0.25 the note starts above 0.5 and ends below 0.25. If
                // the off threshold is set to 0.8, min() closes at 0.5 instead, so the gate does
                // not flip on and off at a steady level.
                noteOn();
            }
        } else if (rising ? follower_ < std::min(onThreshold_, offThreshold_)
                          : follower_ > std::max(onThreshold_, offThreshold_)) {
            if (mode_ == kOneShot && waveform_ == kSample) {
                // A one-shot sample plays on; its end or the envelope clears the gate.
                if (envelope_.stage() != ShapedEnvelope::kRelease)
                    noteOff();
            } else {
                gate_ = false;
                noteOff();
            }
        }
    }

    // Voice.
    float w[n], w2[n];
    if (waveform_ == kSample) {
        if (frames_ <= 0) {
            std::memset(w, 0, sizeof w);
            std::memset(w2, 0, sizeof w2);
            position_ = 0;
        } else {
            bool ended = false;
            // Source frames needed for 16 outputs: at ratio 1.088 and phase 0.3 that is 17.7, cut
            // to 17.
            const int32_t m = int32_t(resampler_[0].ratio * 16.0f + resampler_[0].phase);
            // The left side's new position is dropped on purpose, so that the right side reads
            // from the same frame.
            takeFrames(left_, work_[0], m, position_, ended);
            const int32_t m2 = int32_t(resampler_[1].ratio * 16.0f + resampler_[1].phase);
            position_ = takeFrames(right_, work_[1], m2, position_, ended);
            resampler_[0].processWithHistory(w, work_[0], n);
            resampler_[1].processWithHistory(w2, work_[1], n);
            if (ended && mode_ == kOneShot) {
                // Once the end is reached, later blocks come here too, until noteOn() moves
                // position_ back to the start.
                noteOff();
                gate_ = false;
            }
        }
    } else {
        if (waveform_ == kNoise) {
            dsp::SignalBuffer noise;
            noise.fill(2);
            std::memcpy(w, noise.samples(), sizeof w);
        } else {
            renderOscillator(w);
        }
        std::memcpy(w2, w, sizeof w);
    }

    const float d = level_.step();
    const float e = mix_.step();
    float envelopeGain = 1.0f;
    if (mode_ != kFreeRunning) {
        const float level = envelope_.tick();
        // Level 0 gives gain 1 and level −1 gives 10^−4.8, or −96 dB. Levels below about −0.83
        // fall under kSilentGain and are muted.
        envelopeGain = std::pow(10.0f, 4.8f * level);
        if (envelopeGain < kSilentGain) {
            envelopeGain = 0.0f;
            // An attack also starts below the silence limit, so the stage has to be checked;
            // otherwise a note would lose its gate as it begins.
            if (envelope_.stage() == ShapedEnvelope::kRelease)
                gate_ = false;
        }
    }
    const float g = e * d * envelopeGain;
    const float step = (g - lastGain_) / float(n);
    const float dry = 1.0f - e;
    float* y0 = out[0].samples();
    // The voice gain moves in 16 steps and lands on g at the last sample. From 0 to 0.8 it runs
    // 0.05, 0.1 and so on up to 0.8, where the next block carries on.
    for (int i = 0; i < n; ++i)
        y0[i] = x0[i] * dry + w[i] * (lastGain_ + step * float(i + 1));
    if (outputChannels_ > 1) {
        float* y1 = out[1].samples();
        for (int i = 0; i < n; ++i)
            y1[i] = x1[i] * dry + w2[i] * (lastGain_ + step * float(i + 1));
    }
    lastGain_ = g;
}
