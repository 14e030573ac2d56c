/*
 * Applies an output level and then up to ten equaliser bands, in place, to one or two channels. A
 * parameter index is split into a band and a row within it, which sets a filter target or flips a
 * per-band switch; processing reads those switches to pick the bands to run. The channel count and
 * a band's mid/side switch decide how its filters are wired, so the wiring is redone when either
 * is set.
 */
#include "effects/engines/eq/TenBandEqEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/eq/EqSupport.h"

namespace {

// Row k of a band's thirteen.
enum BandRow : int32_t {
    // Offsets within one band: 0–4 shape the main filter, 5–9 the side filter in the same order,
    // 10–12 are switches. They have to follow the row order of the parameter table.
    kMode = 0,
    kGain = 1,
    kFreq = 2,
    kQ = 3,
    kSlope = 4,
    kSideMode = 5,
    kSideGain = 6,
    kSideFreq = 7,
    kSideQ = 8,
    kSideSlope = 9,
    kMidSide = 10,
    kSolo = 11,
    kBypass = 12,
};

// The engine group of "most other engines" (the rack does not read it).

bool tenBandSwitchOn(float value)
{
    return value > 0.5f;
}

}  // namespace

TenBandEqEngine::TenBandEqEngine()
{
    // Band filters start as 0 dB bells at 640 Hz, Q 1, slope 1, designed at
    // 44100 Hz, one channel each.
    for (int32_t b = 0; b < kBandCount; ++b)
        updateBandChannels(b);
}

int32_t TenBandEqEngine::reset()
{
    for (int32_t b = 0; b < kBandCount; ++b) {
        main_[b].reset();
        side_[b].reset();
    }
    return 0;
}

void TenBandEqEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = inputChannels >= 2 ? 2 : 1;
    // The channel count is taken even when the rate is refused: the filters then keep their old
    // rate, but the bands are still rewired.
    const bool usable = eq::usableSampleRate(sampleRate, "Ten-band EQ");
    for (int32_t b = 0; b < kBandCount; ++b) {
        if (usable) {
            main_[b].setSampleRate(sampleRate);
            side_[b].setSampleRate(sampleRate);
        }
        updateBandChannels(b);
    }
}

const EngineParamSpec* TenBandEqEngine::getParamInfo(EngineInfo& info)
{
    return eq::describe(info, kTenBandEqParams, kTenBandEqParamCount, kDynamicsEngineGroup, 0);
}

void TenBandEqEngine::applyParameter(int32_t index, float value, float)
{
    applyParameter(index, value);
}

void TenBandEqEngine::applyParameter(int32_t index, float value)
{
    // Tested before the division below, because the level belongs to no band and b must stay
    // within 0–9.
    if (index == kTenBandEqLevelRow) {
        level_.setValue(std::pow(10.0f, value / 20.0f));
        return;
    }
    // With thirteen rows a band, index 27 gives band 2, row 1: the main gain of the third band.
    const int32_t b = index / kTenBandEqRowsPerBand;
    EqBandFilter& main = main_[b];
    EqBandFilter& side = side_[b];
    switch (index % kTenBandEqRowsPerBand) {
    case kMode: main.setMode(static_cast<int32_t>(value)); break;
    case kGain: main.setTargetGain(value); break;
    case kFreq: main.setTargetFrequency(value); break;
    case kQ: main.setTargetQ(value); break;
    case kSlope: main.setSlope(static_cast<int32_t>(value)); break;
    case kSideMode: side.setMode(static_cast<int32_t>(value)); break;
    case kSideGain: side.setTargetGain(value); break;
    case kSideFreq: side.setTargetFrequency(value); break;
    case kSideQ: side.setTargetQ(value); break;
    case kSideSlope: side.setSlope(static_cast<int32_t>(value)); break;
    case kMidSide:
        midSide_[b] = tenBandSwitchOn(value) ? 1 : 0;
        updateBandChannels(b);
        break;
    case kSolo:
        // Only the main filter is ever soloed; the side filter of a soloed
        // mid/side band keeps filtering the side signal.
        solo_[b] = tenBandSwitchOn(value) ? 1 : 0;
        main.setSoloed(solo_[b] != 0);
        // Searched afresh each time, so the lowest soloed band wins: with bands 3 and 7 on, 3
        // plays, and switching 3 off hands over to 7.
        soloBand_ = -1;
        for (int32_t k = 0; k < kBandCount; ++k) {
            if (solo_[k] != 0) {
                soloBand_ = k;
                break;
            }
        }
        break;
    case kBypass: bypass_[b] = tenBandSwitchOn(value) ? 1 : 0; break;
    }
}

void TenBandEqEngine::updateBandChannels(int32_t band)
{
    // In mono the mid/side switch is remembered but has no effect; the side filter is left alone
    // because processBand does not run it then.
    if (channels_ == 1) {
        main_[band].setChannels(1);
    } else if (midSide_[band] != 0) {
        main_[band].setChannels(1);
        side_[band].setChannels(1);
    } else {
        main_[band].setChannels(2);
    }
}

void TenBandEqEngine::processBand(int32_t band, dsp::SignalBuffer* out)
{
    if (midSide_[band] != 0 && channels_ > 1) {
        float* l = out[0].samples();
        float* r = out[1].samples();
        float* m = mid_.samples();
        float* s = sideSignal_.samples();
        // Halving here lets a plain sum and difference restore the channels: L 0.8 and R 0.2 give
        // mid 0.5 and side 0.3, and back 0.5 + 0.3 and 0.5 − 0.3.
        for (int32_t i = 0; i < dsp::kBlockSize; ++i) {
            m[i] = (l[i] + r[i]) * 0.5f;
            s[i] = (l[i] - r[i]) * 0.5f;
        }
        main_[band].process(m, nullptr);
        side_[band].process(s, nullptr);
        dsp::blockSum(l, m, s);
        dsp::blockDifference(r, m, s);
        return;
    }
    main_[band].process(out[0].samples(), channels_ > 1 ? out[1].samples() : nullptr);
}

void TenBandEqEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float gain[dsp::kBlockSize];
    // One ramp per block, shared by the channels, so the level moves identically on both.
    level_.ramp(gain);
    for (int32_t c = 0; c < channels_; ++c)
        dsp::blockProduct(out[c].samples(), in[c].samples(), gain);

    // A soloed band runs even when its bypass switch is on.
    if (soloBand_ >= 0) {
        processBand(soloBand_, out);
        return;
    }
    for (int32_t b = 0; b < kBandCount; ++b)
        if (bypass_[b] == 0)
            processBand(b, out);
}

void TenBandEqEngine::getDisplayData(int32_t, int32_t, void* data)
{
    float* points = static_cast<float*>(data);
    // The count must be read first, as points[0] is overwritten with the first frequency below.
    const int32_t n = eq::displayPointCount(points);
    if (n == 0)
        return;
    // Frequencies first into the x slots, magnitudes accumulated per point.
    constexpr int32_t kChunk = 64;
    float hz[kChunk];
    double magnitudes[kChunk];
    // Pieces of 64 keep the scratch arrays at a fixed size: 100 points are done as 64 and then 36.
    for (int32_t start = 0; start < n; start += kChunk) {
        const int32_t count = std::min(kChunk, n - start);
        for (int32_t i = 0; i < count; ++i) {
            hz[i] = eq::displayFrequency(start + i, n);
            magnitudes[i] = 1.0;
        }
        for (int32_t b = 0; b < kBandCount; ++b)
            if (bypass_[b] == 0)
                main_[b].applyResponse(hz, magnitudes, count);
        for (int32_t i = 0; i < count; ++i) {
            points[2 * (start + i)] = hz[i];
            points[2 * (start + i) + 1] = eq::levelDb(magnitudes[i]);
        }
    }
}
