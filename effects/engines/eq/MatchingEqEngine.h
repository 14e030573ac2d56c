// The matching equaliser (effect 317): captures the average spectrum of a
// reference and of a target while audio plays, then runs the audio through
// a minimum-phase filter whose magnitude is target/reference.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "effects/dsp/Convolver.h"
#include "effects/engines/EngineWorkerThread.h"
#include "foundation/LatestValue.h"
#include "effects/core/params/MatchingEqParams.h"
#include "effects/engines/eq/MatchingEqDesign.h"
#include "effects/dsp/RealFft.h"
#include "effects/engines/TableEngine.h"

// The correction is limited to ±40 dB, raised to the Amount, smoothed by
// Smooth and convolved (the convolver is always told 44100 Hz, so it never
// resamples the filter: the design maps bins with the actual rate). The two
// captured spectra with their rates are the engine's stored state, a block
// of 8196 little-endian floats (32,784 bytes) exchanged through setData and
// getDisplayData kind 3.
//
// Designs (8192-point transforms, allocation, building convolution units)
// never run on the audio thread: a parameter change, a capture's stop, new
// state or a new rate copies what the design reads into a hand-over buffer
// (three slots, lock-free on both sides) and wakes the engine's design
// thread, which builds the filter and installs it in the convolver from
// there: at once after construction or reset, else with the convolver's
// crossfade. Only the constructor designs on its own thread.
class MatchingEqEngine : public TableEngine<kMatchingEqParams, kMatchingEqParamCount>
{
public:
    static constexpr int32_t kEffectId = 317;
    static constexpr int32_t kStateFloats = 2 + 2 * matching::kBins;  // 8196
    static constexpr int32_t kStateBytes = kStateFloats * 4;          // 32784
    static constexpr int32_t kHop = 2048;  // samples between capture analyses

    enum CaptureState : int32_t
    {
        kIdle = 0,
        kCapturingReference = 1,
        kCapturingTarget = 2,
        kFinishing = 3,
    };

    MatchingEqEngine();
    ~MatchingEqEngine() override;

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    // The state block (kStateBytes): both rates, then both spectra. A block
    // with a rate that is not a positive number or a magnitude that is
    // negative or not a number is refused and counted (setData runs on the
    // audio thread); idle() writes the log line.
    void setData(int32_t kind, const void* data, int32_t count) override;
    // Frees the convolution units that finished crossfades retired (they wait
    // otherwise until the next design) and logs state blocks refused since
    // the last call. Not on the audio thread.
    void idle() override;
    uint64_t refusedStateBlocks() const { return refusedStates_.load(std::memory_order_acquire); }
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;
    // Kind 0 the reference, 1 the target, 2 the correction, each as (Hz, dB)
    // points (the count in the first float); kind 3 writes the state block.
    void getDisplayData(int32_t reserved, int32_t kind, void* out) override;

    // Returns once every design requested so far is installed (tests,
    // offline rendering). Not on the audio thread.
    void waitForDesign();

    int32_t captureState() const { return captureState_; }
    int32_t captureCount() const { return captureCount_; }
    float amount() const { return amount_; }
    float smooth() const { return smooth_; }
    // Begins averaging the input's spectrum (which 0: for the first
    // spectrum, otherwise the second) with a cleared accumulator; the input
    // passes unfiltered meanwhile. Nothing while a capture runs.
    void startCapture(int32_t which);
    // Stores the average into the second spectrum if toSecond, else the
    // first, at the current rate, and redesigns; without a counted frame
    // nothing changes. Back to filtering either way; nothing when idle.
    void endCapture(bool toSecond);

    const float* referenceSpectrum() const { return reference_; }
    const float* targetSpectrum() const { return target_; }
    float referenceRate() const { return referenceRate_; }
    float targetRate() const { return targetRate_; }
    // A copy of the correction of the last design (kBins floats).
    void copyCorrection(float* out) const;
    dsp::Convolver& convolver() { return convolver_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void captureControl(int32_t row, float value);
    // Copies what a design reads and wakes the design thread.
    void requestDesign();
    // Design thread: builds and installs the latest requested design.
    void runLatestDesign();
    void design(const matching::DesignInputs& inputs, bool immediate);

    float sampleRate_ = 44100.0f;
    int32_t channels_ = 2;
    dsp::Convolver convolver_;
    int32_t mode_ = 1;
    int32_t writePosition_ = 0;
    int32_t hopPosition_ = 0;
    dsp::FftWorkArea captureFft_;  // the audio thread's
    dsp::FftWorkArea designFft_;   // the design thread's
    alignas(16) float history_[2][matching::kAnalysisSize] = {};
    alignas(16) float work_[matching::kAnalysisSize] = {};
    float reference_[matching::kBins];
    float target_[matching::kBins];
    float accumulator_[matching::kBins] = {};
    float window_[matching::kAnalysisSize];
    float referenceRate_ = 44100.0f;
    float targetRate_ = 44100.0f;
    float amount_ = 1.0f;
    float smooth_ = 0.0f;
    int32_t captureState_ = kIdle;
    int32_t captureCount_ = 0;
    std::atomic<bool> immediate_ {true};

    // Refused state blocks, for idle() to log: why the last one was refused
    // and the value that failed.
    enum class Refusal : int32_t { kNoBlock, kRate, kMagnitude };
    std::atomic<uint64_t> refusedStates_ {0};
    std::atomic<int32_t> lastRefusal_ {0};
    std::atomic<float> refusalDetail_ {0.0f};
    uint64_t reportedRefusals_ = 0;  // idle()'s side

    // The design hand-over: the requester fills and publishes the newest
    // inputs, the design thread takes them (an untaken one is overwritten).
    LatestValue<matching::DesignInputs> designs_;
    uint64_t requested_ = 0;  // requester side
    EngineRequests requests_;

    // The design thread's own work arrays.
    float designCorrection_[matching::kBins];
    float designImpulse_[matching::kImpulseLength];

    mutable std::mutex designLock_;  // the design thread's results
    std::condition_variable designDone_;
    uint64_t installed_ = 0;
    std::atomic<uint64_t> requestedSequence_ {0};
    float correction_[matching::kBins];

    std::unique_ptr<EngineWorkerThread> designThread_;
};

// Reverses the byte order of each of `count` 32-bit words in place (eight
// at a time, the rest one by one); a count of 0 or less does nothing.
void swapWordBytes(uint32_t* words, int32_t count);
