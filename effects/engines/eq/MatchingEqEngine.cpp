/*
 * Averages windowed spectra of the input into one of two stored captures and, outside a capture,
 * filters the audio with a correction derived from both. Parameter changes, a finished capture, a
 * new rate and an accepted state block all go through requestDesign, which snapshots the inputs
 * and wakes the worker; runLatestDesign takes the newest snapshot, and design hands the impulse to
 * the convolver. process keeps its sample history running in every state but bypasses the
 * convolver while a capture is active. The sequence numbers requested_ and installed_ let
 * waitForDesign tell when the worker has caught up.
 */
#include "effects/engines/eq/MatchingEqEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "effects/engines/eq/EqSupport.h"
#include "foundation/Log.h"

using matching::kAnalysisSize;
using matching::kBins;

namespace {

constexpr int32_t kMask = kAnalysisSize - 1;
// Wrapping by mask needs the hop and the analysis size to be powers of two.
constexpr int32_t kHopMask = MatchingEqEngine::kHop - 1;

// A NaN fails the comparison too and becomes the floor, so stored spectra are positive and can be
// divided.
float spectrumFloor(float v)
{
    return v > matching::kSpectrumFloor ? v : matching::kSpectrumFloor;
}

}  // namespace


MatchingEqEngine::MatchingEqEngine() : captureFft_(kAnalysisSize), designFft_(kAnalysisSize)
{
    // Two equal spectra give a ratio of 1 in each bin, so the engine starts with a flat
    // correction.
    std::fill(std::begin(reference_), std::end(reference_), 1.0f);
    std::fill(std::begin(target_), std::end(target_), 1.0f);
    std::fill(std::begin(correction_), std::end(correction_), 1.0f);
    matching::fillAnalysisWindow(window_);
    convolver_.setSampleRate(matching::kImpulseRate, channels_);

    // The first design runs here and is installed at once.
    matching::DesignInputs& inputs = designs_.writing();
    inputs.sampleRate = sampleRate_;
    inputs.referenceRate = referenceRate_;
    inputs.targetRate = targetRate_;
    inputs.amount = amount_;
    inputs.smooth = smooth_;
    std::copy(std::begin(reference_), std::end(reference_), inputs.reference);
    std::copy(std::begin(target_), std::end(target_), inputs.target);
    // The worker does not exist yet, so this thread may use designFft_ and the design arrays,
    // which belong to the worker from its start on.
    design(inputs, true);
    convolver_.reset();

    designThread_ = std::make_unique<EngineWorkerThread>("matching eq", requests_, [this] { runLatestDesign(); });
    if (!designThread_->start())
        logError("Matching EQ: the design thread did not start; the filter stays as it is\n");
}

MatchingEqEngine::~MatchingEqEngine()
{
    designThread_.reset();  // stops the thread before the members it uses go
}

// A running capture is dropped without being stored; the captured spectra, their rates and the
// parameters stay. Both ring positions go to 0 together, which keeps the hop boundaries at write
// positions 0, 2048, 4096 and 6144.
int32_t MatchingEqEngine::reset()
{
    std::memset(history_, 0, sizeof history_);
    writePosition_ = 0;
    hopPosition_ = 0;
    captureState_ = kIdle;
    convolver_.reset();
    immediate_.store(true, std::memory_order_relaxed);
    return 0;
}

void MatchingEqEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = inputChannels >= 2 ? 2 : 1;
    // An unusable rate leaves the previous one in force, and the design is requested either way.
    if (eq::usableSampleRate(sampleRate, "Matching EQ"))
        sampleRate_ = sampleRate;
    convolver_.setSampleRate(matching::kImpulseRate, channels_);
    requestDesign();
}

const EngineParamSpec* MatchingEqEngine::getParamInfo(EngineInfo& info)
{
    return eq::describe(info, kMatchingEqParams, kMatchingEqParamCount, eq::kDynamicsGroup, 0);
}

void MatchingEqEngine::applyParameter(int32_t index, float value, float position)
{
    switch (index) {
    case 0:
    case 1:
        captureControl(index, value);
        break;
    case 2:
        // Amount and Smooth take the normalised position, not the value in the row's own unit,
        // because the design expects 0 … 1.
        amount_ = position;
        requestDesign();
        break;
    case 3:
        smooth_ = position;
        requestDesign();
        break;
    default:  // "Mode": the design is always minimum phase
        break;
    }
}

// Both rows act on the one capture state. If row 0 starts a capture, switching row 1 on is
// ignored, while switching row 1 off ends that capture and stores it as the target.
void MatchingEqEngine::captureControl(int32_t row, float value)
{
    if (value >= 0.5f)
        startCapture(row);
    else
        endCapture(row != 0);
}

void MatchingEqEngine::startCapture(int32_t which)
{
    if (captureState_ != kIdle)
        return;
    // In this state process passes the input through and adds nothing to the accumulator; the
    // capturing state is set last, once the sums and the count are back at zero.
    captureState_ = kFinishing;
    std::fill(std::begin(accumulator_), std::end(accumulator_), 0.0f);
    captureCount_ = 0;
    // Drops the audio still held in the convolver, so that no old tail sounds when filtering
    // resumes after the capture.
    convolver_.reset();
    captureState_ = which == 0 ? kCapturingReference : kCapturingTarget;
}

void MatchingEqEngine::endCapture(bool toSecond)
{
    if (captureState_ == kIdle)
        return;
    captureState_ = kFinishing;
    // Frames are counted only at hop boundaries, so a capture that ends before reaching one leaves
    // the stored spectrum and its rate as they were.
    if (captureCount_ > 0) {
        // The flag decides which spectrum receives the capture, not the
        // capture that ran.
        float* spectrum = toSecond ? target_ : reference_;
        // The count covers channels as well as hops: ten hops in stereo add 20 spectra, and
        // dividing by 20 averages over time and both channels.
        const float count = static_cast<float>(captureCount_);
        for (int32_t k = 0; k < kBins; ++k)
            spectrum[k] = spectrumFloor(accumulator_[k] / count);
        (toSecond ? targetRate_ : referenceRate_) = sampleRate_;
        requestDesign();
    }
    captureState_ = kIdle;
}

void MatchingEqEngine::setData(int32_t, const void* data, int32_t)
{
    // Runs on the audio thread: a refusal is counted here and logged by idle().
    auto refuse = [this](Refusal why, float detail) {
        // The detail and the reason are stored before the count is raised with release order, so
        // once idle() has read the new count with acquire order it also sees them.
        refusalDetail_.store(detail, std::memory_order_relaxed);
        lastRefusal_.store(static_cast<int32_t>(why), std::memory_order_relaxed);
        refusedStates_.fetch_add(1, std::memory_order_release);
    };
    if (data == nullptr) {
        refuse(Refusal::kNoBlock, 0.0f);
        return;
    }
    // The block may sit at any address: every value is read by copy.
    const auto* bytes = static_cast<const unsigned char*>(data);
    auto value = [bytes](int32_t i) {
        float v;
        std::memcpy(&v, bytes + 4 * static_cast<size_t>(i), sizeof v);
        return v;
    };
    const float referenceRate = value(0);
    const float targetRate = value(1);
    if (!(std::isfinite(referenceRate) && referenceRate > 0.0f)) {
        refuse(Refusal::kRate, referenceRate);
        return;
    }
    if (!(std::isfinite(targetRate) && targetRate > 0.0f)) {
        refuse(Refusal::kRate, targetRate);
        return;
    }
    // The whole block is checked before a member is written, so a refused block leaves the current
    // state untouched. The negated comparison catches NaN, and isfinite catches infinity.
    for (int32_t i = 2; i < kStateFloats; ++i) {
        const float v = value(i);
        if (!(v >= 0.0f) || !std::isfinite(v)) {
            refuse(Refusal::kMagnitude, v);
            return;
        }
    }
    referenceRate_ = referenceRate;
    targetRate_ = targetRate;
    // Of the 8196 floats, 0 and 1 are the rates, 2 … 4098 the reference and 4099 … 8195 the
    // target.
    for (int32_t k = 0; k < kBins; ++k) {
        reference_[k] = spectrumFloor(value(2 + k));
        target_[k] = spectrumFloor(value(2 + kBins + k));
    }
    requestDesign();
}

// The worker gets a full copy, so later changes to the spectra or parameters cannot alter a design
// halfway through; they produce a request of their own.
void MatchingEqEngine::requestDesign()
{
    matching::DesignInputs& inputs = designs_.writing();
    inputs.sequence = ++requested_;
    inputs.sampleRate = sampleRate_;
    inputs.referenceRate = referenceRate_;
    inputs.targetRate = targetRate_;
    inputs.amount = amount_;
    inputs.smooth = smooth_;
    std::copy(std::begin(reference_), std::end(reference_), inputs.reference);
    std::copy(std::begin(target_), std::end(target_), inputs.target);
    // The snapshot is published before the wake, since a worker woken earlier could find nothing
    // to take and go back to waiting.
    designs_.publish();
    requestedSequence_.store(requested_, std::memory_order_release);
    requests_.request();
}

void MatchingEqEngine::runLatestDesign()
{
    // Requests that arrive during a design collapse into the newest one, so a wake may find
    // nothing left to do.
    const matching::DesignInputs* taken = designs_.take();
    if (taken == nullptr)
        return;
    const matching::DesignInputs& inputs = *taken;
    design(inputs, immediate_.load(std::memory_order_relaxed));
    {
        std::lock_guard<std::mutex> lock(designLock_);
        // Also advances when design() gave up for lack of memory, so a waiter is not held by a
        // failed design. Skipped requests count as done: if 5 and 6 were overwritten by 7,
        // installing 7 releases a waiter for 5.
        installed_ = inputs.sequence;
    }
    designDone_.notify_all();
}

void MatchingEqEngine::design(const matching::DesignInputs& inputs, bool immediate)
{
    matching::designCorrection(inputs, designCorrection_);
    // On failure correction_ and the convolver both keep the previous design, so the displayed
    // curve still matches the filter heard.
    if (!matching::designImpulse(designCorrection_, window_, designFft_, designImpulse_))
        return;
    {
        // The lock covers only this copy; the transforms work on the worker's own arrays, so
        // copyCorrection never waits for them.
        std::lock_guard<std::mutex> lock(designLock_);
        std::copy(std::begin(designCorrection_), std::end(designCorrection_), correction_);
    }
    convolver_.setImpulse(designImpulse_, nullptr, matching::kImpulseLength, matching::kImpulseRate, immediate);
    convolver_.collectRetired();
}

void MatchingEqEngine::idle()
{
    convolver_.collectRetired();
    const uint64_t refused = refusedStates_.load(std::memory_order_acquire);
    if (refused == reportedRefusals_)
        return;
    const double detail = refusalDetail_.load(std::memory_order_relaxed);
    switch (static_cast<Refusal>(lastRefusal_.load(std::memory_order_relaxed))) {
    case Refusal::kNoBlock:
        logError("Matching EQ: %llu state block(s) refused, the last one missing\n",
                 static_cast<unsigned long long>(refused - reportedRefusals_));
        break;
    case Refusal::kRate:
        logError("Matching EQ: %llu state block(s) refused, the last one for a capture rate of %g Hz\n",
                 static_cast<unsigned long long>(refused - reportedRefusals_), detail);
        break;
    case Refusal::kMagnitude:
        logError("Matching EQ: %llu state block(s) refused, the last one for a magnitude of %g\n",
                 static_cast<unsigned long long>(refused - reportedRefusals_), detail);
        break;
    }
    // Remembering the count makes each log line cover only new refusals: with 3 reported and 5
    // counted, the line says 2.
    reportedRefusals_ = refused;
}

void MatchingEqEngine::waitForDesign()
{
    const uint64_t wanted = requestedSequence_.load(std::memory_order_acquire);
    std::unique_lock<std::mutex> lock(designLock_);
    // The comparison accepts any later design as well. After 30 seconds the wait ends even if the
    // design has not arrived.
    designDone_.wait_for(lock, std::chrono::seconds(30), [&] { return installed_ >= wanted; });
}

void MatchingEqEngine::copyCorrection(float* out) const
{
    std::lock_guard<std::mutex> lock(designLock_);
    std::copy(std::begin(correction_), std::end(correction_), out);
}

void MatchingEqEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    // The first block after a reset ends the immediate phase: designs that start from here on are
    // crossfaded in. Loading first avoids a store on every block.
    if (immediate_.load(std::memory_order_relaxed))
        immediate_.store(false, std::memory_order_relaxed);
    // History is recorded when idle too, so a capture's first analysis can already draw on the
    // 8192 samples before it. The copy does not split at the ring's end, so the block size must
    // divide the ring size.
    for (int32_t c = 0; c < channels_; ++c)
        std::memcpy(history_[c] + writePosition_, in[c].samples(), sizeof(float) * dsp::kBlockSize);
    writePosition_ = (writePosition_ + dsp::kBlockSize) & kMask;
    hopPosition_ = (hopPosition_ + dsp::kBlockSize) & kHopMask;

    if (captureState_ == kIdle) {
        convolver_.process(out, in);
        return;
    }
    // True once every 2048 samples, counted from the last reset and not from the start of the
    // capture. Successive 8192-sample frames overlap by three quarters.
    if ((captureState_ == kCapturingReference || captureState_ == kCapturingTarget) && hopPosition_ == 0) {
        for (int32_t c = 0; c < channels_; ++c) {
            // Oldest first: the ring from the write position on, then its start.
            const auto older = static_cast<size_t>(kAnalysisSize - writePosition_);
            // With the write position at 2048, this copies the 6144 samples from there to the end,
            // then the 2048 newest from the start of the ring.
            std::memcpy(work_, history_[c] + writePosition_, older * sizeof(float));
            std::memcpy(work_ + older, history_[c], static_cast<size_t>(writePosition_) * sizeof(float));
            for (int32_t i = 0; i < kAnalysisSize; ++i)
                work_[i] *= window_[i];
            captureFft_.forward(work_);
            // Slots 0 and 1 hold the real DC and Nyquist values; the other bins are pairs of real
            // and imaginary parts.
            accumulator_[0] += std::fabs(work_[0]);
            accumulator_[kBins - 1] += std::fabs(work_[1]);
            for (int32_t k = 1; k < kBins - 1; ++k)
                accumulator_[k] += std::sqrt(work_[2 * k] * work_[2 * k] + work_[2 * k + 1] * work_[2 * k + 1]);
            ++captureCount_;
        }
    }
    for (int32_t c = 0; c < channels_; ++c)
        out[c].copyFrom(in[c]);
}

void MatchingEqEngine::getDisplayData(int32_t, int32_t kind, void* data)
{
    if (data == nullptr || kind < 0 || kind > 3)
        return;
    float* points = static_cast<float*>(data);
    // This kind ignores the point count and fills kStateFloats floats, in the order setData reads
    // them.
    if (kind == 3) {
        points[0] = referenceRate_;
        points[1] = targetRate_;
        std::copy(std::begin(reference_), std::end(reference_), points + 2);
        std::copy(std::begin(target_), std::end(target_), points + 2 + kBins);
        return;
    }
    // The count comes in through the first float, which the points then overwrite, so it has to be
    // read before the loop.
    const int32_t n = eq::displayPointCount(points);
    if (n == 0)
        return;
    float correction[kBins];
    const float* spectrum = reference_;
    float rate = referenceRate_;
    if (kind == 1) {
        spectrum = target_;
        rate = targetRate_;
    } else if (kind == 2) {
        copyCorrection(correction);
        spectrum = correction;
        // The correction's bins were laid out at the engine's rate, while each captured spectrum
        // keeps the rate of its capture.
        rate = sampleRate_;
    }
    for (int32_t i = 0; i < n; ++i) {
        const float f = eq::displayFrequency(i, n);
        // Bin of f, kept inside the spectrum (a capture at a low rate would
        // otherwise read past its last bin).
        const float p = std::min(static_cast<float>(kAnalysisSize) * f / rate, static_cast<float>(kBins - 1));
        // At 44100 Hz, 1000 Hz lies at bin 185.76, a mix of bins 185 and 186. At the upper limit p
        // is 4096, so k is 4095 and t is 1, which reads exactly the last bin.
        const auto k = std::min(static_cast<int32_t>(p), kBins - 2);
        const float t = p - static_cast<float>(k);
        points[2 * i] = f;
        points[2 * i + 1] = eq::levelDb(spectrum[k] + t * (spectrum[k + 1] - spectrum[k]));
    }
}

void swapWordBytes(uint32_t* words, int32_t count)
{
    // For a count of 11, the first loop swaps one group of eight and the second the remaining
    // three. 0x11223344 becomes 0x44332211, and a second call restores it.
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        for (int32_t j = 0; j < 8; ++j)
            words[i + j] = __builtin_bswap32(words[i + j]);
    for (; i < count; ++i)
        words[i] = __builtin_bswap32(words[i]);
}
