/*
 * Convolves blocks with a tap set that is stored, passed in per call, or blended from two sets.
 * Each processing call puts the new block behind the last length − 1 inputs, slides the taps over
 * that line, then moves the newest length − 1 inputs to the front. The three calls share this
 * history, so a caller can switch between them from block to block. The arrays are present
 * together or not at all; without them the output is silence.
 */
#include "effects/dsp/FirFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/dsp/AlignedAlloc.h"
#include "effects/dsp/SignalBuffer.h"
#include "foundation/Log.h"

namespace dsp {

namespace {

constexpr int32_t kInitialLength = 16;
// The window's cosine uses this π.
constexpr double kWindowPi = 3.1415;

float* allocateFloats(int32_t count)
{
    void* p = alignedAlloc(sizeof(float) * size_t(count), 16);
    if (p != nullptr)
        std::memset(p, 0, sizeof(float) * size_t(count));
    return static_cast<float*>(p);
}

}  // namespace

FirFilter::FirFilter()
{
    history_ = allocateFloats(kInitialLength - 1 + kBlockSize);
    taps_ = allocateFloats(kInitialLength);
    window_ = allocateFloats(kInitialLength);
    if (history_ != nullptr && taps_ != nullptr && window_ != nullptr) {
        length_ = kInitialLength;
        // Built here too: a filter that keeps 16 taps would otherwise
        // crossfade through an all-zero window.
        buildWindow();
    } else {
        // length_ stays 0 here, so a later setCoefficients of any valid length, 16 included, tries
        // the allocation again.
        logError("FirFilter: no memory for %d taps\n", kInitialLength);
        alignedFree(history_);
        alignedFree(taps_);
        alignedFree(window_);
        history_ = taps_ = window_ = nullptr;
    }
}

FirFilter::~FirFilter()
{
    alignedFree(history_);
    alignedFree(taps_);
    alignedFree(window_);
}

bool FirFilter::setCoefficients(int32_t length, const float* response)
{
    if (length < 1 || response == nullptr || length > (1 << 24)) {
        logError("FirFilter: %d taps refused\n", length);
        return false;
    }
    // An equal length skips this part, so the history lives on and only the taps change.
    if (length != length_) {
        // All three arrays are obtained before an old one is freed, so a failure leaves the filter
        // as it was.
        float* history = allocateFloats(length - 1 + kBlockSize);
        float* taps = allocateFloats(length);
        float* window = allocateFloats(length);
        if (history == nullptr || taps == nullptr || window == nullptr) {
            logError("FirFilter: no memory for %d taps; the filter keeps its %d\n", length,
                     length_);
            alignedFree(history);
            alignedFree(taps);
            alignedFree(window);
            return false;
        }
        alignedFree(history_);
        alignedFree(taps_);
        alignedFree(window_);
        history_ = history;
        taps_ = taps;
        window_ = window;
        length_ = length;
        buildWindow();
    }
    // Reversed so that tap j meets history[i + j] with both indexes rising: of 3 taps, response[0]
    // lands in taps[2], beside the newest sample.
    for (int32_t i = 0; i < length; ++i)
        taps_[i] = response[length - 1 - i];
    return true;
}

void FirFilter::buildWindow()
{
    std::fill(window_, window_ + length_, 1.0f);
    // For 16 taps the quarter is 4 and c runs 1, 0.854, 0.5, 0.146, written from window[3] down to
    // window[0] and from window[12] up to window[15]. Below 4 taps the quarter is 0 and the window
    // stays all ones.
    const int32_t quarter = length_ / 4;
    for (int32_t i = 0; i < quarter; ++i) {
        const float c = static_cast<float>((std::cos(i * kWindowPi / quarter) + 1.0) / 2.0);
        window_[quarter - 1 - i] = c;
        // The falling half ends on the last tap (3·length/4 when the length
        // is a multiple of 4), mirroring the rise.
        window_[length_ - quarter + i] = c;
    }
}

void FirFilter::reset()
{
    if (history_ != nullptr)
        std::fill(history_, history_ + length_ - 1 + kBlockSize, 0.0f);
}

void FirFilter::appendInput(const SignalBuffer& in)
{
    std::memcpy(history_ + length_ - 1, in.samples(), sizeof(float) * kBlockSize);
}

void FirFilter::keepTail()
{
    // memmove, because the two ranges overlap once length − 1 exceeds the block size.
    std::memmove(history_, history_ + kBlockSize, sizeof(float) * size_t(length_ - 1));
}

void FirFilter::process(SignalBuffer& out, const SignalBuffer& in)
{
    if (history_ == nullptr) {
        out.clear();
        return;
    }
    // The input is copied before out is written, so both may be the same buffer.
    appendInput(in);
    for (int32_t i = 0; i < kBlockSize; ++i) {
        const float* x = history_ + i;
        float sum = 0.0f;
        for (int32_t j = 0; j < length_; ++j)
            sum += taps_[j] * x[j];
        out[i] = sum;
    }
    keepTail();
}

// response must hold length() values; the stored taps are neither read nor changed.
void FirFilter::processWithResponse(SignalBuffer& out, const SignalBuffer& in,
                                    const float* response)
{
    if (history_ == nullptr) {
        out.clear();
        return;
    }
    appendInput(in);
    for (int32_t i = 0; i < kBlockSize; ++i) {
        // The newest sample of output i sits at history[i + length − 1].
        const float* newest = history_ + i + length_ - 1;
        float sum = 0.0f;
        for (int32_t k = 0; k < length_; ++k)
            sum += response[k] * newest[-k];
        out[i] = sum;
    }
    keepTail();
}

void FirFilter::processCrossfade(SignalBuffer& out, const SignalBuffer& in, const float* first,
                                 const float* second)
{
    if (history_ == nullptr) {
        out.clear();
        return;
    }
    appendInput(in);
    for (int32_t i = 0; i < kBlockSize; ++i) {
        // Runs from 0 to 15/16 and never reaches 1: passing second as first for the next block
        // carries the movement on without a jump.
        const float toSecond = float(i) / float(kBlockSize);
        const float toFirst = 1.0f - toSecond;
        const float* x = history_ + i;
        float sum = 0.0f;
        for (int32_t j = 0; j < length_; ++j)
            sum += (first[j] * toFirst + second[j] * toSecond) * window_[j] * x[j];
        out[i] = sum;
    }
    keepTail();
}

}  // namespace dsp
