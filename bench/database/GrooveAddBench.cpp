// Adding grooves and matching tapped rhythms: the analysis plus add of
// Debian's mma grooves repeated up to 5,000 files (library add queued in
// one run, user add with a savepoint per groove), makeHitPatterns per bar,
// and matchHitPatterns on generated databases of 40,000 and 200,000 grooves
// for one-bar and two-bar queries.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

#include "bench/database/BenchScratch.h"
#include "database/HitPattern.h"
#include "kit/KitPieceProvider.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "kit/PieceVendor.h"
#include "database/HitPatternMaker.h"
#include "database/SQLMidiConnection.h"

namespace {

constexpr int kFiles = 5000;

struct Grooves
{
    KitPieceProvider provider;
    std::vector<std::unique_ptr<MidiFile>> files;
    std::vector<std::string> names;
};

Grooves& mmaGrooves()
{
    static Grooves g;
    static bool loaded = false;
    if (loaded)
        return g;
    loaded = true;
    g.provider.readVendorList();
    std::error_code ignored;
    for (const char* folder : {"/usr/share/mma", "/usr/share/doc/mma"})
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
        {
            if (entry.path().extension() != ".mid")
                continue;
            auto file = std::make_unique<MidiFile>();
            if (file->Read(entry.path().c_str()) == 1)
            {
                g.files.push_back(std::move(file));
                g.names.push_back(entry.path().filename().string());
            }
        }
    }
    return g;
}

std::unique_ptr<SQLMidiConnection> freshDatabase(const std::string& name)
{
    const std::string file = scratchFolder() + "/" + name;
    std::filesystem::remove(file);
    auto connection = std::make_unique<SQLMidiConnection>(file, nullptr);
    if (connection->open(0, 0, true) != 0)
        return nullptr;
    connection->queueLibraryUpsert("Lib", "1");
    connection->runPendingSql(false);
    connection->loadDefaultIds(false);
    connection->loadKitPieces(mmaGrooves().provider.getVendor(0));
    return connection;
}

void addFiles(benchmark::State& state, bool user)
{
    Grooves& g = mmaGrooves();
    if (g.files.empty())
    {
        state.SkipWithError("no mma grooves");
        return;
    }
    const PieceVendor& mapping = *g.provider.getVendor(0);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto connection = freshDatabase(user ? "user-add.db" : "library-add.db");
        state.ResumeTiming();
        for (int i = 0; i < kFiles; ++i)
        {
            const size_t k = static_cast<size_t>(i) % g.files.size();
            const std::string folder = "Copy" + std::to_string(i / static_cast<int>(g.files.size())) + "/";
            if (user)
                connection->addUserGroove(g.names[k], folder, g.names[k], "Lib", "", "H", "", *g.files[k], mapping,
                                          g.provider, true, {}, {}, false, "", "0");
            else
                connection->addLibraryGroove(g.names[k], folder, g.names[k], "Lib", "1", "H", "", *g.files[k],
                                             mapping, g.provider, true, {}, {}, true, "", "");
        }
        if (!user)
            connection->runPendingSql(false);
        state.PauseTiming();
        connection->close();
        state.ResumeTiming();
    }
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(kFiles) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

void BM_LibraryAdd(benchmark::State& state) { addFiles(state, false); }
void BM_UserAdd(benchmark::State& state) { addFiles(state, true); }
BENCHMARK(BM_LibraryAdd)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_UserAdd)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_MakeHitPatternsPerBar(benchmark::State& state)
{
    Grooves& g = mmaGrooves();
    if (g.files.empty())
    {
        state.SkipWithError("no mma grooves");
        return;
    }
    std::unique_ptr<MidiLoop> loop = g.files[0]->toMidiLoop(false);
    const PieceParser* group = g.provider.getVendor(0)->getPiece(4);
    const HitPatternMaker hitPatterns(nullptr);
    const float bar = static_cast<float>(loop->barLength());
    const int bars = std::max(1, static_cast<int>(loop->length / bar));
    int b = 0;
    for (auto _ : state)
    {
        auto pattern = hitPatterns.makeHitPatterns(*loop, group, static_cast<float>(b) * bar,
                                                   static_cast<float>(b + 1) * bar);
        benchmark::DoNotOptimize(pattern);
        b = (b + 1) % bars;
    }
}
BENCHMARK(BM_MakeHitPatternsPerBar);

const std::string& matchDatabase(int grooves)
{
    static std::map<int, std::string> files;
    auto found = files.find(grooves);
    if (found != files.end())
        return found->second;
    return files.emplace(grooves, generateGrooveDatabase("match-" + std::to_string(grooves) + ".db", grooves))
        .first->second;
}

// Groups 4 to 19 play in the generated grooves; 4 and 5 stand for kick and
// snare, 6 leads.
void BM_MatchHitPatterns(benchmark::State& state)
{
    const std::string& file = matchDatabase(static_cast<int>(state.range(0)));
    if (file.empty())
    {
        state.SkipWithError("no database");
        return;
    }
    const int bars = static_cast<int>(state.range(1));
    SQLMidiConnection connection(file, nullptr);
    connection.open(0, 0, true);
    std::vector<std::vector<std::string>> patterns(20, std::vector<std::string>(static_cast<size_t>(bars),
                                                                                std::string(32, '0')));
    for (int b = 0; b < bars; ++b)
    {
        patterns[4][static_cast<size_t>(b)] = groovedb::patternText((int64_t {1} << 31) | (1 << 15) | (1 << 11), 32);
        patterns[5][static_cast<size_t>(b)] = groovedb::patternText((1 << 23) | (1 << 7), 32);
        patterns[6][static_cast<size_t>(b)] = groovedb::patternText(0xAAAAAAAA, 32);
    }
    size_t found = 0;
    for (auto _ : state)
    {
        std::vector<RhythmMatch> results;
        connection.matchHitPatterns(32.0f, 4, 5, 6, patterns, bars, {}, results);
        found = results.size();
    }
    state.counters["candidates"] = static_cast<double>(found);
    connection.close();
}
BENCHMARK(BM_MatchHitPatterns)
    ->Args({40000, 1})
    ->Args({40000, 2})
    ->Args({200000, 1})
    ->Args({200000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
