// Nanoseconds per sample of one scalar biquad section and of the four-lane
// cascade (four sections), with normal and with subnormal input, and with
// subnormal input under flush-to-zero. Ends with a one-line summary of the
// ratio cascade/scalar.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/ScopedFlushToZero.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SimdBiquadCascade.h"

namespace {

// Times in-place filtering of a 4096-sample buffer in 16-sample blocks, through one peaking
// section or a four-lane cascade, for three kinds of input. Both benchmarks hand their filter and
// a small call wrapper to runFilter, which makes the input, picks the flush-to-zero path and sets
// the counter. SummaryReporter stores the timings by benchmark name and main looks them up after
// the run, so the names must agree.
constexpr int kSamples = 4096;

// The values serve as benchmark arguments and as indices into kInputNames, so both lists must keep
// the same order and run from 0 without gaps.
enum Input { kNormal = 0, kSubnormal = 1, kSubnormalFlushed = 2 };
const char* const kInputNames[] = {"normal input", "subnormal input", "subnormal input, flush-to-zero"};

// Noise at -6 dBFS, or noise scaled into the subnormal range (about 1e-39),
// which keeps the filter states subnormal as well.
std::vector<float> makeInput(int kind)
{
    std::vector<float> x(kSamples);
    uint32_t state = 1;
    // 1e-39 lies below the smallest normal float, about 1.18e-38, so samples of magnitude up to 1
    // are subnormal after scaling.
    const float scale = kind == kNormal ? 0.5f : 1e-39f;
    for (float& v : x) {
        state = dsp::lcgStep(state);
        v = scale * dsp::lcgSample(state);
    }
    return x;
}

dsp::Biquad section(float freq)
{
    dsp::Biquad b;
    b.setPeak(6.0f, freq, 0.7f);
    return b;
}

template <class Filter, class Run>
void runFilter(benchmark::State& state, Filter& filter, Run run)
{
    const int kind = int(state.range(0));
    const std::vector<float> input = makeInput(kind);
    std::vector<float> work(kSamples);
    for (auto _ : state) {
        // Filtering overwrites the buffer, so without this refill the second pass would filter the
        // first pass's output. The copy is inside the timed loop and counts towards the result.
        // The filter's own state is not reset between passes.
        work = input;
        if (kind == kSubnormalFlushed) {
            dsp::ScopedFlushToZero flush;
            for (int at = 0; at < kSamples; at += 16)
                run(filter, work.data() + at);
        } else {
            for (int at = 0; at < kSamples; at += 16)
                run(filter, work.data() + at);
        }
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(kInputNames[kind]);
    // The rate is samples times iterations over elapsed time, and kInvert turns it into seconds
    // per sample: 8.192 us per iteration over 4096 samples gives 2 ns.
    state.counters["per_sample"] =
        benchmark::Counter(kSamples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ScalarBiquad(benchmark::State& state)
{
    dsp::Biquad b = section(1000.0f);
    runFilter(state, b, [](dsp::Biquad& f, float* block) { f.processInPlace(block); });
}

void BM_Cascade4(benchmark::State& state)
{
    dsp::SimdBiquadCascade cascade;
    const float freqs[] = {100.0f, 1000.0f, 4000.0f, 12000.0f};
    for (int lane = 0; lane < 4; ++lane)
        cascade.setSection(lane, section(freqs[lane]).coefficients());
    runFilter(state, cascade, [](dsp::SimdBiquadCascade& f, float* block) { f.processBlock(block); });
}

BENCHMARK(BM_ScalarBiquad)->DenseRange(kNormal, kSubnormalFlushed)->ArgName("input")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cascade4)->DenseRange(kNormal, kSubnormalFlushed)->ArgName("input")->Unit(benchmark::kMicrosecond);

// Remembers each run's nanoseconds per sample for the summary.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregate rows such as the mean are skipped, and zero iterations would divide by
            // zero below. With repetitions the last one stays in the map.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const double seconds = run.real_accumulated_time / double(run.iterations);
            nsPerSample[run.benchmark_name()] = seconds * 1e9 / kSamples;
        }
    }

    std::map<std::string, double> nsPerSample;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::string line = "cascade/scalar ns per sample (four sections against one):";
    bool any = false;
    for (int kind = kNormal; kind <= kSubnormalFlushed; ++kind) {
        // ArgName makes the registered name "BM_Cascade4/input:0", which this suffix has to
        // reproduce.
        const std::string arg = "/input:" + std::to_string(kind);
        const auto scalar = reporter.nsPerSample.find("BM_ScalarBiquad" + arg);
        const auto cascade = reporter.nsPerSample.find("BM_Cascade4" + arg);
        // A command-line filter can leave out one of the pair; that kind is then dropped from the
        // summary.
        if (scalar == reporter.nsPerSample.end() || cascade == reporter.nsPerSample.end())
            continue;
        char part[160];
        // The cascade comes first: 3.00 / 2.00 = 1.50 means four sections cost one and a half
        // times one section.
        std::snprintf(part, sizeof part, "%s %.2f / %.2f = %.2f (%s)", any ? ";" : "", cascade->second,
                      scalar->second, cascade->second / scalar->second, kInputNames[kind]);
        line += part;
        any = true;
    }
    if (any)
        std::printf("%s\n", line.c_str());
    return 0;
}
