// The groove database provider's start-up: reader start to a ready database
// on a large user database with nothing to merge, a reopen, and the
// kit-piece table fill.
#include <filesystem>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench/provider/ProviderBenchShapes.h"
#include "bench/database/BenchScratch.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "provider/SQLMidiDataProvider.h"

namespace {

constexpr int kGrooves = 200000;

// A fake editor whose user database is the prepared one and whose core
// library database has this build's schema.
struct BenchEditor
{
    BenchEditor()
    {
        const std::string& prepared = preparedGrooveDatabase(kGrooves);
        ready = !prepared.empty();
        if (!ready)
            return;
        std::filesystem::copy_file(prepared, bridge.userDatabasePath());
        std::filesystem::create_directories(std::filesystem::path(bridge.coreDatabasePath()).parent_path());
        SQLMidiConnection core(bridge.coreDatabasePath(), nullptr);
        ready = core.open(0, 0, true) == 0;
        core.close();
    }
    BenchBridge bridge;
    bool ready = false;
};

void BM_ReaderStartToReady(benchmark::State& state)
{
    BenchEditor editor;
    if (!editor.ready)
    {
        state.SkipWithError("no prepared database");
        return;
    }
    for (auto _ : state)
    {
        SQLMidiDataProvider provider(&editor.bridge, nullptr);
        provider.startDatabaseReader();
        while (!provider.isDatabaseReady())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        benchmark::DoNotOptimize(provider.getStatus());
        provider.stopThreads();
    }
}
BENCHMARK(BM_ReaderStartToReady)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opens the prepared database; false (the run marked skipped) without one.
bool openPrepared(BenchEditor& editor, SQLMidiDataProvider& provider, benchmark::State& state)
{
    if (editor.ready && provider.openDatabases(editor.bridge.userDatabasePath(), true) == 0)
        return true;
    state.SkipWithError("no prepared database");
    return false;
}

void BM_ReopenUserDatabase(benchmark::State& state)
{
    BenchEditor editor;
    SQLMidiDataProvider provider(&editor.bridge, nullptr);
    if (!openPrepared(editor, provider, state))
        return;
    for (auto _ : state)
        provider.reopenUserDatabase();
}
BENCHMARK(BM_ReopenUserDatabase)->Unit(benchmark::kMillisecond);

void BM_LoadKitPieces(benchmark::State& state)
{
    BenchEditor editor;
    SQLMidiDataProvider provider(&editor.bridge, nullptr);
    if (!openPrepared(editor, provider, state))
        return;
    for (auto _ : state)
        provider.loadKitPieces();
}
BENCHMARK(BM_LoadKitPieces)->Unit(benchmark::kMicrosecond);

} // namespace
