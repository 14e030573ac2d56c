// Mixes two signals A and B with level, pan, width, polarity and a short
// delay per path, and a crossfade between them.
#pragma once

#include <array>
#include <cstdint>

#include "effects/core/GainRamp.h"
#include "effects/dsp/SignalBuffer.h"

// Parameters as an engine's (rows in params/MixingParams.h): 0 "LevelA", 1
// "PanA", 2 "LevelB", 3 "PanB", 4 "XFade", 5 "StereoA", 6 "StereoB", 7
// "PhaseA", 8 "PhaseB", 9 "DelayA", 10 "DelayB" (seconds). A width of +100 %
// keeps the channels, 0 sums them to mono, −100 % swaps them. Gains move
// 4 % of the way per block.
class PathMixer
{
public:
    static constexpr int32_t kDelayLength = 512;  // samples per input channel

    PathMixer();

    // Clears the four delay lines and both write positions.
    void reset();
    // Rate in Hz and the channel counts (1 or 2) of A, B and the output.
    void setSampleRate(float rate, int32_t channelsA, int32_t channelsB, int32_t outputChannels);
    // Clamps through the row and answers the position; unless convertOnly the
    // value takes effect. −1 for an index without a row.
    float setParameter(int32_t index, float value, int32_t convertOnly);
    // The value of a position (delays of 0.00002 s or less count as 0);
    // unless convertOnly it takes effect as through setParameter.
    float setParameterNormalized(int32_t index, float position, int32_t convertOnly);
    // The master factor of every gain: 0.5 (false, the default), with which
    // a path at full width passes at unit gain, or 1 (true).
    void setUnityMix(bool unity);
    // One block: the mix replaces `a` (outputChannels channels).
    void process(dsp::SignalBuffer* a, const dsp::SignalBuffer* b);

    float sampleRate = 44100.0f;
    int32_t channelsA = 1;
    int32_t channelsB = 1;
    int32_t outChannels = 2;
    std::array<float, 2> level{1.0f, 1.0f};     // linear, per path
    std::array<float, 2> pan{0.5f, 0.5f};       // normalized 0..1
    std::array<float, 2> polarity{1.0f, 1.0f};  // ±1
    std::array<float, 2> width{1.0f, 1.0f};     // −1..1
    std::array<float, 2> delaySeconds{0.0f, 0.0f};
    std::array<int32_t, 2> delaySamples{0, 0};
    float crossfade = 0.5f;  // 0 only A, 1 only B
    float master = 0.5f;
    // A0→L, A0→R, A1→L, A1→R, B0→L, B0→R, B1→L, B1→R.
    std::array<GainRamp, 8> gains{};

private:
    void recomputeGains();
    void recomputeDelays();
    void delayInput(int32_t line, float* out, const float* in, int32_t delay);

    float delayLines[4][kDelayLength] = {};  // A0, A1, B0, B1
    std::array<int32_t, 2> writePos{0, 0};
    dsp::SignalBuffer delayed[4];
    dsp::SignalBuffer outBlocks[2];
};
