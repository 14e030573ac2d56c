// Streaming sample-rate converter for blocks: n output frames from the input
// frames it asks for, carrying history and phase from block to block.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class BlockResampler
{
public:
    // Quality modes: 0 linear, 1 cubic Hermite, 2 windowed sinc of 16 taps
    // (polyphase table). Mode 2 asks for input in groups of kGroupFrames frames
    // so that the engine renders whole groups.
    enum Quality : int { kLinear = 0, kCubic = 1, kSinc = 2 };
    static constexpr uint32_t kGroupFrames = 16;
    // Input frames kept beyond what the next block needs; more is dropped.
    static constexpr uint32_t kMaxCarry = 1024;

    explicit BlockResampler(int qualityMode = kSinc);

    // Ratio = output rate / input rate. A ratio whose squared distance from 1
    // is below 1e-10 becomes exactly 1 (and then copies samples unchanged).
    void setRatio(double outPerIn);
    double ratio() const { return ratio_; }
    int qualityMode() const { return mode_; }

    // Clears history and phase.
    void reset();
    // Input frames the next process() call needs for outFrames output frames
    // (a multiple of kGroupFrames in mode 2).
    uint32_t inputFramesFor(uint32_t outFrames) const;
    // The most input frames inputFramesFor asks for outFrames output frames,
    // whatever the phase and the carried frames: what block buffers that
    // feed the resampler must hold.
    uint32_t maxInputFramesFor(uint32_t outFrames) const;
    // Takes over another resampler's phase and carried frame count (its
    // carried frames read as silence here): used when an output channel joins
    // resamplers that are already running.
    void copyPosition(const BlockResampler& other);
    // Consumes inFrames input frames (normally inputFramesFor(outFrames)) and
    // writes outFrames output frames. Allocates nothing.
    void process(const float* in, uint32_t inFrames, float* out, uint32_t outFrames);
    // Both channels of a pair, this one and `right`, with the same input and
    // output frame counts: what two process() calls give, with the read
    // position and the coefficients worked out once when the two are in step
    // (same mode, ratio, phase and carried frames, as resamplers that started
    // together or took copyPosition are).
    void processPair(BlockResampler& right, const float* in, const float* rightIn, uint32_t inFrames, float* out,
                     float* rightOut, uint32_t outFrames);
    bool inStepWith(const BlockResampler& other) const;

    // Frames of latency-free look-ahead: input frame k plays at output position
    // k × ratio; the resampler needs this many frames beyond that.
    uint32_t lookAhead() const { return half_; }

private:
    void run(BlockResampler* other, const float* in, const float* otherIn, uint32_t inFrames, float* out,
             float* otherOut, uint32_t outFrames);
    // Keeps the input frames the next block needs; phase is where this block
    // ended.
    void keepTail(const float* in, uint32_t inFrames, double phase);
    void buildTable(double cutoff);
    void computeTable(double cutoff, std::vector<float>& table) const;

    int mode_;
    uint32_t half_;            // taps on each side of the read position
    double ratio_ = 1.0;
    double step_ = 1.0;        // input frames per output frame
    double cutoff_ = 0.0;      // of the sinc table, relative to the input Nyquist
    double phase_ = 0.0;       // position of the next output frame in the carry array
    // Room behind the carried frames for the first input frames of a block.
    static constexpr uint32_t kEdgeFrames = 16;
    std::vector<float> carry_; // kMaxCarry + kEdgeFrames frames
    uint32_t carried_ = 0;
    // (kPhases + 1) rows of 2·half_ taps, shared by every resampler of the
    // cut-off in the process (mode 2; null otherwise).
    std::shared_ptr<const std::vector<float>> table_;
};

// The instrument's output resamplers are the same class.
using Resampler = BlockResampler;
