/*
 * Splits the input into a sum and a difference, shelves the difference and mixes both back to left
 * and right through four gains. Parameter changes store a value and recompute the gain targets or
 * the shelf, and process ramps toward those targets. Mono input uses only the two sum gains, and
 * mono output bypasses the matrix.
 */
#include "effects/engines/stereo/StereoSpacerEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/SignalBuffer.h"

StereoSpacerEngine::StereoSpacerEngine()
{
    shuffleShelf_.setPassThrough();
    updateGains();
    // Jump to the targets so that the first block does not ramp. The defaults give 0.5, 0.5, 0.5
    // and −0.5, hence left = 0.5(l + r) + 0.5(l − r) = l.
    for (dsp::SmoothedGain& g : matrix_)
        g.current = g.target;
}

int32_t StereoSpacerEngine::reset()
{
    shuffleShelf_.reset();
    return 0;
}

void StereoSpacerEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    if (sampleRate > 0.0f)
        sampleRate_ = sampleRate;
    shuffleShelf_.sampleRate = sampleRate_;
    updateShelf();
    inputChannels_ = engineChannels(inputChannels);
    outputChannels_ = engineChannels(outputChannels);
}

const EngineParamSpec* StereoSpacerEngine::getParamInfo(EngineInfo& info)
{
    info.latency = 0;
    return describeEngine(info, kStereoSpacerParams, kStereoSpacerParamCount, kSpacerGroup);
}

void StereoSpacerEngine::applyParameter(int32_t index, float value, float)
{
    switch (index) {
    case kWidth:
        width_ = value * 0.01f;
        updateGains();
        break;
    case kGain:
        gain_ = std::pow(10.0f, value / 20.0f);
        updateGains();
        break;
    case kAsymmetry:
        asymmetry_ = value * 0.01f;
        updateGains();
        break;
    case kRotation:
        rotation_ = value * 0.01f;
        updateGains();
        break;
    case kShuffle:
        shuffle_ = value * 0.01f;
        updateShelf();
        break;
    default:
        break;
    }
}

void StereoSpacerEngine::updateGains()
{
    const float h = 0.5f * gain_;
    const float r = rotation_;
    const float a = asymmetry_;
    matrix_[0].setValue(r >= 0.0f ? h * (1.0f - r) : h);
    matrix_[1].setValue(r >= 0.0f ? h : h * (1.0f + r));
    matrix_[2].setValue(a >= 0.0f ? h * width_ * (1.0f - a) : h * width_);
    matrix_[3].setValue(a >= 0.0f ? -h * width_ : -h * width_ * (1.0f + a));
}

void StereoSpacerEngine::updateShelf()
{
    // A shuffle of 0.5 gives 10^0.3 ≈ 2, or 6 dB.
    if (shuffle_ >= 0.001f)
        shuffleShelf_.setLowShelf(kShelfHz, std::pow(10.0f, 0.6f * shuffle_));  // up to +12 dB
    else
        shuffleShelf_.setPassThrough();
}

void StereoSpacerEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    const float* l = in[0].samples();
    // The smoothed gains do not advance on this path.
    if (outputChannels_ < 2) {
        std::copy(l, l + dsp::kBlockSize, out[0].samples());
        return;
    }
    alignas(16) float g[4][dsp::kBlockSize];
    for (int i = 0; i < 4; ++i)
        matrix_[i].ramp(g[i]);
    float* yl = out[0].samples();
    float* yr = out[1].samples();
    if (inputChannels_ < 2) {
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            const float x = l[n];
            yl[n] = x * g[0][n];
            yr[n] = x * g[1][n];
        }
        return;
    }
    const float* r = in[1].samples();
    alignas(16) float mid[dsp::kBlockSize];
    alignas(16) float side[dsp::kBlockSize];
    // Mid and side are complete before an output is written, so on this path the outputs may share
    // the input buffers.
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        mid[n] = l[n] + r[n];
        side[n] = l[n] - r[n];
    }
    shuffleShelf_.processInPlace(side);
    if (!dsp::blockIsFinite(side)) {
        shuffleShelf_.reset();
        std::fill(side, side + dsp::kBlockSize, 0.0f);
    }
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        yl[n] = mid[n] * g[0][n] + side[n] * g[2][n];
        yr[n] = mid[n] * g[1][n] + side[n] * g[3][n];
    }
}
