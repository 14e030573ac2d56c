/*
 * Mixes signal B into signal A through eight gains, one for each pairing of an input channel with
 * an output side. The setters store a parameter and recompute gain targets or delay lengths;
 * process then steps each gain once per block, reads the inputs through the rings when either path
 * is delayed, and writes the weighted sum over A. Both sides use the same plain fields without a
 * lock, so their calls must not overlap.
 */
#include "effects/core/PathMixer.h"

#include <algorithm>
#include <cmath>

#include "effects/core/RackMixer.h"
#include "effects/core/params/MixingParams.h"

namespace {

constexpr float kNoDelaySeconds = 0.00002f;

}  // namespace

PathMixer::PathMixer()
{
    recomputeGains();
    setSampleRate(sampleRate, channelsA, channelsB, outChannels);
    // A new mixer starts at its gains instead of fading in.
    for (GainRamp& g : gains)
        g.current = g.target;
}

void PathMixer::reset()
{
    for (auto& line : delayLines)
        std::fill(std::begin(line), std::end(line), 0.0f);
    writePos = {0, 0};
}

void PathMixer::setSampleRate(float rate, int32_t a, int32_t b, int32_t outputs)
{
    sampleRate = rate;
    channelsA = std::clamp(a, 1, 2);
    channelsB = std::clamp(b, 1, 2);
    outChannels = std::clamp(outputs, 1, 2);
    // Delays are kept in seconds, so a new rate changes their length in samples.
    recomputeDelays();
    recomputeGains();
}

void PathMixer::recomputeDelays()
{
    for (size_t p = 0; p < 2; ++p) {
        const double samples = static_cast<double>(delaySeconds[p]) * sampleRate;
        // The fraction is dropped: 0.001 s at 44100 Hz is 44.1, so 44 samples. The ring of 512
        // allows at most 511, since 512 would wrap onto the sample just written.
        delaySamples[p] = std::clamp(static_cast<int32_t>(samples), 0, kDelayLength - 1);
    }
}

void PathMixer::recomputeGains()
{
    const float x = crossfade;
    float c, e, bl, d;
    if (outChannels >= 2) {
        const PanLawEntry lawA = panLaw(pan[0]);
        const PanLawEntry lawB = panLaw(pan[1]);
        c = level[0] * lawA.left * (1.0f - x) * polarity[0];
        e = level[0] * lawA.right * (1.0f - x) * polarity[0];
        bl = level[1] * lawB.left * x * polarity[1];
        d = level[1] * lawB.right * x * polarity[1];
    } else {
        c = e = (1.0f - x) * level[0] * polarity[0];
        bl = d = x * level[1] * polarity[1];
    }
    // A mono input counts as full width, so its one gain is 2·h·c. A mono output takes width 0,
    // which gives both channels of a stereo input the equal weight h·c.
    auto pathWidth = [&](int32_t channels, float w) {
        if (channels == 1)
            return 1.0f;
        return outChannels < 2 ? 0.0f : w;
    };
    const float wA = pathWidth(channelsA, width[0]);
    const float wB = pathWidth(channelsB, width[1]);
    const float h = master;
    // With the default level, pan, crossfade and master, h·c is 0.25: width 1 gives path A 0.5, 0,
    // 0, 0.5, width 0 gives 0.25 four times, and width −1 gives 0, 0.5, 0.5, 0.
    gains[0].setBase((1.0f + wA) * h * c);
    gains[1].setBase((1.0f - wA) * h * e);
    gains[2].setBase((1.0f - wA) * h * c);
    gains[3].setBase((1.0f + wA) * h * e);
    gains[4].setBase((1.0f + wB) * h * bl);
    gains[5].setBase((1.0f - wB) * h * d);
    gains[6].setBase((1.0f - wB) * h * bl);
    gains[7].setBase((1.0f + wB) * h * d);
}

float PathMixer::setParameter(int32_t index, float value, int32_t convertOnly)
{
    const EngineParamSpec* row = paramRowAt(kPathMixerParams, kPathMixerParamCount, index);
    if (row == nullptr)
        return -1.0f;
    const float position = row->normalize(value);
    if (convertOnly != 0)
        return position;
    switch (index) {
    case 0:
    case 2:
        // Decibels to a linear factor: −20 gives 0.1 and 0 gives 1.
        level[index / 2] = std::pow(10.0f, value * 0.05f);
        break;
    case 1:
    case 3:
        pan[index / 2] = position;
        break;
    case 4:
        crossfade = position;
        break;
    case 5:
    case 6:
        width[index - 5] = value * 0.01f;
        break;
    case 7:
    case 8:
        polarity[index - 7] = position >= 0.5f ? -1.0f : 1.0f;
        break;
    default:
        delaySeconds[index - 9] = value;
        recomputeDelays();
        break;
    }
    recomputeGains();
    return position;
}

float PathMixer::setParameterNormalized(int32_t index, float position, int32_t convertOnly)
{
    const EngineParamSpec* row = paramRowAt(kPathMixerParams, kPathMixerParamCount, index);
    if (row == nullptr)
        return -1.0f;
    float value = row->denormalize(position);
    // Position 0 means no delay whatever value the row gives it. This comes before setParameter so
    // that the stored delay and the answer agree.
    if ((index == 9 || index == 10) && (position == 0.0f || value <= kNoDelaySeconds))
        value = 0.0f;
    if (convertOnly == 0)
        setParameter(index, value, 0);
    return value;
}

void PathMixer::setUnityMix(bool unity)
{
    master = unity ? 1.0f : 0.5f;
    recomputeGains();
}

void PathMixer::delayInput(int32_t line, float* out, const float* in, int32_t delay)
{
    float* ring = delayLines[line];
    const int32_t path = line / 2;
    int32_t write = writePos[static_cast<size_t>(path)];
    for (int k = 0; k < dsp::kBlockSize; ++k) {
        // Written before read, so a delay of 0 returns the current sample and 511 the oldest one
        // kept. The mask also wraps negative positions: −1 becomes 511.
        ring[(write + k) & (kDelayLength - 1)] = in[k];
        out[k] = ring[(write + k - delay) & (kDelayLength - 1)];
    }
}

void PathMixer::process(dsp::SignalBuffer* a, const dsp::SignalBuffer* b)
{
    const dsp::SignalBuffer* inA = a;
    const dsp::SignalBuffer* inB = b;
    // One delayed path sends both through the rings; a delay of 0 there passes its input
    // unchanged.
    if (delaySamples[0] > 0 || delaySamples[1] > 0) {
        for (int32_t c = 0; c < channelsA; ++c)
            delayInput(c, delayed[c].samples(), a[c].samples(), delaySamples[0]);
        for (int32_t c = 0; c < channelsB; ++c)
            delayInput(2 + c, delayed[2 + c].samples(), b[c].samples(), delaySamples[1]);
        // Moved only here, so both channels of a path use the same position.
        writePos[0] = (writePos[0] + dsp::kBlockSize) & (kDelayLength - 1);
        writePos[1] = (writePos[1] + dsp::kBlockSize) & (kDelayLength - 1);
        inA = delayed;
        inB = delayed + 2;
    }

    float g[8];
    for (size_t i = 0; i < 8; ++i)
        g[i] = gains[i].step();

    float* left = outBlocks[0].samples();
    float* right = outBlocks[1].samples();
    for (int k = 0; k < dsp::kBlockSize; ++k) {
        const float a0 = inA[0][k];
        const float b0 = inB[0][k];
        if (outChannels >= 2) {
            // A mono input feeds the left side through A0→L and the right
            // side through A1→R (both (1 + 1)·h·c and (1 + 1)·h·e).
            float l = a0 * g[0];
            float r = channelsA == 2 ? a0 * g[1] + inA[1][k] * g[3] : a0 * g[3];
            if (channelsA == 2)
                l += inA[1][k] * g[2];
            l += b0 * g[4];
            r += channelsB == 2 ? b0 * g[5] + inB[1][k] * g[7] : b0 * g[7];
            if (channelsB == 2)
                l += inB[1][k] * g[6];
            left[k] = l;
            right[k] = r;
        } else {
            float m = a0 * g[0] + b0 * g[4];
            if (channelsA == 2)
                m += inA[1][k] * g[3];
            if (channelsB == 2)
                m += inB[1][k] * g[7];
            left[k] = m;
        }
    }
    // The sum is built apart and copied last because a is also an input.
    a[0].copyFrom(outBlocks[0]);
    if (outChannels >= 2)
        a[1].copyFrom(outBlocks[1]);
}
