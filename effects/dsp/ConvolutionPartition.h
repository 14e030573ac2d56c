// One uniformly partitioned overlap-save convolution: block size B, FFT size
// 2B, the impulse cut into K segments of B samples, a frequency-domain delay
// line of K accumulators, and the work of one block spread over the host
// calls that fill the next one.
#pragma once

#include <atomic>
#include <cstdint>

#include "effects/dsp/RealFft.h"

namespace dsp {

// With B equal to the host block H each call does everything and adds no
// latency. With B a multiple S of H the transforms and products of one block
// run by a precomputed schedule over the S calls of the next block (the
// transforms stage by stage from B = 2048 on), and the partition delays by
// 2B samples.
//
// Threads: the audio thread calls process and clear; one loading thread at a
// time calls loadImpulse or copyImpulse while it runs. Those write only the
// loading spectra and hand them over through a three-state flag (idle,
// loading, ready) that both sides change by compare-exchange: the loader
// claims idle or ready, writes, and publishes ready; the audio thread claims
// ready at the start of a block, swaps the two sets and returns to idle. So
// the loader never writes a set the audio thread reads, and the swap falls
// on a block boundary, never inside the products of one block.
// setup is not safe against a running process: owners build a fresh
// partition and swap owners.
class ConvolutionPartition
{
public:
    enum StepKind : int32_t
    {
        kIdleStep = 0,
        kForwardStage = 1,
        kInverseStage = 2,
        kSegmentStart = 3,  // products from the start of a segment (pair 0 included)
        kSegmentRun = 4,    // products inside a segment
    };

    enum LoadState : int32_t
    {
        kLoadIdle = 0,
        kLoading = 1,
        kLoadReady = 2,
    };

    ConvolutionPartition();
    ~ConvolutionPartition();
    ConvolutionPartition(const ConvolutionPartition&) = delete;
    ConvolutionPartition& operator=(const ConvolutionPartition&) = delete;

    // Sizes for block B, impulse length L (padded up to whole segments) and
    // host block H, builds the schedule and every buffer (all zero, the
    // impulse silent). False, with a log line and no partition left, when H
    // does not divide B, B is not a power of two from 8 to 32768, the
    // schedule does not fit the calls of a block, or memory runs out.
    bool setup(int32_t blockSize, int32_t impulseLength, int32_t hostBlock);

    // Loading thread: the spectra of K·B impulse samples from `samples`; when
    // `available` is not negative, samples from there on count as zero (the
    // tail of a partition past the impulse's end).
    bool loadImpulse(const float* samples, int32_t available = -1);
    // Loading thread: the other partition's impulse (its loading set when one
    // is waiting there, else its active set); both have the same B and K.
    bool copyImpulse(ConvolutionPartition& other);

    // H input samples in, H output samples out.
    void process(float* output, const float* input);
    // The one-call path for B = H.
    void processWhole(float* output, const float* input);
    // Back to silence; the impulse and the schedule stay.
    void clear();

    bool isSetUp() const { return accumulators_ != nullptr; }
    int32_t segmentCount() const { return segments_; }
    int32_t blockSize() const { return blockSize_; }
    int32_t fftSize() const { return fftSize_; }
    int32_t stepsPerBlock() const { return stepsPerBlock_; }
    int32_t padding() const { return padding_; }
    int32_t hostBlock() const { return hostBlock_; }
    // Samples of delay: 0 when B = H, else 2B.
    int32_t latency() const { return stepsPerBlock_ > 1 ? 2 * blockSize_ : 0; }
    StepKind stepKind(int32_t step) const { return static_cast<StepKind>(scheduleKinds_[step]); }
    int32_t stepArgument(int32_t step) const { return scheduleArguments_[step]; }
    int32_t stepOffset(int32_t step) const { return scheduleOffsets_[step]; }
    int32_t loadState() const { return loadState_.load(std::memory_order_acquire); }

private:
    void releaseBuffers();
    bool buildSchedule();
    void takeLoadedSpectra();
    // Claims the loading side: idle or ready → loading (waits out an audio
    // swap in progress). Answers the state it found.
    int32_t claimForLoading();
    float* accumulator(int32_t index) { return accumulators_ + static_cast<size_t>(index) * fftSize_; }
    float* activeSpectrum(int32_t segment)
    {
        return activeSpectra_ + static_cast<size_t>(segment) * fftSize_;
    }

    FftWorkArea* audioFft_ = nullptr;
    FftWorkArea* loadingFft_ = nullptr;
    float* inputBlocks_[2] = {nullptr, nullptr};
    float* outputBlock_ = nullptr;
    int32_t segments_ = 0;  // K
    int32_t slot_ = 0;      // the accumulator that completes in this block
    int32_t blockSize_ = 0;
    int32_t fftSize_ = 0;
    int32_t fillingBlock_ = 0;
    int32_t stepsPerBlock_ = 0;  // S = B / H
    int32_t step_ = 0;
    int32_t nextSegment_ = 0;
    float* transformBuffer_ = nullptr;  // X: spectrum of [previous block, latest block]
    float* accumulators_ = nullptr;
    float* activeSpectra_ = nullptr;
    float* loadingSpectra_ = nullptr;
    int32_t* scheduleKinds_ = nullptr;
    int32_t* scheduleArguments_ = nullptr;
    int32_t* scheduleOffsets_ = nullptr;
    int32_t padding_ = 0;
    int32_t hostBlock_ = 0;
    std::atomic<int32_t> loadState_ {kLoadIdle};
};

}  // namespace dsp
