// The two-slot morphing amplifier: nanoseconds per 16-sample block, mono and
// stereo at 44.1 and 96 kHz, with two different voicings half morphed; and
// the control-path work that runs between blocks on the audio thread: one
// Morph change (two triode tables and 17 section updates), one tone-control
// change, and one tone-stack design with its root finding.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "effects/dsp/ScopedFlushToZero.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/amp/AmpMorphEngine.h"
#include "effects/engines/amp/ToneStack.h"

namespace {

// Measures the morphing amplifier in two ways, as whole blocks of audio and as single parameter
// changes between blocks, and times the tone-stack design on its own. The engine benchmarks all
// start from configure, which resets, sets the rate and channel count and then selects two
// different models at a Morph of 50, so later changes act on an engine that already has its rate.
// A static initialiser registers the whole set.
void configure(AmpMorphEngine& engine, float rate, int32_t channels)
{
    engine.reset();
    engine.setSampleRate(rate, channels, channels);
    engine.setParameter(AmpMorphEngine::kModelA, 12.0f, 0);
    engine.setParameter(AmpMorphEngine::kModelB, 13.0f, 0);
    engine.setParameter(AmpMorphEngine::kMorph, 50.0f, 0);
}

void processBlocks(benchmark::State& state, float rate, int32_t channels)
{
    dsp::ScopedFlushToZero ftz;
    AmpMorphEngine engine;
    configure(engine, rate, channels);
    dsp::SignalBuffer in[2], out[2];
    int64_t block = 0;
    for (auto _ : state) {
        // The test tone is computed inside the timed loop, so 16 sines per channel are part of the
        // reported time. The second channel is one radian ahead, which keeps the two signals
        // different.
        for (int32_t c = 0; c < channels; ++c)
            for (int n = 0; n < dsp::kBlockSize; ++n)
                in[c][n] = 0.4f * std::sin(0.07f * float(block * dsp::kBlockSize + n) + float(c));
        engine.process(out, in, 0);
        benchmark::DoNotOptimize(out[0][0]);
        ++block;
    }
    state.SetLabel("ns per 16-sample block");
}

void morphChange(benchmark::State& state)
{
    AmpMorphEngine engine;
    configure(engine, 44100.0f, 2);
    float morph = 0.0f;
    for (auto _ : state) {
        // Runs 1, 2, up to 99 and back to 1, so each call brings a new value and the end points 0
        // and 100 are not passed.
        morph = morph >= 99.0f ? 1.0f : morph + 1.0f;
        engine.setParameter(AmpMorphEngine::kMorph, morph, 0);
        benchmark::DoNotOptimize(engine.morph());
    }
    state.SetLabel("ns per Morph change");
}

void toneChange(benchmark::State& state, int32_t row)
{
    AmpMorphEngine engine;
    configure(engine, 44100.0f, 2);
    float value = 0.0f;
    for (auto _ : state) {
        // Steps from 0.5 to 9.5 in halves and wraps to 0.5, so no call repeats the value before
        // it.
        value = value >= 9.5f ? 0.5f : value + 0.5f;
        engine.setParameter(row, value, 0);
        benchmark::DoNotOptimize(engine.morph());
    }
    state.SetLabel("ns per control change (both slots' designs and the update)");
}

void toneStack(benchmark::State& state)
{
    dsp::Biquad bq;
    dsp::OnePoleFilter fo;
    float treble = 0.0f;
    for (auto _ : state) {
        // Sweeps 96 positions from 2500 to 240000. The second argument is the remainder of 250000,
        // so the pair goes from 2500 and 247500 to 240000 and 10000, and neither reaches zero.
        treble = treble >= 240000.0f ? 2500.0f : treble + 2500.0f;
        amp::designToneStack(1000.0f, 250000.0f - treble, 4.7e-10f, 33000.0f, treble, 2.2e-8f, 150000.0f, 2.2e-8f,
                             12000.0f, 800000.0f, bq, fo);
        benchmark::DoNotOptimize(bq.b0);
    }
    state.SetLabel("ns per tone-stack design");
}

void registerAll()
{
    for (float rate : {44100.0f, 96000.0f})
        for (int32_t channels : {1, 2}) {
            const std::string name = "AmpMorph/" + std::to_string(int(rate)) + "/" + (channels == 1 ? "mono" : "stereo");
            benchmark::RegisterBenchmark(name.c_str(), processBlocks, rate, channels);
        }
    benchmark::RegisterBenchmark("AmpMorph/setMorph", morphChange);
    benchmark::RegisterBenchmark("AmpMorph/Bass", toneChange, int32_t(AmpMorphEngine::kBass));
    benchmark::RegisterBenchmark("AmpMorph/Presence", toneChange, int32_t(AmpMorphEngine::kPresence));
    benchmark::RegisterBenchmark("AmpMorph/designToneStack", toneStack);
}

// The comma expression gives the void call a value, so registration happens during static
// initialisation.
const bool registered = (registerAll(), true);

}  // namespace
