#include "effects/core/RackMixer.h"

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

// One block each, as vector loops: the rings, the sums and the sources never
// overlap.
void copyBlock(float* __restrict to, const float* __restrict from)
{
    for (int32_t k = 0; k < dsp::kBlockSize; ++k)
        to[k] = from[k];
}

void addProduct(float* __restrict sum, const float* __restrict gains, const float* __restrict from)
{
    for (int32_t k = 0; k < dsp::kBlockSize; ++k)
        sum[k] += gains[k] * from[k];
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

bool RackMixer::settled() const
{
    for (size_t p = 0; p < kPaths; ++p)
        if (delay[p] != 0 || sourceChannels[p] != outChannels)
            return false;
    for (const GainRamp& r : ramps)
        if (!r.resting())
            return false;
    return true;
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
    const int32_t write = writePos[p];
    const int32_t read = (write - delay[p]) & mask;
    const bool stereo = sourceChannels[p] == 2;
    float* left = rings[p][0];
    float* right = rings[p][1];
    const float* inLeft = source[0].samples();
    const float* inRight = source[stereo ? 1 : 0].samples();
    // A block is written whole at a block boundary of the ring, and the
    // ring's first block is kept again past its end, so that any block read
    // from it is contiguous too. Every sample sees what the sample-by-sample
    // order gives it (written before read: a delay of 0 passes the current
    // sample): a short delay reads in this block what this block writes, so
    // the block is written first; a delay within a block of the ring's length
    // reads samples of a ring ago before this block writes over them, so it
    // is read first.
    const auto store = [&] {
        copyBlock(left + write, inLeft);
        copyBlock(right + write, inRight);
        if (write == 0) {
            copyBlock(left + kRingLength, inLeft);
            copyBlock(right + kRingLength, inRight);
        }
    };
    const bool writeFirst = delay[p] < kRingLength / 2;
    if (writeFirst)
        store();
    addProduct(accum[0].samples(), gainLeft, left + read);
    addProduct(accum[1].samples(), gainRight, right + read);
    if (!writeFirst)
        store();
    writePos[p] = (write + dsp::kBlockSize) & mask;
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
