// Nanoseconds per 16-sample block, mono and stereo at 44.1 and 96 kHz, of the
// pedal drives (0, 4, 6, 9), the distortion in both modes, the tube combo
// (its preamp at twice the rate), the bass cabinets, the bit crusher on both
// paths and the impulse-response cabinet per length class; and the cost of
// loading a response (resampling and transforming) per class.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/dsp/ScopedFlushToZero.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/amp/BassCabinetEngine.h"
#include "effects/engines/amp/CabinetIrEngine.h"
#include "effects/engines/amp/TweedAmpEngine.h"
#include "effects/engines/drive/BitCrusherEngine.h"
#include "effects/engines/drive/DistortionEngine.h"
#include "effects/engines/drive/PedalDriveEngine.h"

namespace {

// Registers Google Benchmark cases during static initialisation and runs each one on a freshly
// built engine. registerAll binds an engine id, a rate, a layout, a settings list and a response
// length to runEngine, which builds the engine, configures it and times process on a sine.
// Response loading goes through loadResponse instead, which times repeated setData calls on one
// engine. In both, configuration comes before the timed loop, and the library may call the
// function several times, so no engine state carries over between calls.
struct Setting
{
    int32_t index;
    float value;
};

// Ids without a case of their own fall through to the pedal drive, which receives the id
// unchanged; this is how 0, 4, 6 and 9 select drive types.
std::unique_ptr<EffectEngine> build(int32_t id)
{
    switch (id) {
    case 16:
        return std::make_unique<DistortionEngine>();
    case 184:
    case 330:
        return std::make_unique<BitCrusherEngine>(id);
    case 282:
    case 284:
        return std::unique_ptr<EffectEngine>(createBassCabinetEngine(id));
    case 290:
        return std::make_unique<CabinetIrEngine>();
    case 323:
        return std::make_unique<TweedAmpEngine>();
    default:
        return std::make_unique<PedalDriveEngine>(id);
    }
}

std::vector<float> cabinetResponse(int32_t length)
{
    std::vector<float> r(static_cast<size_t>(length));
    // A decaying sine: the envelope falls from 1 to exp(-6), about 0.0025, at the end whatever the
    // length, so every length class gets the same decay shape.
    for (int32_t i = 0; i < length; ++i)
        r[size_t(i)] = std::exp(-6.0f * float(i) / float(length)) * std::sin(0.05f * float(i));
    return r;
}

// Arguments: id, rate, channels, then settings as index/value pairs; for
// 290 the response length goes last.
void runEngine(benchmark::State& state, int32_t id, float rate, int32_t channels, std::vector<Setting> settings,
               int32_t responseLength)
{
    dsp::ScopedFlushToZero ftz;
    auto engine = build(id);
    engine->createParamValues();
    engine->reset();
    engine->setSampleRate(rate, channels, channels);
    // Settings go in after the rate and before the loop, so their cost is not timed.
    for (const Setting& s : settings)
        engine->setParameter(s.index, s.value, 0);
    if (responseLength > 0) {
        // The vector is destroyed at the end of this block, before the first process call, so the
        // engine must not depend on this pointer afterwards.
        const std::vector<float> r = cabinetResponse(responseLength);
        engine->setData(0, r.data(), responseLength);
    }
    dsp::SignalBuffer in[2], out[2];
    int64_t block = 0;
    for (auto _ : state) {
        // The sample index runs on across blocks (block 2 starts at 32), so the sine has no jump
        // at block edges. The channel number shifts the phase by one radian, giving stereo two
        // different signals. Generation happens inside the loop and counts towards the reported
        // time.
        for (int32_t c = 0; c < channels; ++c)
            for (int n = 0; n < dsp::kBlockSize; ++n)
                in[c][n] = 0.4f * std::sin(0.07f * float(block * dsp::kBlockSize + n) + float(c));
        engine->process(out, in, 0);
        benchmark::DoNotOptimize(out[0][0]);
        ++block;
    }
    state.SetLabel("ns per 16-sample block");
}

// Uses the concrete engine type because lengthClass is called on it. The rate is set before the
// first setData because loading includes resampling.
void loadResponse(benchmark::State& state, float rate, int32_t length)
{
    CabinetIrEngine engine;
    engine.setSampleRate(rate, 2, 2);
    const std::vector<float> r = cabinetResponse(length);
    for (auto _ : state) {
        engine.setData(0, r.data(), length);
        benchmark::DoNotOptimize(engine.lengthClass());
    }
    state.SetLabel("ns per setData (resample and transform)");
}

void registerAll()
{
    for (float rate : {44100.0f, 96000.0f}) {
        for (int32_t channels : {1, 2}) {
            // Gives names such as "PedalDrive4/44100/mono".
            const std::string suffix = "/" + std::to_string(int(rate)) + "/" + (channels == 1 ? "mono" : "stereo");
            for (int32_t type : {0, 4, 6, 9})
                benchmark::RegisterBenchmark(("PedalDrive" + std::to_string(type) + suffix).c_str(), runEngine, type,
                                             rate, channels, std::vector<Setting>{}, 0);
            benchmark::RegisterBenchmark(("Distortion/mode0" + suffix).c_str(), runEngine, 16, rate, channels,
                                         std::vector<Setting>{{3, 0.0f}}, 0);
            benchmark::RegisterBenchmark(("Distortion/mode1" + suffix).c_str(), runEngine, 16, rate, channels,
                                         std::vector<Setting>{{3, 1.0f}}, 0);
            benchmark::RegisterBenchmark(("TweedAmp" + suffix).c_str(), runEngine, 323, rate, channels,
                                         std::vector<Setting>{}, 0);
            benchmark::RegisterBenchmark(("BassCabinet8x10" + suffix).c_str(), runEngine, 282, rate, channels,
                                         std::vector<Setting>{}, 0);
            benchmark::RegisterBenchmark(("BassCabinet1x15" + suffix).c_str(), runEngine, 284, rate, channels,
                                         std::vector<Setting>{}, 0);
            // The two bit crusher cases differ only in row 2, so comparing them shows the cost of
            // the antialias path.
            benchmark::RegisterBenchmark(("BitCrusher/aliasing" + suffix).c_str(), runEngine, 184, rate, channels,
                                         std::vector<Setting>{{0, 2.0f}, {1, 8000.0f}, {2, 0.0f}}, 0);
            benchmark::RegisterBenchmark(("BitCrusher/antialias" + suffix).c_str(), runEngine, 184, rate, channels,
                                         std::vector<Setting>{{0, 2.0f}, {1, 8000.0f}, {2, 1.0f}}, 0);
            // The name carries the nominal length, while the response is 0.9 of it, truncated:
            // 2048 gives 1843 samples and 16384 gives 14745.
            for (int32_t length : {2048, 4096, 8192, 16384})
                benchmark::RegisterBenchmark(("CabinetIr/" + std::to_string(length) + suffix).c_str(), runEngine, 290,
                                             rate, channels, std::vector<Setting>{}, int32_t(length * 0.9));
        }
        // Sits outside the channel loop because loadResponse always configures two channels; one
        // case per length and rate is enough.
        for (int32_t length : {2048, 4096, 8192, 16384})
            benchmark::RegisterBenchmark(("CabinetIrLoad/" + std::to_string(length) + "/" + std::to_string(int(rate))).c_str(),
                                         loadResponse, rate, int32_t(length * 0.9));
    }
}

// The comma expression turns the void call into an initialiser, so registration happens before
// main runs the benchmarks.
const bool registered = (registerAll(), true);

}  // namespace
