#include "RackMixer.h"

#include <algorithm>
#include <cmath>

namespace {

std::array<PanLawEntry, 129> makePanLaw()
{
    std::array<PanLawEntry, 129> table{};
    for (int i = 0; i <= 128; ++i) {
        PanLawEntry& e = table[static_cast<size_t>(i)];
        if (i <= 64) {
            e.right = static_cast<float>(i) / 64.0f;
            e.left = std::sqrt(2.0f - e.right * e.right);
        } else {
            e.left = std::max(0.0f, static_cast<float>(127 - i) / 64.0f);
            e.right = std::sqrt(2.0f - e.left * e.left);
        }
    }
    return table;
}

}  // namespace

const std::array<PanLawEntry, 129>& panLawTable()
{
    static const std::array<PanLawEntry, 129> table = makePanLaw();
    return table;
}

PanLawEntry panLaw(float pan)
{
    const float clamped = pan > 0.0f ? std::min(pan, 1.0f) : 0.0f;  // NaN → 0
    return panLawTable()[static_cast<size_t>(clamped * 128.0f)];
}

RackMixer::RackMixer()
{
    panLawTable();  // built here, not on the audio thread
    recomputeGains();
}

void RackMixer::setChannels(int32_t sourceCount, int32_t outputCount)
{
    sourceChannels.fill(std::clamp(sourceCount, 1, 2));
    outChannels = std::clamp(outputCount, 1, 2);
    recomputeGains();
}

void RackMixer::setGain(int32_t path, float value)
{
    gain[static_cast<size_t>(path)] = value;
    recomputeGains();
}

void RackMixer::setPan(int32_t path, float value)
{
    pan[static_cast<size_t>(path)] = value;
    recomputeGains();
}

void RackMixer::setPolarity(int32_t path, float value)
{
    polarity[static_cast<size_t>(path)] = value;
    recomputeGains();
}

void RackMixer::setAudible(int32_t path, float value)
{
    audible[static_cast<size_t>(path)] = value;
    recomputeGains();
}

void RackMixer::setDelays(const std::array<int32_t, kPaths>& delays)
{
    for (int32_t p = 0; p < kPaths; ++p)
        delay[static_cast<size_t>(p)] = std::clamp(delays[static_cast<size_t>(p)], 0, kMaxDelay);
}

void RackMixer::recomputeGains()
{
    for (size_t p = 0; p < kPaths; ++p) {
        const float base = audible[p] * gain[p] * polarity[p];
        if (outChannels < 2) {
            ramps[2 * p].setBase(base);
            ramps[2 * p + 1].setBase(base);
        } else {
            const PanLawEntry law = panLaw(pan[p]);
            ramps[2 * p].setBase(base * law.left);
            ramps[2 * p + 1].setBase(base * law.right);
        }
    }
}

void RackMixer::clear()
{
    for (auto& path : rings)
        for (auto& ring : path)
            std::fill(std::begin(ring), std::end(ring), 0.0f);
    writePos.fill(0);
}

void RackMixer::mixPath(int32_t path, const dsp::SignalBuffer* source)
{
    const auto p = static_cast<size_t>(path);
    alignas(16) float gainLeft[dsp::kBlockSize];
    alignas(16) float gainRight[dsp::kBlockSize];
    ramps[2 * p].ramp(gainLeft);
    ramps[2 * p + 1].ramp(gainRight);
    constexpr int32_t mask = kRingLength - 1;
    int32_t write = writePos[p];
    int32_t read = (write - delay[p]) & mask;
    float* left = rings[p][0];
    float* right = rings[p][1];
    float* sumLeft = accum[0].samples();
    float* sumRight = accum[1].samples();
    // Written before read: a delay of 0 passes the current sample.
    if (sourceChannels[p] == 2) {
        for (int k = 0; k < dsp::kBlockSize; ++k) {
            left[write] = source[0][k];
            right[write] = source[1][k];
            sumLeft[k] += gainLeft[k] * left[read];
            sumRight[k] += gainRight[k] * right[read];
            write = (write + 1) & mask;
            read = (read + 1) & mask;
        }
    } else {
        for (int k = 0; k < dsp::kBlockSize; ++k) {
            left[write] = source[0][k];
            sumLeft[k] += gainLeft[k] * left[read];
            sumRight[k] += gainRight[k] * left[read];
            write = (write + 1) & mask;
            read = (read + 1) & mask;
        }
    }
    writePos[p] = write;
}

void RackMixer::mix(dsp::SignalBuffer* dst, const dsp::SignalBuffer* inputPath,
                    const dsp::SignalBuffer* aux1Return, const dsp::SignalBuffer* aux2Return)
{
    accum[0].clear();
    accum[1].clear();
    mixPath(kInputPath, inputPath);
    mixPath(kAux1Path, aux1Return);
    mixPath(kAux2Path, aux2Return);
    dst[0].copyFrom(accum[0]);
    if (outChannels == 2)
        dst[1].copyFrom(accum[1]);
}
