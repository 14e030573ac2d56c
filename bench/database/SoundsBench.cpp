// The sounds database at 20,000 and 100,000 sounds written by
// make_sounds_db.py and merged into a new database: the first page (200
// rows) of a search for a table of query shapes (p50 and p95), the five
// filter-list passes, the merge of a 10,000-sound library and the rebuild of
// the full-text index.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

#include "bench/database/BenchScratch.h"
#include "database/SQLSoundsConnection.h"

namespace {

using Clock = std::chrono::steady_clock;

// libraries x positions x drums x 4 tools x 2 snare settings.
std::string makeSounds(const std::string& name, int libraries, int first, int positions, int drums)
{
    const std::string file = scratchFolder() + "/" + name;
    const std::string command = std::string("/usr/bin/python3 '") + MAROVIA_SOUNDS_GENERATOR + "' '" + file
                                + "' --libraries " + std::to_string(libraries) + " --first-library "
                                + std::to_string(first) + " --positions " + std::to_string(positions)
                                + " --drums " + std::to_string(drums) + " --seed " + std::to_string(first);
    return system(command.c_str()) == 0 ? file : std::string();
}

// A searchable database of that many sounds (20,000 or 100,000), made once.
SQLSoundsConnection* database(int sounds)
{
    static std::map<int, std::unique_ptr<SQLSoundsConnection>> open;
    if (auto found = open.find(sounds); found != open.end())
        return found->second.get();
    const int libraries = sounds / 4000;   // 25 positions x 20 drums x 8 per library
    const std::string source = makeSounds("source-" + std::to_string(sounds) + ".db", libraries, 1, 25, 20);
    auto connection = std::make_unique<SQLSoundsConnection>(scratchFolder() + "/sounds-" + std::to_string(sounds)
                                                            + ".db");
    if (source.empty() || connection->open(0, 0, true) != 0 || !connection->mergeLibraryDatabase(source, false)
        || connection->rebuildFullTextIndex() != 0)
        return nullptr;
    return open.emplace(sounds, std::move(connection)).first->second.get();
}

// Query shapes: 0 everything, 1 one tag, 2 a tag with two libraries and an
// excluded genre, 3 excluded tags and kit piece, 4 a manufacturer sort (the
// page cut after the joins).
SoundQuery shape(int which, int& sortColumn)
{
    SoundQuery query;
    sortColumn = -1;
    switch (which)
    {
    case 1: query.tagIds = {"2"}; break;
    case 2:
        query.tagIds = {"3"};
        query.libraryIds = {"1", "2"};
        query.excludedGenreIds = {"1"};
        break;
    case 3:
        query.excludedTagIds = {"1", "4"};
        query.excludedKitPieceIds = {"2"};
        break;
    case 4: sortColumn = 18; break;
    default: break;
    }
    return query;
}

void BM_SoundsFirstPage(benchmark::State& state)
{
    SQLSoundsConnection* connection = database(static_cast<int>(state.range(0)));
    if (connection == nullptr)
    {
        state.SkipWithError("no database");
        return;
    }
    int sortColumn = -1;
    const SoundQuery query = shape(static_cast<int>(state.range(1)), sortColumn);
    connection->setSortOrder(sortColumn, 0);
    std::vector<double> times;
    for (auto _ : state)
    {
        connection->pageSize = 200;
        connection->pageOffset = 0;
        const auto start = Clock::now();
        connection->search(query, false);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000.0);
        benchmark::DoNotOptimize(connection->resultRows.size());
    }
    std::sort(times.begin(), times.end());
    auto at = [&](double q) { return times[static_cast<size_t>(q * static_cast<double>(times.size() - 1))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
}
BENCHMARK(BM_SoundsFirstPage)
    ->ArgsProduct({{20000, 100000}, {0, 1, 2, 3, 4}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SoundsFilterLists(benchmark::State& state)
{
    SQLSoundsConnection* connection = database(static_cast<int>(state.range(0)));
    if (connection == nullptr)
    {
        state.SkipWithError("no database");
        return;
    }
    SoundQuery query;
    query.libraryIds = {"2"};
    query.tagIds = {"3"};
    for (auto _ : state)
        benchmark::DoNotOptimize(connection->getFilterLists(query).tagIds.size());
}
BENCHMARK(BM_SoundsFilterLists)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SoundsRebuildFullTextIndex(benchmark::State& state)
{
    SQLSoundsConnection* connection = database(static_cast<int>(state.range(0)));
    if (connection == nullptr)
    {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(connection->rebuildFullTextIndex());
}
BENCHMARK(BM_SoundsRebuildFullTextIndex)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One library of 10,000 sounds (25 positions x 50 drums x 8) merged into a
// database of the given size; each iteration merges into a fresh copy.
void BM_SoundsMergeLibrary(benchmark::State& state)
{
    static const std::string library = makeSounds("library-10000.db", 1, 90, 25, 50);
    SQLSoundsConnection* connection = database(static_cast<int>(state.range(0)));
    if (connection == nullptr || library.empty())
    {
        state.SkipWithError("no database");
        return;
    }
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string copy = scratchFolder() + "/merge-" + std::to_string(round++) + ".db";
        const std::string command = "sqlite3 '" + connection->filePath() + "' \".backup '" + copy + "'\"";
        const bool copied = system(command.c_str()) == 0;
        SQLSoundsConnection target(copy);
        const bool opened = copied && target.open(0, 0, true) == 0;
        state.ResumeTiming();
        if (!opened || !target.mergeLibraryDatabase(library, false))
            state.SkipWithError("merge failed");
        state.PauseTiming();
        target.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SoundsMergeLibrary)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
