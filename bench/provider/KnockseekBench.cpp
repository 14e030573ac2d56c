// Knockseek in the provider: a recorded take to its ranked rows visible
// after an idle step, the rhythm engine ranking 40,000 and 200,000
// generated grooves (p50 and p95 over a series of takes).
#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench/database/BenchScratch.h"
#include "midi/MidiLoop.h"
#include "bench/provider/ProviderBenchShapes.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "provider/ProviderRhythmRanker.h"
#include "provider/SQLMidiDataProvider.h"

namespace {

// One bar of kick (36), snare (38) and closed hi-hat (42), the pieces the
// generated grooves play; the variant moves a kick and a snare.
std::unique_ptr<MidiLoop> take(int variant)
{
    auto loop = std::make_unique<MidiLoop>(4, 4, 24, 8);
    loop->addNote(0.0, 36, 110, 0.1, 9);
    loop->addNote(2.0 + 0.5 * (variant % 3), 36, 100, 0.1, 9);
    loop->addNote(1.0, 38, 105, 0.1, 9);
    loop->addNote(3.0 - 0.25 * (variant % 2), 38, 100, 0.1, 9);
    for (int step = 0; step < 8; ++step)
        loop->addNote(step * 0.5, 42, 80, 0.1, 9);
    loop->sortEvents();
    loop->setLength(4.0);
    return loop;
}

void BM_TakeToRankedRows(benchmark::State& state)
{
    const std::string& prepared = preparedGrooveDatabase(static_cast<int>(state.range(0)));
    BenchBridge bridge;
    providertest::FakeBrowser browser;
    providertest::SearchingProvider provider(&bridge, nullptr);
    if (prepared.empty() || !provider.useUserDatabase(prepared))
    {
        state.SkipWithError("no prepared database");
        return;
    }
    provider.setBrowser(&browser);
    provider.buildResultColumns();
    provider.setRhythmRanker(rhythmSearchRanking());
    std::vector<double> milliseconds;
    size_t rows = 0;
    int variant = 0;
    for (auto _ : state)
    {
        auto recorded = take(variant++);
        const auto start = std::chrono::steady_clock::now();
        provider.patternRecorded(recorded.get(), nullptr, false);
        while (provider.isSearching())
        {
            provider.idle(0, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        rows = provider.getResults().size();
    }
    provider.stopThreads();
    state.counters["p50_ms"] = percentile(milliseconds, 0.5);
    state.counters["p95_ms"] = percentile(milliseconds, 0.95);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_TakeToRankedRows)->Arg(40000)->Arg(200000)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
