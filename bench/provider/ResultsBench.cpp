// The provider's result search: a filter change to the first page visible
// after an idle step (p50 and p95 over a series of filter shapes), the row
// callback with and without the file check, and the search index refresh
// after a tag edit of 50 grooves, partial against full.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench/database/BenchScratch.h"
#include "bench/provider/ProviderBenchShapes.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "provider/SQLMidiDataProvider.h"

namespace {

using BenchProvider = providertest::SearchingProvider;

void BM_FirstPageAfterFilterChange(benchmark::State& state)
{
    const std::string& prepared = preparedGrooveDatabase(static_cast<int>(state.range(0)));
    BenchBridge bridge;
    providertest::FakeBrowser browser;
    BenchProvider provider(&bridge, nullptr);
    if (prepared.empty() || !provider.useUserDatabase(prepared))
    {
        state.SkipWithError("no prepared database");
        return;
    }
    provider.setBrowser(&browser);
    const std::vector<GrooveQuery> shapes = filterShapes();
    std::vector<double> milliseconds;
    size_t shape = 0;
    for (auto _ : state)
    {
        provider.query = shapes[shape++ % shapes.size()];
        const auto start = std::chrono::steady_clock::now();
        provider.refreshResults(false);
        while (provider.isSearching())
        {
            provider.idle(0, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(provider.getResults().size());
    }
    state.counters["p50_ms"] = percentile(milliseconds, 0.5);
    state.counters["p95_ms"] = percentile(milliseconds, 0.95);
}
BENCHMARK(BM_FirstPageAfterFilterChange)->Arg(40000)->Arg(200000)->Iterations(50)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A page of 200 rows through the row callback and the hand-over, with the
// file check of every new row on or off.
void BM_RowCallbackPage(benchmark::State& state)
{
    BenchBridge bridge;
    std::vector<std::string> texts(SQLMidiDataProvider::kRowColumnCount, "12");
    texts[3] = "_MRV2MIDI_1/01@Folder 1/";
    texts[2] = "Groove 1.mid";
    std::vector<const char*> values;
    for (const std::string& text : texts)
        values.push_back(text.c_str());
    for (auto _ : state)
    {
        // Every page starts from an empty list.
        state.PauseTiming();
        auto provider = std::make_unique<BenchProvider>(&bridge, nullptr);
        provider->setVerifyFiles(state.range(0) != 0);
        provider->prepareRowContext();
        state.ResumeTiming();
        for (int row = 0; row < SQLMidiDataProvider::kPageSize; ++row)
            provider->onRow(SQLMidiDataProvider::kRowColumnCount, values.data(), nullptr);
        provider->takeIncomingResults();
        state.PauseTiming();
        provider.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * SQLMidiDataProvider::kPageSize);
}
BENCHMARK(BM_RowCallbackPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The search index after a tag edit of 50 grooves of 200,000: the 50
// documents (partial) against all of them (full).
void BM_RefreshSearchIndex(benchmark::State& state)
{
    const std::string& prepared = preparedGrooveDatabase(200000);
    const std::string copy = scratchFolder() + "/refresh.db";
    std::filesystem::remove(copy);
    BenchBridge bridge;
    BenchProvider provider(&bridge, nullptr);
    if (prepared.empty() || !std::filesystem::copy_file(prepared, copy) || !provider.useUserDatabase(copy))
    {
        state.SkipWithError("no prepared database");
        return;
    }
    FullTextRefresh edited;
    for (int64_t id = 1000; id < 1050; ++id)
        edited.grooveIds.push_back(id);
    for (auto _ : state)
    {
        provider.getPendingIndexRefresh() = state.range(0) != 0 ? edited : FullTextRefresh();
        provider.refreshSearchIndex();
    }
}
BENCHMARK(BM_RefreshSearchIndex)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
