// Direct-form FIR filter on 16-sample blocks: stored taps, taps supplied per
// block, or a windowed crossfade between two tap sets across one block.
#pragma once

#include <cstdint>

namespace dsp {

class SignalBuffer;

// Owns three 16-byte aligned arrays of the filter's length (history, taps,
// window). setCoefficients allocates when the length changes, so it belongs
// on a control thread; the processing calls neither allocate nor lock.
class FirFilter
{
public:
    FirFilter();
    ~FirFilter();
    FirFilter(const FirFilter&) = delete;
    FirFilter& operator=(const FirFilter&) = delete;

    // Stores `length` taps of the impulse response (natural order). A new
    // length makes the arrays anew (history cleared) and rebuilds the window.
    // A length below 1, a null response or a refused allocation changes
    // nothing (false, logged).
    bool setCoefficients(int32_t length, const float* response);
    // Forgets the past input.
    void reset();

    // out[n] = Σ response[k]·x[n − k] with the stored taps.
    void process(SignalBuffer& out, const SignalBuffer& in);
    // The same with `length` taps supplied in natural order.
    void processWithResponse(SignalBuffer& out, const SignalBuffer& in, const float* response);
    // out[i] = Σ_j (first[j]·(1 − i/16) + second[j]·i/16)·window[j]·history[i + j]:
    // the taps move linearly from the first set to the second across the
    // block. Both sets are in the stored order: entry j weights the sample
    // length − 1 − j samples before the output sample (entry length − 1 the
    // newest).
    void processCrossfade(SignalBuffer& out, const SignalBuffer& in, const float* first,
                          const float* second);

    int32_t length() const { return length_; }
    // Tap weights of the crossfade: 1, with a raised-cosine rise over the
    // first quarter and fall over the last (quarter = length/4 rounded down).
    const float* window() const { return window_; }

private:
    // Puts the block behind the last length − 1 inputs.
    void appendInput(const SignalBuffer& in);
    // Keeps the last length − 1 inputs at the front for the next block.
    void keepTail();
    void buildWindow();

    int32_t length_ = 0;
    float* history_ = nullptr;  // length − 1 past inputs, then room for one block
    float* taps_ = nullptr;     // the response reversed: taps[i] = response[length − 1 − i]
    float* window_ = nullptr;
};

}  // namespace dsp
