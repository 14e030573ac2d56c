// The MIDI import walks: a user folder of the mma package's grooves copied
// up to 2,000 files, imported in one savepoint through the job's connection
// (files per second), and the same tree walked as a library folder with its
// queued statements run.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/provider/ProviderBenchShapes.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"

namespace {

namespace fs = std::filesystem;

// 2,000 copies of the mma grooves in folders of 100 below root.
void fillGrooveTree(const std::string& root, int files)
{
    std::vector<fs::path> sources;
    // The iterator throws if the folder does not exist. If it exists but holds no .mid files, the
    // list stays empty and the copy loop below ends at once, which also avoids a remainder by
    // zero.
    for (const auto& entry : fs::recursive_directory_iterator("/usr/share/mma"))
        if (entry.path().extension() == ".mid")
            sources.push_back(entry.path());
    for (int i = 0; i < files && !sources.empty(); ++i)
    {
        // Integer division groups the files by hundreds: file 1234 goes to Set12, and 2,000 files
        // fill Set0 to Set19.
        const fs::path folder = fs::path(root) / ("Set" + std::to_string(i / 100));
        fs::create_directories(folder);
        // The sources are reused in turn: with 300 of them, file 650 is a copy of source 50. The
        // running number in the target name keeps repeated copies apart.
        fs::copy_file(sources[static_cast<size_t>(i) % sources.size()], folder / ("g" + std::to_string(i) + ".mid"),
                      fs::copy_options::overwrite_existing);
    }
}

void BM_UserFolderImport(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        // Each round gets cleared settings, a new database and a new tree, so the import does not
        // meet files from the round before. All of this happens with the timer paused.
        state.PauseTiming();
        providertest::clearProviderSettings();
        BenchBridge bridge;
        const std::string database = bridge.root.file("user.db");
        providertest::makeGrooveDatabase(database, 4);
        const std::string folder = bridge.root.file("Mine");
        fillGrooveTree(folder, files);
        providertest::SearchingProvider provider(&bridge, nullptr);
        if (!provider.useUserDatabase(database))
        {
            state.SkipWithError("no database");
            return;
        }
        provider.loadKitPieces();
        // The reference is taken only after useUserDatabase has succeeded, and it belongs to the
        // provider, so it must not outlive it.
        SQLMidiConnection& c = *provider.getUserConnection();
        state.ResumeTiming();
        // In SQLite an outermost savepoint opens a transaction and its release commits it. The
        // import's inserts thus share one commit instead of paying for one each, and since the
        // release is timed, so is that commit.
        c.savepoint("BENCH_IMPORT");
        provider.importUserMidiFolder(folder, folder, "Mine", &c);
        c.release("BENCH_IMPORT");
        state.PauseTiming();
        state.counters["files_per_s"] = benchmark::Counter(provider.getImportedFileCount(), benchmark::Counter::kIsRate);
        provider.stopThreads();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UserFolderImport)->Arg(2000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibraryWalk(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        providertest::clearProviderSettings();
        BenchBridge bridge;
        const std::string database = bridge.root.file("user.db");
        providertest::makeGrooveDatabase(database, 4);
        // The tree goes below the bridge's MIDI library, in a folder whose name must match the
        // entry in tickedFolders.
        const std::string library = bridge.midiLibrary + "/Bench";
        fillGrooveTree(library, files);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the walk can read it. It names three groups: note 36, note 38, and
        // notes 42 and 46 together.
        std::ofstream(library + "/instrumentgroups") << "Product \"Bench\"\nname \"Kick\" {\n note 36\n}\n"
                                                        "name \"Snare\" {\n note 38\n}\n"
                                                        "name \"Hihat\" {\n note 42\n note 46\n}\n";
        bridge.tickedFolders = {"Bench"};
        providertest::SearchingProvider provider(&bridge, nullptr);
        if (!provider.useUserDatabase(database))
        {
            state.SkipWithError("no database");
            return;
        }
        provider.loadKitPieces();
        state.ResumeTiming();
        provider.importLibraryMidiFolders();
        // The walk leaves statements queued on the connection. Running them inside the timed part
        // makes the result include the database writes and not just the reading of the files.
        provider.getUserConnection()->runPendingSql(false);
        state.PauseTiming();
        state.counters["files_per_s"] = benchmark::Counter(provider.getImportedFileCount(), benchmark::Counter::kIsRate);
        provider.stopThreads();
        state.ResumeTiming();
    }
}
// The fixed count of 2 also limits the untimed work, since every round copies the 2,000 files
// again.
BENCHMARK(BM_LibraryWalk)->Arg(2000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
