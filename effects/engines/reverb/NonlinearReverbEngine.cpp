/*
 * Convolves a predelayed, high-cut mono sum of the input with a stored two-channel response that
 * Decay shortens, then mixes in the dry signal. A Decay change publishes the new value and wakes
 * the rebuild thread, which cuts the response again and hands it to the convolver with a
 * crossfade; construction and setSampleRate() build on the calling thread and switch at once.
 * buildMutex_ keeps these builds apart, because they share work_ and outputChannels_. process()
 * takes no lock itself.
 */
#include "effects/engines/reverb/NonlinearReverbEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "effects/dsp/BlockMath.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"
#include "effects/dsp/SignalBuffer.h"

const float NonlinearReverbEngine::kHighCutHz[kHighCutCorners] = {1000.0f, 1500.0f, 2000.0f, 3500.0f, 5000.0f,
                                                                  6500.0f, 8000.0f, 10000.0f, 15000.0f, 18000.0f};

namespace {

// The resource holds raw floats, the whole left channel followed by the whole right one. Any other
// size gives an empty vector, which response() turns into null and buildImpulse() into an early
// return.
std::vector<float> loadResponse()
{
    const std::span<const uint8_t> data = findResource("NonlinearReverb", "response.bin");
    const size_t bytes = 2 * size_t(NonlinearReverbEngine::kResponseLength) * sizeof(float);
    if (data.size() != bytes) {
        logError("NonlinearReverbEngine: the resource NonlinearReverb/response.bin holds %zu bytes, not %zu; "
                 "the reverb is silent\n",
                 data.size(), bytes);
        return {};
    }
    std::vector<float> samples(bytes / sizeof(float));
    std::memcpy(samples.data(), data.data(), bytes);
    return samples;
}

}  // namespace

// The static is filled on the first call and shared by all engines; its initialisation is
// thread-safe. A failed load is kept too and not tried again.
const float* NonlinearReverbEngine::response()
{
    static const std::vector<float> samples = loadResponse();
    return samples.empty() ? nullptr : samples.data();
}

// Copies the first a² of the response unchanged, then fades with a half cosine up to the fraction
// a. A decayN of 0.5 gives a = 0.7: 49 % stays whole and the fade ends at 70 %. At 1 both points
// meet at the full length, so the loop does not run and nothing is divided by zero. out needs room
// for kResponseLength floats.
int32_t NonlinearReverbEngine::cutResponse(const float* source, float decayN, float* out)
{
    const float a = 0.6f * std::clamp(decayN, 0.0f, 1.0f) + 0.4f;
    const int32_t kept = std::min(int32_t(float(kResponseLength) * a * a), kResponseLength);
    const int32_t fade = std::min(int32_t(float(kResponseLength) * a), kResponseLength) - kept;
    std::copy(source, source + kept, out);
    for (int32_t k = 0; k < fade; ++k)
        out[kept + k] = source[kept + k] * (std::cos(3.1415f * float(k) / float(fade)) + 1.0f) * 0.5f;
    return kept + fade;
}

// Maps −9 … 0 onto the corner table and interpolates linearly: −5.5 gives x = 3.5, halfway between
// 3500 and 5000 Hz, so 4250 Hz. The last corner returns early because entry i + 1 would lie past
// the end.
float NonlinearReverbEngine::highCutCorner(float high)
{
    const float x = std::clamp(high + 9.0f, 0.0f, 9.0f);
    const int32_t i = int32_t(x);
    if (i >= kHighCutCorners - 1)
        return kHighCutHz[kHighCutCorners - 1];
    const float f = x - float(i);
    return (1.0f - f) * kHighCutHz[i] + f * kHighCutHz[i + 1];
}

NonlinearReverbEngine::NonlinearReverbEngine()
{
    for (auto& w : work_)
        w.reset(new float[kResponseLength]());
    dry_.settle(1.0f);
    wet_.settle(kWetScale);
    level_.settle(1.0f);
    predelay_.coefficient = 0.0f;
    highCut_.sampleRate = sampleRate_;
    convolver_.setSampleRate(sampleRate_, outputChannels_);
    updateHighCut();
    {
        std::lock_guard lock(buildMutex_);
        buildImpulse(true);
    }
    updatePredelay();
    convolver_.reset();
    predelay_.clear();
    // Started last, since runRebuilds() uses the work buffers and the convolver prepared above.
    rebuildThread_ = std::make_unique<EngineWorkerThread>("gated reverb", requests_, [this] { runRebuilds(); });
    if (!rebuildThread_->start())
        logError("NonlinearReverbEngine: the rebuild thread did not start; Decay changes will not be heard\n");
}

NonlinearReverbEngine::~NonlinearReverbEngine()
{
    rebuildThread_.reset();  // stops the thread before the members it uses go
}

// The caller holds buildMutex_. impulseLength_ changes only when the convolver accepts the cut, so
// it does not report a length that was refused.
void NonlinearReverbEngine::buildImpulse(bool immediate)
{
    const float* source = response();
    if (source == nullptr)
        return;
    const float decay = decayN_.load(std::memory_order_acquire);
    const int32_t length = cutResponse(source, decay, work_[0].get());
    if (outputChannels_ > 1)
        cutResponse(source + kResponseLength, decay, work_[1].get());
    if (convolver_.setImpulse(work_[0].get(), outputChannels_ > 1 ? work_[1].get() : nullptr, length,
                              kResponseRate, immediate))
        impulseLength_.store(length, std::memory_order_release);
}

void NonlinearReverbEngine::runRebuilds()
{
    {
        // A Decay turned while sound plays: the new cut starts with an empty
        // history, so switching to it at once would drop the reverb that is
        // sounding (a click on every automation step); the crossfade hands
        // the sound over instead.
        std::lock_guard lock(buildMutex_);
        buildImpulse(false);
    }
    // Runs after the lock is released, so that setSampleRate() does not wait for this cleanup.
    convolver_.collectRetired();
}

void NonlinearReverbEngine::waitForRebuild()
{
    requests_.waitForRequested(std::chrono::seconds(30));
}

void NonlinearReverbEngine::idle()
{
    convolver_.collectRetired();
}

int32_t NonlinearReverbEngine::reset()
{
    convolver_.reset();
    highCut_.reset();
    predelay_.clear();
    return 0;
}

void NonlinearReverbEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    // Zero, negative, infinite or NaN rates leave the previous rate in place, and the rest is
    // still recomputed for the new channel counts.
    if (sampleRate > 0.0f && std::isfinite(sampleRate))
        sampleRate_ = sampleRate;
    inputChannels_ = engineChannels(inputChannels);
    highCut_.sampleRate = sampleRate_;
    updateHighCut();
    {
        // The rebuild thread may be cutting for an earlier Decay change.
        std::lock_guard lock(buildMutex_);
        outputChannels_ = outputChannels <= 0 ? inputChannels_ : engineChannels(outputChannels);
        convolver_.setSampleRate(sampleRate_, outputChannels_);
        buildImpulse(true);
    }
    updatePredelay();
}

const EngineParamSpec* NonlinearReverbEngine::getParamInfo(EngineInfo& info)
{
    describeEngine(info, kNonlinearReverbParams, kNonlinearReverbParamCount, kReverbGroup);
    info.widensToStereo = true;
    info.latency = 0;
    info.reserved += kMemoryBytes;
    return kNonlinearReverbParams;
}

void NonlinearReverbEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kDry:
        dry_.setValue(std::pow(10.0f, value / 20.0f));  // −1000 (off) gives 0
        break;
    case kWet:
        wet_.setValue(kWetScale * std::pow(10.0f, value / 20.0f));
        break;
    case kDecay:
        // The same Decay again (a host re-sending its automation, a state
        // loaded over the same value) keeps the playing cut: a new one would
        // fade the sounding tail out against a cut that starts empty.
        if (decayN_.exchange(n, std::memory_order_acq_rel) != n)
            requests_.request();
        break;
    case kPredelay:
        predelaySeconds_ = value;
        updatePredelay();
        break;
    case kHigh:
        high_ = value;
        updateHighCut();
        break;
    case kLevel:
        level_.setValue(std::pow(10.0f, value / 20.0f));
        break;
    default:
        break;
    }
}

void NonlinearReverbEngine::updateHighCut()
{
    // The corner becomes an angular frequency (2π·Hz), and the coefficients describe w/(s + w), a
    // one-pole low-pass with unity gain at DC.
    const float w = 6.283f * highCutCorner(high_);
    highCut_.setFromAnalogMatched(0.0f, w, 1.0f, w);
}

void NonlinearReverbEngine::updatePredelay()
{
    // A Predelay of 0 s still delays the wet path by kShortestPredelay samples.
    predelay_.setDelay(int32_t(predelaySeconds_ * sampleRate_) + kShortestPredelay);
}

void NonlinearReverbEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float level[dsp::kBlockSize], wet[dsp::kBlockSize], dry[dsp::kBlockSize];
    level_.ramp(level);
    // The inputs are read after the outputs are written: keep them.
    dsp::SignalBuffer inL, inR;
    inL.copyFrom(in[0]);
    inR.copyFrom(in[inputChannels_ >= 2 ? 1 : 0]);
    dsp::SignalBuffer p[2];
    float* m = p[0].samples();
    if (inputChannels_ < 2)
        std::copy(inL.samples(), inL.samples() + dsp::kBlockSize, m);
    else
        for (int n = 0; n < dsp::kBlockSize; ++n)
            m[n] = (inL[n] + inR[n]) * 0.5f;
    alignas(16) float delayed[dsp::kBlockSize];
    predelay_.readWrite16(delayed, m);
    highCut_.process(m, delayed);
    // One NaN or infinity would stay in the filter's memory and spoil later blocks, so the filter
    // is reset and this block goes to the convolver as silence.
    if (!dsp::blockIsFinite(m)) {
        highCut_.reset();
        p[0].clear();
    }
    // Both convolver inputs are the same mono block; the stereo width of the wet part comes from
    // the two response channels.
    p[1].copyFrom(p[0]);
    convolver_.process(out, p);
    wet_.ramp(wet);
    dry_.ramp(dry);
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        wet[n] *= level[n];
        dry[n] *= level[n];
    }
    for (int32_t c = 0; c < outputChannels_; ++c) {
        float* y = out[c].samples();
        const float* x = (c == 0 ? inL : inR).samples();
        for (int n = 0; n < dsp::kBlockSize; ++n)
            y[n] = y[n] * wet[n] + x[n] * dry[n];
    }
}

EffectEngine* createNonlinearReverbEngine()
{
    return new NonlinearReverbEngine;
}
