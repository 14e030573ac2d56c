// Groove search on generated databases of 40,000 and 200,000 grooves (20
// libraries of 25 folders, written by make_groove_db.py): the rebuild of the
// search data, the first page of a background search (from the call to the
// 200th row at the listener, p50 and p95), the six filter-availability
// passes and one page of a folder listing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>

#include "bench/database/BenchScratch.h"
#include "database/SQLMidiConnection.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPage = 200;

const std::string& grooveDatabase(int grooves)
{
    return preparedGrooveDatabase(grooves);
}

// Notes when the page's last row arrives and when the run ends.
class PageListener : public SQLConnectionCallbackListener
{
public:
    void reset(int wanted)
    {
        target = wanted;
        rows = 0;
        done.store(false, std::memory_order_release);
    }
    int onRow(int, const char* const*, const char* const*) override
    {
        if (++rows == target)
            pageAt = Clock::now();
        return 0;
    }
    int collectRow(void*, int columnCount, char** values, char** names) override
    {
        return onRow(columnCount, values, names);
    }
    int onRowChanged(int, const char*, const char*, int64_t) override { return 0; }
    void onExecuteDone() override { done.store(true, std::memory_order_release); }

    // The run has ended and the connection takes the next one.
    void waitUntilDone(const SQLConnection& connection) const
    {
        while (!done.load(std::memory_order_acquire) || connection.executing.load(std::memory_order_acquire)
               || !connection.idle.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    int target = 0;
    int rows = 0;
    Clock::time_point pageAt;
    std::atomic<bool> done {false};
};

// A connection on the generated database of state.range(0) grooves; null
// (the benchmark skipped) when there is none.
std::unique_ptr<SQLMidiConnection> openDatabase(benchmark::State& state)
{
    const std::string& file = grooveDatabase(static_cast<int>(state.range(0)));
    auto connection = std::make_unique<SQLMidiConnection>(file, nullptr);
    if (file.empty() || connection->open(0, 0, true) != 0)
    {
        state.SkipWithError("no database");
        return nullptr;
    }
    return connection;
}

void reportPercentiles(benchmark::State& state, std::vector<double>& milliseconds)
{
    if (milliseconds.empty())
        return;
    std::sort(milliseconds.begin(), milliseconds.end());
    auto at = [&](double share) {
        return milliseconds[std::min(milliseconds.size() - 1, static_cast<size_t>(share * milliseconds.size()))];
    };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
}

void BM_RebuildFullText(benchmark::State& state)
{
    auto opened = openDatabase(state);
    if (!opened)
        return;
    SQLMidiConnection& connection = *opened;
    for (auto _ : state)
    {
        if (connection.rebuildFullText() != 0)
            state.SkipWithError("rebuild failed");
    }
    connection.close();
}
BENCHMARK(BM_RebuildFullText)->Arg(40000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

// state.range(1): 0 "all", 1 one tag, 2 a tag with two libraries and an
// excluded genre (all three ranked only), 3 the header-name sort (the join
// form with the natural-order collation), 4 the groove-name sort (the
// subquery form with the collation).
void BM_FirstSearchPage(benchmark::State& state)
{
    auto opened = openDatabase(state);
    if (!opened)
        return;
    SQLMidiConnection& connection = *opened;
    GrooveQuery filter;
    filter.tempo = "120";
    int sortColumn = -1;
    switch (state.range(1))
    {
    case 1: filter.tagIds = {"1"}; break;
    case 2:
        filter.tagIds = {"1"};
        filter.libraryIds = {"2", "5"};
        filter.excludedGenreIds = {"3"};
        break;
    case 3: sortColumn = 11; break;
    case 4: sortColumn = 0; break;
    default: break;
    }
    connection.setSortOrder(sortColumn, 0);
    PageListener listener;
    std::vector<double> latencies;
    for (auto _ : state)
    {
        listener.reset(kPage);
        connection.rowLimit = kPage;
        connection.rowOffset = 0;
        connection.nextListener = &listener;
        const Clock::time_point start = Clock::now();
        connection.searchGrooves(filter, true);
        listener.waitUntilDone(connection);
        if (listener.rows < kPage)
        {
            state.SkipWithError("short page");
            break;
        }
        const double seconds = std::chrono::duration<double>(listener.pageAt - start).count();
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1000.0);
    }
    connection.abortAndWait();
    reportPercentiles(state, latencies);
    connection.close();
}
BENCHMARK(BM_FirstSearchPage)
    ->ArgsProduct({{40000, 200000}, {0, 1, 2, 3, 4}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_AvailableFilterValues(benchmark::State& state)
{
    auto opened = openDatabase(state);
    if (!opened)
        return;
    SQLMidiConnection& connection = *opened;
    GrooveQuery filter;
    filter.tagIds = {"1"};
    filter.libraryIds = {"2"};
    for (auto _ : state)
    {
        const FilterIdSets sets = connection.getAvailableFilterIds(filter);
        if (sets.libraryIds.size() != 20)
            state.SkipWithError("unexpected library list");
        benchmark::DoNotOptimize(sets.tagIds.data());
    }
    connection.close();
}
BENCHMARK(BM_AvailableFilterValues)->Arg(40000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_FolderListingPage(benchmark::State& state)
{
    auto opened = openDatabase(state);
    if (!opened)
        return;
    SQLMidiConnection& connection = *opened;
    GrooveQuery filter;
    filter.folderPaths = {"_MRV2MIDI_3/05@Folder 5/", "_MRV2MIDI_7/"};
    PageListener listener;
    std::vector<double> latencies;
    for (auto _ : state)
    {
        listener.reset(kPage);
        connection.rowLimit = kPage;
        connection.rowOffset = kPage;
        connection.nextListener = &listener;
        const Clock::time_point start = Clock::now();
        connection.listFolderGrooves(filter);
        listener.waitUntilDone(connection);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1000.0);
        if (listener.rows != kPage)
            state.SkipWithError("short page");
    }
    reportPercentiles(state, latencies);
    connection.close();
}
BENCHMARK(BM_FolderListingPage)->Arg(40000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
