/*
 * Convolves the input with a stereo impulse response and mixes the result with the dry signal.
 * setData copies the coded words into a stream slot and wakes the loading thread, whose runLoads
 * decodes them, cuts them to the Length setting and hands them to the convolver. A Length change
 * takes the same road through rebuildWanted_, without decoding again. loadMutex_ guards the
 * decoded and cut responses, which setSampleRate and the query methods also touch; process does
 * not take it and learns from hasResponse_ whether there is anything to hear.
 */
#include "effects/engines/reverb/ImpulseReverbEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/CodedAudio.h"
#include "foundation/Log.h"

namespace {

// The most words a stream of the longest response can take.
const int32_t kMaxStreamWords = dsp::codedAudioMaxWords(2, dsp::kMaxCodedImpulseFrames);

}  // namespace

ImpulseReverbEngine::ImpulseReverbEngine()
{
    // Slots and buffers get their largest size here, so later loads reuse them instead of
    // allocating.
    streams_.forEachSlot([](Stream& slot) { slot.words.reset(new uint32_t[size_t(kMaxStreamWords)]); });
    for (int32_t c = 0; c < 2; ++c) {
        response_[c].reset(new float[dsp::kMaxCodedImpulseFrames]);
        scratch_[c].reset(new float[dsp::kMaxCodedImpulseFrames]);
        cut_[c].reset(new float[dsp::kMaxCodedImpulseFrames]);
    }
    level_.setValue(0.1f);
    level_.current = 0.1f;
    mix_.setValue(1.0f);
    mix_.current = 1.0f;
    for (dsp::DelayLine& line : predelay_)
        line.coefficient = 0.0f;
    convolver_.setSampleRate(sampleRate_, outputChannels_);
    updatePredelay();
    reset();
    // The thread comes last, because runLoads may use any of the members set up above.
    loadThread_ = std::make_unique<EngineWorkerThread>("impulse reverb", requests_, [this] { runLoads(); });
    if (!loadThread_->start())
        logError("ImpulseReverbEngine: the loading thread did not start; no response will load\n");
}

ImpulseReverbEngine::~ImpulseReverbEngine()
{
    loadThread_.reset();  // stops the thread before the members it uses go
}

// Drops the sound in progress but keeps the decoded response, so nothing has to be loaded again.
int32_t ImpulseReverbEngine::reset()
{
    convolver_.reset();
    for (dsp::DelayLine& line : predelay_)
        line.clear();
    played_ = false;
    predelayFade_ = 0;
    return 0;
}

void ImpulseReverbEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    // A zero, negative or non-finite rate leaves the previous one in force; the channel counts are
    // still taken.
    if (sampleRate > 0.0f && std::isfinite(sampleRate))
        sampleRate_ = sampleRate;
    inputChannels_ = engineChannels(inputChannels);
    outputChannels_ = engineChannels(outputChannels);
    convolver_.setSampleRate(sampleRate_, outputChannels_);
    {
        // The loading thread may be rebuilding at this moment, and both write cut_.
        std::lock_guard lock(loadMutex_);
        rebuildImpulse();
    }
    updatePredelay();
}

const EngineParamSpec* ImpulseReverbEngine::getParamInfo(EngineInfo& info)
{
    describeEngine(info, kImpulseReverbParams, kImpulseReverbParamCount, kReverbGroup);
    info.reserved += kMemoryBytes;
    return kImpulseReverbParams;
}

void ImpulseReverbEngine::applyParameter(int32_t index, float value, float position)
{
    switch (index) {
    case kLevel:
        // The bottom of the range is silence.
        level_.setValue(position == 0.0f ? 0.0f : std::pow(10.0f, value / 20.0f));
        break;
    case kMix:
        mix_.setValue(position);
        break;
    case kLength:
        // The fraction is stored before the flag's release, so the thread that acquires the flag
        // sees the new length.
        lengthFraction_.store(value * 0.01f, std::memory_order_relaxed);
        rebuildWanted_.store(true, std::memory_order_release);
        requestWork();
        break;
    case kPredelay:
        predelaySeconds_ = value;
        updatePredelay();
        break;
    default:
        break;
    }
}

void ImpulseReverbEngine::updatePredelay()
{
    int32_t samples = int32_t(sampleRate_ * predelaySeconds_);
    // A delay that does not fit is halved until it does, not clamped: one just over the limit
    // comes out about half as long.
    while (samples > kPredelayLength - 1)
        samples /= 2;
    // The fade in process reads a block ahead of this delay, so the floor must not fall below
    // kBlockSize.
    samples = std::max(samples, kShortestPredelay);
    const int32_t from = predelay_[0].delay();
    if (samples == from)
        return;
    // A fade already running ends where it was going.
    if (played_ && from >= dsp::kBlockSize) {
        predelayFrom_ = from;
        predelayFade_ = kPredelayFadeBlocks;
    }
    for (dsp::DelayLine& line : predelay_)
        line.setDelay(samples);
}

void ImpulseReverbEngine::requestWork()
{
    requests_.request();
}

void ImpulseReverbEngine::setData(int32_t kind, const void* data, int32_t count)
{
    if (kind != 0)
        return;
    const auto* words = static_cast<const uint32_t*>(data);
    const int32_t frames = dsp::codedAudioFrames(words, count, dsp::kMaxCodedImpulseFrames);
    if (frames < 0) {
        refusedWords_.store(count, std::memory_order_relaxed);
        // The second word is read only when there are at least two.
        refusedFrames_.store(words != nullptr && count >= 2 ? int32_t(words[1]) : 0, std::memory_order_relaxed);
        // Refusals are only counted here, and idle writes the log. The release comes after the two
        // details, so idle finds them once it sees the new count.
        refused_.fetch_add(1, std::memory_order_release);
        return;
    }
    // Words past the longest stream belong to no block.
    const int32_t taken = std::min(count, kMaxStreamWords);
    Stream& stream = streams_.writing();
    std::memcpy(stream.words.get(), words, size_t(taken) * sizeof(uint32_t));
    stream.count = taken;
    // Publishing comes before the request, so the woken thread finds the finished stream.
    streams_.publish();
    requestWork();
}

// Does one round of work on the loading thread: at most one new stream, then at most one rebuild.
// A stream that fails to decode only spoils scratch_, and the response in use stays.
void ImpulseReverbEngine::runLoads()
{
    if (const Stream* stream = streams_.take()) {
        // Decoding runs without the lock, so other callers wait only for the short swap below. The
        // swapped-out buffers become the next scratch space.
        const int32_t frames = dsp::decodeCodedAudio(scratch_[0].get(), scratch_[1].get(),
                                                     dsp::kMaxCodedImpulseFrames, stream->words.get(),
                                                     stream->count);
        if (frames > 0) {
            std::lock_guard lock(loadMutex_);
            std::swap(scratch_[0], response_[0]);
            std::swap(scratch_[1], response_[1]);
            frames_ = frames;
            rebuildWanted_.store(true, std::memory_order_release);
        } else {
            logError("ImpulseReverbEngine: an impulse response that does not decode was refused; the previous "
                     "one stays\n");
        }
    }
    // The flag is cleared before the rebuild, so a Length change that arrives meanwhile sets it
    // again and gets its own round. Several changes before this point share one rebuild.
    if (rebuildWanted_.exchange(false, std::memory_order_acq_rel)) {
        std::lock_guard lock(loadMutex_);
        rebuildImpulse();
    }
    convolver_.collectRetired();
}

// Returns the shortened frame count and fades the samples leading up to it. For 1000 frames at
// length 0.5, m is 500, d is 125 and p is 2: the first 125 samples stay as they are and the next
// 375 fall along a squared curve. At length 1 the fade covers the second half with p = 0.5.
// Samples from m on are left untouched.
int32_t ImpulseReverbEngine::cutAndFade(float* samples, int32_t frames, float length)
{
    const int32_t m = int32_t(float(frames) * length);
    const int32_t d = int32_t(0.5f * length * length * float(frames));
    const int32_t count = m - d;
    const float p = std::min((1.0f - length) * 3.0f + 0.5f, 2.0f);
    for (int32_t i = 0; i < count; ++i)
        samples[d + i] *= std::pow(float(count - i) / float(count), p);
    return m;
}

void ImpulseReverbEngine::rebuildImpulse()
{
    if (frames_ <= 0)
        return;
    const float length = std::clamp(lengthFraction_.load(std::memory_order_relaxed), 0.1f, 1.0f);
    int32_t m = 0;
    for (int32_t c = 0; c < 2; ++c) {
        // Each cut starts from the full response, so Length can be raised again after it was
        // lowered.
        std::copy(response_[c].get(), response_[c].get() + frames_, cut_[c].get());
        m = cutAndFade(cut_[c].get(), frames_, length);
    }
    // Very short responses can round to nothing, such as 5 frames at length 0.1; the convolver
    // then keeps its previous impulse.
    if (m <= 0)
        return;
    cutFrames_ = m;
    const bool first = !hasResponse_.load(std::memory_order_acquire);
    // The flag is raised only once the convolver has accepted an impulse, so process does not open
    // the wet path too early.
    if (convolver_.setImpulse(cut_[0].get(), cut_[1].get(), m, kImpulseRate, first))
        hasResponse_.store(true, std::memory_order_release);
}

void ImpulseReverbEngine::waitForLoad()
{
    requests_.waitForRequested(std::chrono::seconds(30));
}

// Both destinations need room for the cut response, at most kMaxCodedImpulseFrames samples each. A
// result of 0 means nothing was written.
int32_t ImpulseReverbEngine::copyImpulse(float* left, float* right) const
{
    std::lock_guard lock(loadMutex_);
    if (frames_ <= 0)
        return 0;
    std::copy(cut_[0].get(), cut_[0].get() + cutFrames_, left);
    std::copy(cut_[1].get(), cut_[1].get() + cutFrames_, right);
    return cutFrames_;
}

int32_t ImpulseReverbEngine::responseFrames() const
{
    std::lock_guard lock(loadMutex_);
    return frames_;
}

void ImpulseReverbEngine::idle()
{
    const uint64_t refused = refused_.load(std::memory_order_acquire);
    if (refused != reportedRefusals_) {
        // The difference covers the refusals since the last report, while the word and frame
        // counts describe only the latest.
        logError("ImpulseReverbEngine: refused %llu impulse response(s) (last: %d words, %d frames; 1 to %d "
                 "frames are taken); the previous response stays\n",
                 static_cast<unsigned long long>(refused - reportedRefusals_),
                 refusedWords_.load(std::memory_order_relaxed), refusedFrames_.load(std::memory_order_relaxed),
                 dsp::kMaxCodedImpulseFrames);
        reportedRefusals_ = refused;
    }
    convolver_.collectRetired();
}

void ImpulseReverbEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    const float b = level_.step();
    const float c = mix_.step();
    const dsp::SignalBuffer& left = in[0];
    // A mono input feeds both sides.
    const dsp::SignalBuffer& right = inputChannels_ >= 2 ? in[1] : in[0];
    dsp::SignalBuffer delayed[2];
    played_ = true;
    if (predelayFade_ > 0) {
        const float total = float(kPredelayFadeBlocks * dsp::kBlockSize);
        const float done = float((kPredelayFadeBlocks - predelayFade_) * dsp::kBlockSize);
        // Inside this loop c is the channel and hides the mix position c, which the gains below
        // use.
        for (int32_t c = 0; c < 2; ++c) {
            // Both read positions lie at least a block back.
            dsp::DelayLine& line = predelay_[c];
            alignas(16) float from[dsp::kBlockSize];
            float* to = delayed[c].samples();
            line.readInt(from, predelayFrom_ - dsp::kBlockSize);
            line.readInt(to, line.delay() - dsp::kBlockSize);
            for (int k = 0; k < dsp::kBlockSize; ++k)
                to[k] = from[k] + (done + float(k + 1)) / total * (to[k] - from[k]);
            // The block is written after both reads, which is why they sit a block closer than the
            // delays.
            line.write16((c == 0 ? left : right).samples());
        }
        --predelayFade_;
    } else {
        predelay_[0].readWrite16(delayed[0].samples(), left.samples());
        predelay_[1].readWrite16(delayed[1].samples(), right.samples());
    }
    dsp::SignalBuffer wet[2];
    convolver_.process(wet, delayed);
    // Without a response the convolver would pass its input: the wet path is
    // silent until one arrives.
    const float wetGain = hasResponse_.load(std::memory_order_acquire) ? c * kWetScale * b : 0.0f;
    // Level scales wet and dry alike, so at Mix 0 only the input remains, at level b.
    const float dryGain = (1.0f - c) * b;
    for (int32_t k = 0; k < outputChannels_; ++k) {
        const dsp::SignalBuffer& dry = k == 0 ? left : right;
        float* o = out[k].samples();
        dsp::blockCopyScaled(o, wet[k].samples(), wetGain);
        dsp::blockAddScaled(o, dry.samples(), dryGain);
    }
}

EffectEngine* createImpulseReverbEngine()
{
    // A failed allocation of the engine object gives null, which the caller has to check for.
    return new (std::nothrow) ImpulseReverbEngine;
}
