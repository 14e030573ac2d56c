// Nanoseconds per analog design (the matched second-order design, the
// matched front ends, the third-order split, the fourth-order pair, the root
// finder by degree) and per 16-sample stereo block of the stepped channel
// equaliser (405) and the EQ84 (332) at 44.1 kHz: plain, with oversampling,
// and with the console strip's low band gliding (a redesign every block).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "effects/dsp/AnalogPolynomial.h"
#include "effects/dsp/Biquad.h"
#include "effects/dsp/FactoredAnalogDesign.h"
#include "effects/dsp/PolynomialRoots.h"
#include "effects/dsp/ResponseCorrection.h"
#include "effects/dsp/ScopedFlushToZero.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/eq/ChannelEqEngine.h"
#include "effects/engines/eq/ConsoleEqEngine.h"

namespace {

// Times filter design routines on their own and then two complete equaliser engines that process
// stereo noise. The design benchmarks build their inputs outside the loop where these are fixed,
// or sweep a frequency inside it, and call one routine per iteration. The engine benchmarks share
// one template, which sets an engine up, switches on the rows that give it work and feeds it noise
// made in advance. A mode chooses between the plain, oversampled and gliding runs.
dsp::AnalogPolynomial polynomial(std::vector<float> ascending)
{
    dsp::AnalogPolynomial p;
    // The count is the number of coefficients, one more than the degree: four entries make a
    // cubic, with the constant term first. Nothing checks the list against the array's capacity,
    // so callers must keep it short enough.
    p.count = int32_t(ascending.size());
    for (size_t i = 0; i < ascending.size(); ++i)
        p.coefficients[i] = ascending[i];
    return p;
}

void designFromAnalog(benchmark::State& state)
{
    // Called before the loop so that its cost stays out of the time per design.
    dsp::prepareResponseMatching();
    dsp::Biquad b;
    float f = 1000.0f;
    for (auto _ : state) {
        const float w2 = 39.47842f * f * f;
        b.designFromAnalog(44100.0f, 1.0f, 3.0f * f, w2, 1.0f, 2.0f * f, w2);
        benchmark::DoNotOptimize(b.b0);
        // Grows by 1% per design, so successive designs differ. The first value above 15000 is
        // still used once, and then the sweep restarts at 1000; one sweep is 274 designs.
        f = f > 15000.0f ? 1000.0f : f * 1.01f;
    }
    state.SetLabel("ns per matched second-order design (general kind, 4 axes)");
}

void designMatchedShelf(benchmark::State& state)
{
    dsp::prepareResponseMatching();
    dsp::Biquad b;
    float f = 50.0f;
    for (auto _ : state) {
        b.designMatchedHighShelf(44100.0f, 6.0f, f, 0.7f, 0.7f);
        benchmark::DoNotOptimize(b.b0);
        f = f > 15000.0f ? 50.0f : f * 1.01f;
    }
    state.SetLabel("ns per matched high shelf");
}

void splitThirdOrder(benchmark::State& state)
{
    dsp::prepareResponseMatching();
    dsp::Biquad b;
    dsp::OnePoleFilter f;
    const dsp::AnalogPolynomial den = polynomial({6900.0f, 0.11f, 1.1e-6f, 5.0e-12f});
    const dsp::AnalogPolynomial num = polynomial({1.2e12f, 3e7f, 500.0f, 0.01f});
    for (auto _ : state) {
        dsp::splitAnalogDesign(b, f, num, den, 1);
        benchmark::DoNotOptimize(b.b0);
    }
    state.SetLabel("ns per third-order split (roots, matched biquad, matched first order)");
}

void fourthOrderPair(benchmark::State& state)
{
    dsp::prepareResponseMatching();
    dsp::Biquad a, b;
    // The pair routine takes no rate argument, so both sections are given theirs beforehand.
    a.sampleRate = b.sampleRate = 44100.0f;
    // The product of two quadratics gives the fourth-order denominator, with the constant term 4e6
    // x 4e8 = 1.6e15.
    const dsp::AnalogPolynomial den = polynomial({4e6f, 400.0f, 1.0f}).product(polynomial({4e8f, 2e4f, 1.0f}));
    const dsp::AnalogPolynomial num = polynomial({1e6f, 300.0f, 1.0f});
    const dsp::AnalogPolynomial one = polynomial({1.0f});
    for (auto _ : state) {
        dsp::designBiquadPairFromFactors(a, b, num, one, den, one);
        benchmark::DoNotOptimize(a.b0);
    }
    state.SetLabel("ns per fourth-order pair (eigenvalue roots, two matched biquads)");
}

void roots(benchmark::State& state)
{
    dsp::AnalogPolynomial p = polynomial({1.0f});
    // Multiplies (s + 100)(s + 200) and so on, one factor per degree, so the roots are real,
    // distinct and known: argument 2 gives s^2 + 300s + 20000, with roots -100 and -200.
    for (int64_t k = 0; k < state.range(0); ++k)
        p = p.product(polynomial({float(k + 1) * 100.0f, 1.0f}));
    // Seven entries match the highest degree registered below; a larger range there needs larger
    // arrays here.
    double re[7], im[7];
    for (auto _ : state) {
        dsp::findPolynomialRoots(p, re, im);
        benchmark::DoNotOptimize(re[0]);
    }
    state.SetLabel("ns per root search, degree as the argument");
}

enum class Mode { kPlain, kOversampled, kGliding };

template <class Engine>
void runEngine(benchmark::State& state, Mode mode)
{
    Engine engine;
    engine.createParamValues();
    engine.reset();
    engine.setSampleRate(44100.0f, 2, 2);
    // Row numbers belong to the engine type, so the two engines need separate settings; the
    // oversampling row below differs as well, 23 against 11.
    if constexpr (std::is_same_v<Engine, ConsoleEqEngine>) {
        for (int32_t row : {3, 7, 11, 14, 21})
            engine.setParameter(row, 1.0f, 0);  // bands and EQ on
        engine.setParameter(0, 0.8f, 0);        // preamp colour at 0 dB
    } else {
        engine.setParameter(1, 8.0f, 0);
        engine.setParameter(3, 7.0f, 0);
        engine.setParameter(6, 3.0f, 0);
        engine.setParameter(7, 1.0f, 0);
    }
    if (mode == Mode::kOversampled)
        engine.setParameter(std::is_same_v<Engine, ConsoleEqEngine> ? 23 : 11, 1.0f, 0);

    constexpr int kInputBlocks = 64;
    // Holds 64 stereo blocks as neighbouring pairs, so block b has its channels at 2b and 2b + 1,
    // and process receives a pointer to the first. One random stream fills them all, so the
    // channels differ.
    std::vector<dsp::SignalBuffer> input(size_t(2 * kInputBlocks));
    uint32_t random = 777;
    for (dsp::SignalBuffer& block : input)
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            random = dsp::lcgStep(random);
            block[n] = 0.25f * dsp::lcgSample(random);
        }
    dsp::SignalBuffer out[2];
    dsp::ScopedFlushToZero flush;
    int b = 0;
    int64_t blocks = 0;
    for (auto _ : state) {
        // Flips the target every 400 blocks, which is 6400 samples or about 145 ms of audio: 1 at
        // block 0, 0 at block 400, 1 at block 800. It needs its own counter because b wraps at 64.
        if (mode == Mode::kGliding && blocks % 400 == 0)
            engine.setParameter(13, (blocks / 400) % 2 == 0 ? 1.0f : 0.0f, 0);  // Low Gain
        engine.process(out, &input[size_t(2 * b)], 0);
        benchmark::DoNotOptimize(out[0][0]);
        b = (b + 1) % kInputBlocks;
        ++blocks;
    }
    state.SetLabel("ns per 16-sample stereo block");
}

BENCHMARK(designFromAnalog);
BENCHMARK(designMatchedShelf);
BENCHMARK(splitThirdOrder);
BENCHMARK(fourthOrderPair);
BENCHMARK(roots)->DenseRange(1, 7);
// Gives the template instance a plain name for BENCHMARK_CAPTURE, which reports it as
// "stepped/405_plain".
void stepped(benchmark::State& state, Mode mode)
{
    runEngine<ChannelEqEngine>(state, mode);
}

void console(benchmark::State& state, Mode mode)
{
    runEngine<ConsoleEqEngine>(state, mode);
}

BENCHMARK_CAPTURE(stepped, 405_plain, Mode::kPlain);
BENCHMARK_CAPTURE(stepped, 405_oversampled, Mode::kOversampled);
BENCHMARK_CAPTURE(console, 332_plain, Mode::kPlain);
BENCHMARK_CAPTURE(console, 332_oversampled, Mode::kOversampled);
BENCHMARK_CAPTURE(console, 332_low_band_gliding, Mode::kGliding);

}  // namespace
