// Helpers for the engine tests: engines by effect id, the rack's set-up
// sequence, and test signals.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "effects/core/EffectEngine.h"
#include "effects/dsp/SignalBuffer.h"

namespace enginetest {

// The dynamics engines' effect ids.
inline constexpr int32_t kDynamicsIds[] = {182, 311, 188, 312, 186, 187, 283, 333, 299, 320};

// A new engine built by createEngine for an id with a registered engine,
// with its defaults at 44100 Hz; null for an id without one.
std::unique_ptr<EffectEngine> makeEngine(int32_t effectId);

// What the rack does after creating an engine: the parameter store, reset,
// active state, then the rate and channel counts.
void prepare(EffectEngine& engine, float rate, int32_t channels);

// The positions a chain slot gives a new engine of the id: a preset sets them
// from the catalog's defaults (the shared effect resources must exist). Empty
// for an id without a catalog entry.
std::vector<float> slotPositions(int32_t effectId, int32_t count);

// A new engine of the id, prepared, with its slot positions set and the
// catalog's raw data defaults sent (as a slot sends them, when its check lets
// them through); engines without a catalog entry keep their construction
// values.
std::unique_ptr<EffectEngine> configuredEngine(int32_t effectId, float rate, int32_t channels);

// For an engine that plays impulse responses (the cabinet, the convolution
// reverb): loads the test cabinet (data/cabinet_ir.wav) or room
// (data/room_ir.wav) as a user's WAV file reaches it. False for other ids or
// when the file cannot be loaded.
bool loadTestImpulse(EffectEngine& engine, int32_t effectId);

inline dsp::SignalBuffer constant(float v)
{
    dsp::SignalBuffer b;
    for (int n = 0; n < dsp::kBlockSize; ++n)
        b[n] = v;
    return b;
}

// Block `block` of a sine of `hz` with peak `amplitude` at `rate`.
inline dsp::SignalBuffer sineBlock(float hz, float amplitude, float rate, int64_t block)
{
    dsp::SignalBuffer b;
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        const double t = double(block * dsp::kBlockSize + n) / rate;
        b[n] = float(amplitude * std::sin(2.0 * 3.14159265358979 * hz * t));
    }
    return b;
}

// Largest |x| over the channels' blocks.
// One block of uniform noise within ±amplitude.
inline dsp::SignalBuffer noiseBlock(std::mt19937& random, float amplitude)
{
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    dsp::SignalBuffer b;
    for (int n = 0; n < dsp::kBlockSize; ++n)
        b[n] = d(random);
    return b;
}

inline float peakOf(const dsp::SignalBuffer* blocks, int32_t channels)
{
    float peak = 0.0f;
    for (int32_t c = 0; c < channels; ++c)
        for (int n = 0; n < dsp::kBlockSize; ++n)
            peak = std::max(peak, std::fabs(blocks[c][n]));
    return peak;
}

// Channels written interleaved as raw little-endian float32, the form the
// Python references read. False when the file cannot be written.
inline bool writeFloat32(const std::string& path, const std::vector<std::vector<float>>& channels)
{
    std::vector<float> interleaved;
    for (size_t n = 0; !channels.empty() && n < channels[0].size(); ++n)
        for (const auto& c : channels)
            interleaved.push_back(c[n]);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool written = std::fwrite(interleaved.data(), sizeof(float), interleaved.size(), f) == interleaved.size();
    return std::fclose(f) == 0 && written;
}

// The display curve as 240 floats.
inline std::vector<float> displayCurve(EffectEngine& engine, int32_t kind = 0)
{
    std::vector<float> points(240, -12345.0f);
    engine.getDisplayData(0, kind, points.data());
    return points;
}

}  // namespace enginetest
