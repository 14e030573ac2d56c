// The browser's memory and dead-end filtering: a filter change to hidden
// flags applied (the tag reader's run plus the idle step that applies it,
// p50 and p95 over the filter shapes of the database's search benchmarks),
// the GUI thread's share of it, and the restoring of a search with a rhythm
// pattern from the history.
#include <algorithm>
#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench/database/BenchScratch.h"
#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"
#include "bench/provider/ProviderBenchShapes.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "provider/SQLMidiDataProvider.h"

namespace {

class AvailabilityProvider : public providertest::SearchingProvider
{
public:
    using SearchingProvider::SearchingProvider;
    // On the prepared database of that many grooves, with its filter
    // columns; false (the benchmark skipped) without one.
    bool open(benchmark::State& state, int grooves)
    {
        const std::string& prepared = preparedGrooveDatabase(grooves);
        if (prepared.empty() || !useUserDatabase(prepared))
        {
            state.SkipWithError("no prepared database");
            return false;
        }
        buildFilterColumns();
        resetVisibleFilterColumns();
        return true;
    }
};

void BM_HiddenFlagsAfterFilterChange(benchmark::State& state)
{
    BenchBridge bridge;
    AvailabilityProvider provider(&bridge, nullptr);
    if (!provider.open(state, static_cast<int>(state.range(0))))
        return;
    const std::vector<GrooveQuery> shapes = filterShapes();
    std::vector<double> milliseconds;
    size_t shape = 0;
    for (auto _ : state)
    {
        provider.query = shapes[shape++ % shapes.size()];
        const auto start = std::chrono::steady_clock::now();
        provider.startTagReader();
        while (provider.isTagReaderRunning() || provider.isAvailabilityReady())
        {
            provider.idle(0, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["p50_ms"] = percentile(milliseconds, 0.5);
    state.counters["p95_ms"] = percentile(milliseconds, 0.95);
}
BENCHMARK(BM_HiddenFlagsAfterFilterChange)->Arg(40000)->Arg(200000)->Iterations(25)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The GUI thread's part: the hidden flags of every entry from a published
// availability, at 200,000 grooves.
void BM_ApplyFilterAvailability(benchmark::State& state)
{
    BenchBridge bridge;
    AvailabilityProvider provider(&bridge, nullptr);
    if (!provider.open(state, 200000))
        return;
    provider.query = filterShapes()[2];
    provider.startTagReader();
    while (provider.isTagReaderRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    size_t entries = 0;
    for (const auto& column : provider.getAllFilterColumns())
        entries += column->entries.size();
    for (auto _ : state)
        provider.applyFilterAvailability();
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_ApplyFilterAvailability)->Unit(benchmark::kMicrosecond);

// Stepping back to a search with a rhythm pattern of two bars of sixteenths:
// the snapshot compared, the pattern copied and quantised, the filters set.
void BM_RestoreSearchStateWithPattern(benchmark::State& state)
{
    BenchBridge bridge;
    AvailabilityProvider provider(&bridge, nullptr);
    if (!provider.open(state, 40000))
        return;
    auto* loop = new MidiLoop();
    for (int step = 0; step < 32; ++step)
        loop->addHitAt(0.25 * step + 0.01, step % 4 == 0 ? 36 : 42, 100);
    loop->length = 8.0;
    provider.setKnockseekPattern(std::make_unique<MidiContainer>(loop));
    SearchSnapshot withPattern = provider.captureSearchState();
    provider.setKnockseekPattern(nullptr);
    for (auto _ : state)
    {
        // Every round restores a search that differs from the one on screen.
        state.PauseTiming();
        provider.setKnockseekPattern(nullptr);
        state.ResumeTiming();
        provider.restoreSearchState(withPattern);
    }
    provider.stopThreads();
}
BENCHMARK(BM_RestoreSearchStateWithPattern)->Unit(benchmark::kMicrosecond);

}  // namespace
