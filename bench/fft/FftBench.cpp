// One forward and one inverse transform per size; with FFTW present the same
// pair by FFTW's single-precision real transforms (measured plans), and the
// ratio of the two times (ours / FFTW's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "RealFft.h"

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

#if MAROVIA_HAVE_FFTW
// Nanoseconds per forward + inverse pair of FFTW for size n.
double fftwPairNs(int32_t n)
{
    float* data = fftwf_alloc_real(static_cast<size_t>(n));
    fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, data, spectrum, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, spectrum, data, FFTW_MEASURE);
    const std::vector<float> x = noise(n);
    std::copy(x.begin(), x.end(), data);
    const int repeats = std::max(20, (1 << 22) / n);
    for (int i = 0; i < repeats / 4; ++i) {  // warm-up
        fftwf_execute(forward);
        fftwf_execute(inverse);
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) {
        fftwf_execute(forward);
        fftwf_execute(inverse);
        benchmark::DoNotOptimize(data[0]);
    }
    const auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(spectrum);
    fftwf_free(data);
    return ns / repeats;
}
#endif

void BM_FftPair(benchmark::State& state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    dsp::FftWorkArea fft(n);
    std::vector<float> x = noise(n);
    int64_t pairs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        fft.forward(x.data());
        fft.inverse(x.data());
        benchmark::DoNotOptimize(x.data());
        ++pairs;
    }
    const double ours = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count()
                        / static_cast<double>(pairs);
    state.counters["ns_per_pair"] = ours;
#if MAROVIA_HAVE_FFTW
    const double fftw = fftwPairNs(n);
    state.counters["fftw_ns_per_pair"] = fftw;
    state.counters["ratio_to_fftw"] = ours / fftw;
#endif
}
BENCHMARK(BM_FftPair)->RangeMultiplier(4)->Range(64, 65536)->Arg(2048)->Arg(8192)->Arg(32768);

}  // namespace
