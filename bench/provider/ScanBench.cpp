// The library scan: twenty generated libraries merged into an empty user
// database (each phase timed by a watcher of the progress fields), the same
// scan with nothing changed, and the filter columns of a large database.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench/provider/ProviderBenchShapes.h"
#include "bench/database/BenchScratch.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "foundation/Registry.h"
#include "provider/SQLMidiDataProvider.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// The groove count a benchmark asks for is split evenly over these, so 40000 gives 2000 grooves
// per library and 200000 gives 10000.
constexpr int kLibraries = 20;

// A fake editor whose MIDI library folder holds twenty library folders
// "Lib<k>", each with its generated database, and whose core library
// database has this build's schema.
struct ScanEditor
{
    // Builds the libraries one by one and stops at the first failure, because ready is part of the
    // loop's condition. It ends up true only if the core database opened and each library was
    // generated and renamed.
    explicit ScanEditor(int grooves)
    {
        // SQLite creates a missing database file but not a missing folder, so the folder comes
        // first.
        fs::create_directories(fs::path(bridge.coreDatabasePath()).parent_path());
        SQLMidiConnection core(bridge.coreDatabasePath(), nullptr);
        ready = core.open(0, 0, true) == 0;
        core.close();
        for (int k = 1; ready && k <= kLibraries; ++k)
        {
            const std::string name = "Lib" + std::to_string(k);
            const std::string folder = bridge.midiLibrary + "/" + name;
            fs::create_directories(folder);
            const std::string file = folder + "/midiDB";
            // k is both the library number and the seed, which sets the libraries apart and
            // repeats the same commands in each run. The generator's output is dropped to keep it
            // out of the benchmark's report.
            const std::string command = std::string("/usr/bin/python3 '") + MAROVIA_GROOVE_GENERATOR + "' '" + file +
                                        "' --grooves " + std::to_string(grooves / kLibraries) +
                                        " --libraries 1 --folders 25 --first-library " + std::to_string(k) +
                                        " --seed " + std::to_string(k) + " > /dev/null";
            // The UPDATE has no WHERE, so it renames each row in the table. The count must then be
            // 1, which proves that the file holds exactly one library; with two it would be 2 and
            // ready would turn false.
            ready = std::system(command.c_str()) == 0 &&
                    providertest::sqliteValue(file, "UPDATE LIBRARY SET Path='" + name + "', Name='" + name +
                                                        "'; SELECT count(*) FROM LIBRARY WHERE Path='" + name +
                                                        "';") == "1";
        }
    }
    // An empty user database and no unfinished scan.
    void clearUserDatabase()
    {
        // SQLite's side files have to go together with their database, or a leftover log could be
        // applied to the next file of that name. Removing a file that doesn't exist is no error,
        // so the first round passes too.
        for (const char* suffix : {"", "-wal", "-shm", "-journal", "_fav", "_fav-wal", "_fav-shm", "_fav-journal"})
            fs::remove(bridge.userDatabasePath() + suffix);
        registryWrite(1, "LastScanSuccessful", "1");
    }
    BenchBridge bridge;
    bool ready = false;
};

// Times of the scan's phases, from the progress fields the GUI polls.
struct PhaseWatch
{
    // Runs on the watcher's thread until done is set. Each time is stored once, at the first poll
    // that meets its condition, in seconds since start.
    void run(SQLMidiDataProvider& provider, Clock::time_point start)
    {
        const auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
        while (!done.load())
        {
            const int phase = provider.getProgressPhase();
            if (merged < 0 && !provider.isScanningForChanges() &&
                provider.getLibrariesMerged() >= provider.getLibrariesToMerge())
                merged = seconds();
            // These tests use >= and don't exclude each other, so a phase shorter than a poll
            // isn't lost: if one poll sees 0 and the next 2, indexes and fullText are both set in
            // that pass and the phase between them counts as almost nothing.
            if (phase >= 1 && indexes < 0)
                indexes = seconds();
            if (phase >= 2 && fullText < 0)
                fullText = seconds();
            // Phase 3 gets no time of its own; it lies between fullText and analyze and is counted
            // there.
            if (phase >= 4 && analyze < 0)
                analyze = seconds();
            // The reopen starts the phases again at once: phase 5 may never
            // be seen, only the return to 0 after the statistics.
            if (analyze >= 0 && reopen < 0 && phase != 4)
                reopen = seconds();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    std::atomic<bool> done {false};
    // A value of -1 means not seen yet. These are plain doubles written by the watcher, so they
    // may be read only after its thread has been joined.
    double merged = -1, indexes = -1, fullText = -1, analyze = -1, reopen = -1;
};

void BM_FullScan(benchmark::State& state)
{
    ScanEditor editor(static_cast<int>(state.range(0)));
    if (!editor.ready)
    {
        state.SkipWithError("no generated libraries");
        return;
    }
    double sums[6] = {};
    for (auto _ : state)
    {
        state.PauseTiming();
        editor.clearUserDatabase();
        state.ResumeTiming();
        // Construction falls inside the benchmark's timing but before start, so the reported time
        // is a little more than the sum of the phases.
        SQLMidiDataProvider provider(&editor.bridge, nullptr);
        PhaseWatch watch;
        const auto start = Clock::now();
        // The thread holds references to provider and watch, so it must be joined before the round
        // ends and destroys them.
        std::thread watcher([&] { watch.run(provider, start); });
        provider.openAndScan(false);
        const double end = std::chrono::duration<double>(Clock::now() - start).count();
        watch.done.store(true);
        watcher.join();
        // merges (with listing and open), cleanup and favourites, sort
        // indexes, full-text documents, ANALYZE, reopen.
        sums[0] += watch.merged;
        // Each entry is the gap between two neighbouring times, so the six add up to end. Times of
        // 3.0, 3.5, 5.0, 9.0 and 9.4 with an end of 9.6 give 3.0, 0.5, 1.5, 4.0, 0.4 and 0.2.
        sums[1] += watch.indexes - watch.merged;
        sums[2] += watch.fullText - watch.indexes;
        sums[3] += watch.analyze - watch.fullText;
        sums[4] += watch.reopen - watch.analyze;
        sums[5] += end - watch.reopen;
        if (provider.getLibrariesMerged() != kLibraries)
            state.SkipWithError("not every library was merged");
    }
    // The names stand in the order of sums; a new phase needs an entry in both and a higher loop
    // limit.
    const char* names[] = {"merge_s", "cleanup_fav_s", "sort_index_s", "full_text_s", "analyze_s", "reopen_s"};
    for (int i = 0; i < 6; ++i)
        state.counters[names[i]] = benchmark::Counter(sums[i] / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FullScan)->Arg(40000)->Arg(200000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_RescanUnchanged(benchmark::State& state)
{
    ScanEditor editor(static_cast<int>(state.range(0)));
    if (!editor.ready)
    {
        state.SkipWithError("no generated libraries");
        return;
    }
    editor.clearUserDatabase();
    {
        // The first scan fills the database untimed, and the inner scope destroys its provider
        // before the timed rounds open the same file.
        SQLMidiDataProvider first(&editor.bridge, nullptr);
        first.openAndScan(false);
    }
    for (auto _ : state)
    {
        SQLMidiDataProvider provider(&editor.bridge, nullptr);
        provider.openAndScan(false);
        // A scan that found changes would do more than the unchanged case this figure stands for.
        if (provider.hasLibraryChangesFound())
            state.SkipWithError("the rescan found changes");
    }
}
BENCHMARK(BM_RescanUnchanged)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildFilterColumns(benchmark::State& state)
{
    const std::string& prepared = preparedGrooveDatabase(200000);
    BenchBridge bridge;
    fs::create_directories(fs::path(bridge.coreDatabasePath()).parent_path());
    {
        SQLMidiConnection core(bridge.coreDatabasePath(), nullptr);
        core.open(0, 0, true);
        core.close();
    }
    if (prepared.empty())
    {
        state.SkipWithError("no prepared database");
        return;
    }
    // The provider works on a copy, so the prepared database stays as it is for the other
    // benchmarks. The check above has to come first, as copying from an empty path throws.
    fs::copy_file(prepared, bridge.userDatabasePath());
    SQLMidiDataProvider provider(&bridge, nullptr);
    provider.openAndScan(true);
    for (auto _ : state)
    {
        provider.buildFilterColumns();
        provider.resetVisibleFilterColumns();
        benchmark::DoNotOptimize(provider.getVisibleFilterColumns().size());
    }
    state.counters["columns"] = static_cast<double>(provider.getAllFilterColumns().size());
}
BENCHMARK(BM_BuildFilterColumns)->Unit(benchmark::kMillisecond);

} // namespace
