// The rack's return mixer: sums the input path and the two aux returns into
// one stereo pair, each path delayed to the latency of the slowest.
#pragma once

#include <array>
#include <cstdint>

#include "effects/core/GainRamp.h"
#include "effects/dsp/SignalBuffer.h"

// The constant-power pan law shared by the rack and its mixing components:
// 129 (left, right) pairs indexed by the integer part of pan·128, every pair
// with left² + right² = 2; the centre (64) is (1, 1), full left (0) is
// (√2, 0).
struct PanLawEntry
{
    float left;
    float right;
};
const std::array<PanLawEntry, 129>& panLawTable();
// The entry for a pan position 0..1 (clamped).
PanLawEntry panLaw(float pan);

class RackMixer
{
public:
    static constexpr int32_t kPaths = 3;  // input path, aux 1 return, aux 2 return
    static constexpr int32_t kInputPath = 0;
    static constexpr int32_t kAux1Path = 1;
    static constexpr int32_t kAux2Path = 2;
    static constexpr int32_t kRingLength = 4096;  // samples; the longest alignment delay is 4095
    static constexpr int32_t kMaxDelay = kRingLength - 1;

    RackMixer();

    void setSampleRate(float rate) { sampleRate = rate; }
    // The channel count of every path and of the output (1 or 2).
    void setChannels(int32_t sourceCount, int32_t outputCount);
    // Per path: linear gain, pan 0..1, polarity ±1, audible 1 or 0; each
    // recomputes the gain targets.
    void setGain(int32_t path, float gain);
    void setPan(int32_t path, float pan);
    void setPolarity(int32_t path, float polarity);
    void setAudible(int32_t path, float audible);
    // Alignment delays in samples, clamped to 0..4095.
    void setDelays(const std::array<int32_t, kPaths>& delays);
    // The targets of the six ramps from gain, pan, polarity and audibility.
    void recomputeGains();
    // True when every gain rests at its target, no path is delayed and every
    // path has the output's channels (mono or stereo): a block then only
    // scales and sums.
    bool settled() const;
    // Clears the rings and their positions.
    void clear();

    // One block: dst = Σ path delayed by its alignment · its smoothed gains.
    // dst may be the same buffers as inputPath.
    void mix(dsp::SignalBuffer* dst, const dsp::SignalBuffer* inputPath,
             const dsp::SignalBuffer* aux1Return, const dsp::SignalBuffer* aux2Return);

    std::array<int32_t, kPaths> delay{};
    float sampleRate = 44100.0f;
    std::array<int32_t, kPaths> sourceChannels{1, 1, 1};
    int32_t outChannels = 2;
    std::array<float, kPaths> gain{1.0f, 1.0f, 1.0f};
    std::array<float, kPaths> pan{0.5f, 0.5f, 0.5f};
    std::array<float, kPaths> polarity{1.0f, 1.0f, 1.0f};
    std::array<float, kPaths> audible{1.0f, 1.0f, 1.0f};
    // Left and right of each path; they start at 0, so a new rack fades in.
    std::array<GainRamp, 2 * kPaths> ramps{};

private:
    void mixPath(int32_t path, const dsp::SignalBuffer* source);

    dsp::SignalBuffer accum[2];
    // Per path a left and a right ring (a mono path writes its one channel
    // to both), each followed by a copy of its first block.
    static_assert(kRingLength % dsp::kBlockSize == 0, "the ring holds whole blocks");
    float rings[kPaths][2][kRingLength + dsp::kBlockSize] = {};
    std::array<int32_t, kPaths> writePos{};
};
