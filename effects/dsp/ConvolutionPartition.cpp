/*
 * Convolves a stream with a long impulse response cut into equal segments, by overlap-save in the
 * frequency domain. Each input block is transformed once and multiplied with the spectrum of every
 * segment; the products go into a ring of accumulators, where slot_ marks the one to be
 * transformed back next. If the host block is smaller than the partition block, a schedule made in
 * setup spreads this work over the calls. Loaders write a second set of spectra guarded by
 * loadState_, and process swaps it in at a block start without waiting.
 */
#include "effects/dsp/ConvolutionPartition.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

#include "effects/dsp/AlignedAlloc.h"
#include "foundation/Log.h"
#include "effects/dsp/BinProducts.h"

namespace dsp {

namespace {

constexpr int32_t kStagedFromBlockSize = 2048;  // FFTs this large run stage by stage
constexpr int32_t kLargestBlockSize = 32768;

// Cache-line aligned: the transforms' 32-byte vectors never straddle two
// lines.
float* allocFloats(size_t count)
{
    auto* p = static_cast<float*>(alignedAlloc(count * sizeof(float), 64));
    if (p != nullptr)
        std::memset(p, 0, count * sizeof(float));
    return p;
}

bool isPowerOfTwo(int32_t n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

ConvolutionPartition::ConvolutionPartition() = default;

ConvolutionPartition::~ConvolutionPartition()
{
    releaseBuffers();
}

// Also the way back to the unset state after a failed setup, so pointers and sizes are cleared
// along with the memory. No other thread may be inside process or a load, since nothing here waits
// for them.
void ConvolutionPartition::releaseBuffers()
{
    delete audioFft_;
    delete loadingFft_;
    audioFft_ = loadingFft_ = nullptr;
    for (float*& block : inputBlocks_) {
        alignedFree(block);
        block = nullptr;
    }
    for (float** p : {&outputBlock_, &transformBuffer_, &accumulators_, &activeSpectra_, &loadingSpectra_}) {
        alignedFree(*p);
        *p = nullptr;
    }
    delete[] scheduleKinds_;
    delete[] scheduleArguments_;
    delete[] scheduleOffsets_;
    scheduleKinds_ = scheduleArguments_ = scheduleOffsets_ = nullptr;
    segments_ = blockSize_ = fftSize_ = stepsPerBlock_ = padding_ = hostBlock_ = 0;
    slot_ = step_ = fillingBlock_ = nextSegment_ = 0;
    loadState_.store(kLoadIdle, std::memory_order_relaxed);
}

bool ConvolutionPartition::setup(int32_t blockSize, int32_t impulseLength, int32_t hostBlock)
{
    releaseBuffers();
    if (!isPowerOfTwo(blockSize) || blockSize < 8 || blockSize > kLargestBlockSize || hostBlock <= 0
        || blockSize % hostBlock != 0 || impulseLength < 1) {
        logError("ConvolutionPartition: block %d, impulse %d, host block %d is not a layout it runs\n",
                 blockSize, impulseLength, hostBlock);
        return false;
    }
    blockSize_ = blockSize;
    fftSize_ = 2 * blockSize;
    hostBlock_ = hostBlock;
    segments_ = (impulseLength + blockSize - 1) / blockSize;
    // An impulse of 1300 samples in blocks of 512 gives 3 segments and 236 samples of padding;
    // loadImpulse recovers the 1300 from these values.
    padding_ = segments_ * blockSize - impulseLength;
    stepsPerBlock_ = blockSize / hostBlock;

    const auto n = static_cast<size_t>(fftSize_);
    const auto b = static_cast<size_t>(blockSize_);
    const size_t spectra = static_cast<size_t>(segments_) * n;
    audioFft_ = new (std::nothrow) FftWorkArea(fftSize_);
    loadingFft_ = new (std::nothrow) FftWorkArea(fftSize_);
    inputBlocks_[0] = allocFloats(b);
    inputBlocks_[1] = allocFloats(b);
    outputBlock_ = allocFloats(b);
    transformBuffer_ = allocFloats(n);
    accumulators_ = allocFloats(spectra);
    activeSpectra_ = allocFloats(spectra);
    loadingSpectra_ = allocFloats(spectra);
    const auto steps = static_cast<size_t>(stepsPerBlock_);
    scheduleKinds_ = new (std::nothrow) int32_t[steps]();
    scheduleArguments_ = new (std::nothrow) int32_t[steps]();
    scheduleOffsets_ = new (std::nothrow) int32_t[steps]();
    const bool allocated = audioFft_ != nullptr && audioFft_->valid() && loadingFft_ != nullptr
                           && loadingFft_->valid() && inputBlocks_[0] != nullptr
                           && inputBlocks_[1] != nullptr && outputBlock_ != nullptr
                           && transformBuffer_ != nullptr && accumulators_ != nullptr
                           && activeSpectra_ != nullptr && loadingSpectra_ != nullptr
                           && scheduleKinds_ != nullptr && scheduleArguments_ != nullptr
                           && scheduleOffsets_ != nullptr;
    if (!allocated) {
        logError("ConvolutionPartition: no memory for %d segments of %d samples\n", segments_, blockSize);
        releaseBuffers();
        return false;
    }
    if (!buildSchedule()) {
        logError("ConvolutionPartition: %d segments of %d samples do not fit %d calls of %d samples\n",
                 segments_, blockSize, stepsPerBlock_, hostBlock);
        releaseBuffers();
        return false;
    }
    return true;
}

bool ConvolutionPartition::buildSchedule()
{
    const int32_t s = stepsPerBlock_;
    if (s == 1)
        return true;  // processWhole
    if (blockSize_ < kStagedFromBlockSize) {
        // Products spread evenly; the remainder goes to steps 1, 1 + c, 1 + 2c, …
        const int32_t each = segments_ / s;
        const int32_t remainder = segments_ % s;
        for (int32_t i = 0; i < s; ++i)
            scheduleArguments_[i] = each;
        if (remainder > 0) {
            const int32_t spacing = s / remainder;
            // Step 0 gets no extra product because it already carries the forward transform. 5
            // segments in 4 steps give 1, 2, 1, 1.
            for (int32_t j = 0; j < remainder; ++j)
                ++scheduleArguments_[1 + j * spacing];
        }
        for (int32_t i = 0; i < s; ++i)
            scheduleKinds_[i] = scheduleArguments_[i] > 0 ? kSegmentStart : kIdleStep;
        return true;
    }

    const int32_t stages = realFftStepCount(fftSize_);
    // The forward transform takes the first steps and the inverse the last ones, one stage per
    // call; the products must fit in between, or setup fails.
    const int32_t free = s - 2 * stages;
    if (free < 1)
        return false;
    for (int32_t i = 0; i < stages; ++i) {
        scheduleKinds_[i] = kForwardStage;
        scheduleArguments_[i] = i;
        scheduleKinds_[s - stages + i] = kInverseStage;
        scheduleArguments_[s - stages + i] = i;
    }
    // Bin pairs of all segments, in chunks: the smaller chunk size m for as
    // many whole segments as the free steps allow, then chunks twice as large.
    const int32_t length = segments_ * blockSize_;  // L, in bin pairs
    const int32_t q = length / free;
    int32_t m = 1;
    if (q >= 2)
        while (m * 2 <= q)
            m *= 2;
    // Keeps a chunk of 2m within one segment. Without the cap, blockSize_ / m2 below could become
    // 0 and be divided by.
    m = std::min(m, blockSize_ / 2);
    const int32_t m2 = 2 * m;
    // A segment done in chunks of m costs blockSize_ / m2 steps more than in chunks of 2m, and the
    // spare steps pay for as many such segments as they can. Two segments of 2048 in 100 free
    // steps: q = 40 and m = 32; 64 large chunks would leave 36 steps, and 36 / 32 = 1. So the
    // first segment takes 64 chunks of 32 and the second 32 chunks of 64.
    const int32_t whole = blockSize_ * ((free - length / m2) / (blockSize_ / m2));
    int32_t p = 0;
    int32_t step = stages;
    const int32_t end = s - stages;
    auto addChunk = [&](int32_t size) {
        // Chunk sizes are powers of two that divide blockSize_, and the size changes only at a
        // segment start, so no chunk crosses into the next segment.
        const int32_t offset = p % blockSize_;
        scheduleKinds_[step] = offset == 0 ? kSegmentStart : kSegmentRun;
        scheduleArguments_[step] = size;
        scheduleOffsets_[step] = offset;
        p += size;
        ++step;
    };
    while (p < whole && p < length && step < end)
        addChunk(m);
    while (p < length && step < end)
        addChunk(m2);
    return p >= length;
}

// Returns the state it found, so that copyImpulse can tell whether the loading set held a finished
// impulse. Taking a ready set back is allowed: the audio thread keeps its present one until the
// next is ready.
int32_t ConvolutionPartition::claimForLoading()
{
    for (;;) {
        int32_t expected = kLoadIdle;
        if (loadState_.compare_exchange_weak(expected, kLoading, std::memory_order_acquire,
                                             std::memory_order_relaxed))
            return kLoadIdle;
        expected = kLoadReady;
        if (loadState_.compare_exchange_weak(expected, kLoading, std::memory_order_acquire,
                                             std::memory_order_relaxed))
            return kLoadReady;
        // The audio thread is swapping the sets: a few instructions.
        std::this_thread::yield();
    }
}

bool ConvolutionPartition::loadImpulse(const float* samples, int32_t available)
{
    if (!isSetUp())
        return false;
    // This is the impulse length given to setup. A negative or too large count stands for all of
    // it; a smaller one leaves the rest of the response silent.
    const int32_t count = segments_ * blockSize_ - padding_;
    if (available < 0 || available > count)
        available = count;
    claimForLoading();
    const auto b = static_cast<size_t>(blockSize_);
    for (int32_t i = 0; i < segments_; ++i) {
        float* spectrum = loadingSpectra_ + static_cast<size_t>(i) * fftSize_;
        const int32_t first = i * blockSize_;
        const int32_t take = std::clamp(available - first, 0, blockSize_);
        if (take > 0)
            std::memcpy(spectrum, samples + first, static_cast<size_t>(take) * sizeof(float));
        // The second half of each segment must be zero: only then is the second half of a result
        // free of wrap-around and fit for output as it is. Three blocks of 512 loaded with 600
        // samples take 512, 88 and 0 of them.
        std::memset(spectrum + take, 0, (2 * b - static_cast<size_t>(take)) * sizeof(float));
        loadingFft_->forward(spectrum);
    }
    loadState_.store(kLoadReady, std::memory_order_release);
    return true;
}

bool ConvolutionPartition::copyImpulse(ConvolutionPartition& other)
{
    // Copying from itself would claim the same flag twice and spin forever.
    if (&other == this)
        return true;
    if (!isSetUp() || !other.isSetUp() || other.blockSize_ != blockSize_ || other.segments_ != segments_)
        return false;
    claimForLoading();
    // Holding the other's flag keeps its audio thread from swapping its sets
    // while they are read; it simply takes them over a block later.
    const int32_t found = other.claimForLoading();
    const float* source = found == kLoadReady ? other.loadingSpectra_ : other.activeSpectra_;
    std::memcpy(loadingSpectra_, source,
                static_cast<size_t>(segments_) * static_cast<size_t>(fftSize_) * sizeof(float));
    // Putting the found state back means that a set waiting in the other partition is still due
    // for its swap.
    other.loadState_.store(found, std::memory_order_release);
    loadState_.store(kLoadReady, std::memory_order_release);
    return true;
}

// Called only at a block start, so one input block meets a single impulse. Products of earlier
// blocks stay in the accumulators, and their tails ring out with the previous impulse.
void ConvolutionPartition::takeLoadedSpectra()
{
    if (loadState_.load(std::memory_order_relaxed) != kLoadReady)
        return;
    int32_t expected = kLoadReady;
    // Holding kLoading during the swap keeps a loader off both pointers. One try is enough: on
    // failure the audio thread goes on with its present set instead of waiting.
    if (!loadState_.compare_exchange_strong(expected, kLoading, std::memory_order_acquire,
                                            std::memory_order_relaxed))
        return;  // the loader took it back to write a newer set
    std::swap(activeSpectra_, loadingSpectra_);
    loadState_.store(kLoadIdle, std::memory_order_release);
}

void ConvolutionPartition::processWhole(float* output, const float* input)
{
    takeLoadedSpectra();
    const auto b = static_cast<size_t>(blockSize_);
    float* x = transformBuffer_;
    std::memcpy(x, inputBlocks_[0], b * sizeof(float));
    std::memcpy(inputBlocks_[0], input, b * sizeof(float));
    std::memcpy(x + b, input, b * sizeof(float));
    audioFft_->forward(x);
    // The last slot of the ring held the previous result, already turned into samples in place,
    // and must be empty before products are added. With 3 segments and slot_ = 1, slot 0 is
    // cleared and the products go to slots 1, 2 and 0.
    std::memset(accumulator((slot_ + segments_ - 1) % segments_), 0,
                static_cast<size_t>(fftSize_) * sizeof(float));
    for (int32_t i = 0; i < segments_; ++i)
        spectrumMultiplyAdd(accumulator((slot_ + i) % segments_), x, activeSpectrum(i), blockSize_);
    float* result = accumulator(slot_);
    audioFft_->inverse(result);
    std::memcpy(output, result + b, b * sizeof(float));
    slot_ = (slot_ + 1) % segments_;
}

// With several steps, input is collected during one block, processed during the next and played
// during the one after, so the output is 2·blockSize_ samples late. Each call must bring exactly
// hostBlock_ samples, because step_ counts calls and not samples.
void ConvolutionPartition::process(float* output, const float* input)
{
    if (stepsPerBlock_ == 1) {
        processWhole(output, input);
        return;
    }
    const auto b = static_cast<size_t>(blockSize_);
    const auto h = static_cast<size_t>(hostBlock_);
    const bool staged = blockSize_ >= kStagedFromBlockSize;
    if (step_ == 0) {
        takeLoadedSpectra();
        float* x = transformBuffer_;
        std::memcpy(x, inputBlocks_[1 - fillingBlock_], b * sizeof(float));
        std::memcpy(x + b, inputBlocks_[fillingBlock_], b * sizeof(float));
        // The flip follows the copies: from here on new input overwrites the older of the two
        // blocks, which transformBuffer_ already holds.
        fillingBlock_ = 1 - fillingBlock_;
        if (!staged)
            audioFft_->forward(x);
        std::memset(accumulator((slot_ + segments_ - 1) % segments_), 0,
                    static_cast<size_t>(fftSize_) * sizeof(float));
        nextSegment_ = staged ? -1 : 0;
    }
    std::memcpy(inputBlocks_[fillingBlock_] + static_cast<size_t>(step_) * h, input, h * sizeof(float));

    const int32_t argument = scheduleArguments_[step_];
    if (!staged) {
        for (int32_t i = 0; i < argument; ++i, ++nextSegment_)
            spectrumMultiplyAdd(accumulator((slot_ + nextSegment_) % segments_), transformBuffer_,
                                activeSpectrum(nextSegment_), blockSize_);
    } else {
        switch (scheduleKinds_[step_]) {
        case kForwardStage:
            audioFft_->step(1, transformBuffer_, argument);
            break;
        case kInverseStage: {
            float* result = accumulator(slot_);
            if (argument == 0) {
                const float scale = audioFft_->inverseScale();
                for (int32_t i = 0; i < fftSize_; ++i)
                    result[i] *= scale;
            }
            audioFft_->step(-1, result, argument);
            break;
        }
        case kSegmentStart:
            ++nextSegment_;
            spectrumMultiplyAdd(accumulator((slot_ + nextSegment_) % segments_), transformBuffer_,
                                activeSpectrum(nextSegment_), argument);
            break;
        case kSegmentRun: {
            const size_t offset = 2 * static_cast<size_t>(scheduleOffsets_[step_]);
            spectrumMultiplyAddRun(accumulator((slot_ + nextSegment_) % segments_) + offset,
                                   transformBuffer_ + offset, activeSpectrum(nextSegment_) + offset,
                                   argument);
            break;
        }
        default:
            break;
        }
    }

    // Must come before the last step replaces outputBlock_, whose final part is due in that same
    // call.
    std::memcpy(output, outputBlock_ + static_cast<size_t>(step_) * h, h * sizeof(float));
    if (step_ == stepsPerBlock_ - 1) {
        float* result = accumulator(slot_);
        if (!staged)
            audioFft_->inverse(result);
        std::memcpy(outputBlock_, result + b, b * sizeof(float));
    }
    if (++step_ == stepsPerBlock_) {
        step_ = 0;
        slot_ = (slot_ + 1) % segments_;
    }
}

// Silences the signal but keeps the impulses. transformBuffer_ needs no clearing because step 0
// fills it anew. The memory cleared here is in use by process, so the two must not overlap.
void ConvolutionPartition::clear()
{
    if (!isSetUp())
        return;
    const auto b = static_cast<size_t>(blockSize_);
    std::memset(accumulators_, 0, static_cast<size_t>(segments_) * static_cast<size_t>(fftSize_) * sizeof(float));
    std::memset(inputBlocks_[0], 0, b * sizeof(float));
    std::memset(inputBlocks_[1], 0, b * sizeof(float));
    std::memset(outputBlock_, 0, b * sizeof(float));
    slot_ = step_ = fillingBlock_ = 0;
}

}  // namespace dsp
