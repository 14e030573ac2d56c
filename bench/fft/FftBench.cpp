// One forward and one inverse transform per size and instruction set; with
// FFTW present the same pair by FFTW's single-precision real transforms
// (measured plans), and the ratio of the two times (ours / FFTW's). Both are
// timed the same way, in alternating rounds, and each keeps its best round,
// so that other load on the machine moves both figures alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/dsp/AlignedAlloc.h"
#include "effects/dsp/RealFft.h"

#if MAROVIA_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

std::vector<float> noise(int32_t n)
{
    std::vector<float> x(static_cast<size_t>(n));
    uint32_t seed = 7;
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return x;
}

// Nanoseconds per call of pair, over one round of calls.
template <class Pair>
double roundNs(int32_t n, Pair pair)
{
    const int repeats = std::max(20, (1 << 21) / n);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        pair();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / repeats;
}

constexpr int kRounds = 9;

// Arguments: size, instruction set (0 SSE2, 1 AVX2, the latter skipped on
// processors without it).
void BM_FftPair(benchmark::State& state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    const auto set = state.range(1) == 0 ? dsp::FftInstructionSet::Sse2 : dsp::FftInstructionSet::Avx2;
    const dsp::FftInstructionSet before = dsp::fftInstructionSet();
    if (!dsp::useFftInstructionSet(set)) {
        state.SkipWithError("the processor has no AVX2 and FMA");
        return;
    }
    dsp::FftWorkArea fft(n);
    // Cache-line aligned like FFTW's buffers and the convolvers' own.
    const std::vector<float> source = noise(n);
    std::unique_ptr<float, void (*)(void*)> x(
        static_cast<float*>(dsp::alignedAlloc(source.size() * sizeof(float), 64)), &dsp::alignedFree);
    std::copy(source.begin(), source.end(), x.get());
    auto ours = [&] {
        fft.forward(x.get());
        fft.inverse(x.get());
        benchmark::DoNotOptimize(x.get());
    };
    for (auto _ : state)
        ours();
#if MAROVIA_HAVE_FFTW
    float* data = fftwf_alloc_real(static_cast<size_t>(n));
    fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, data, spectrum, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, spectrum, data, FFTW_MEASURE);
    const std::vector<float> y = noise(n);
    std::copy(y.begin(), y.end(), data);
    auto theirs = [&] {
        fftwf_execute(forward);
        fftwf_execute(inverse);
        benchmark::DoNotOptimize(data[0]);
    };
    double bestOurs = 1e30;
    double bestTheirs = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        bestOurs = std::min(bestOurs, roundNs(n, ours));
        bestTheirs = std::min(bestTheirs, roundNs(n, theirs));
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(spectrum);
    fftwf_free(data);
    state.counters["ns_per_pair"] = bestOurs;
    state.counters["fftw_ns_per_pair"] = bestTheirs;
    state.counters["ratio_to_fftw"] = bestOurs / bestTheirs;
#else
    double bestOurs = 1e30;
    for (int round = 0; round < kRounds; ++round)
        bestOurs = std::min(bestOurs, roundNs(n, ours));
    state.counters["ns_per_pair"] = bestOurs;
#endif
    dsp::useFftInstructionSet(before);
}
BENCHMARK(BM_FftPair)
    ->ArgNames({"n", "avx2"})
    ->ArgsProduct({{64, 256, 1024, 2048, 4096, 8192, 16384, 32768, 65536}, {0, 1}});

}  // namespace
