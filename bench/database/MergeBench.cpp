// Merging installed libraries into a user database as the library scan does:
// 20 library databases of 2,000 grooves (40,000 in all, libraries 1-20) or
// of 10,000 grooves (200,000, libraries 21-40), written by make_groove_db.py,
// each replaced in one unit after the sort indexes are dropped; then the
// sort indexes, the search data and ANALYZE, each reported on its own, and a
// second merge of the same files that must insert nothing. Also the
// replacement of one 10,000-groove library inside a 200,000-groove database.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <stdlib.h>

#include "bench/database/BenchScratch.h"
#include "database/SQLMidiConnection.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLibraries = 20;

struct LibrarySet
{
    std::vector<std::string> files;
    std::vector<std::string> paths;   // LIBRARY.Path of each
};

// 20 library databases of perLibrary grooves each, numbered from first.
const LibrarySet& librarySet(int perLibrary, int first)
{
    static std::map<int, LibrarySet> sets;
    auto found = sets.find(perLibrary);
    if (found != sets.end())
        return found->second;
    LibrarySet set;
    for (int library = first; library < first + kLibraries; ++library)
    {
        const std::string file = scratchFolder() + "/library-" + std::to_string(library) + ".db";
        const std::string command = std::string("/usr/bin/python3 '") + MAROVIA_GROOVE_GENERATOR + "' '" + file
                                    + "' --grooves " + std::to_string(perLibrary)
                                    + " --libraries 1 --folders 25 --first-library " + std::to_string(library)
                                    + " --seed " + std::to_string(library);
        if (system(command.c_str()) != 0)
            return sets.emplace(perLibrary, LibrarySet {}).first->second;
        set.files.push_back(file);
        set.paths.push_back("_MRV2MIDI_" + std::to_string(library));
    }
    return sets.emplace(perLibrary, std::move(set)).first->second;
}

const LibrarySet& smallSet()
{
    return librarySet(2000, 1);
}

const LibrarySet& largeSet()
{
    return librarySet(10000, 21);
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Phases
{
    double merge = 0, sortIndexes = 0, fullText = 0, analyze = 0, secondMerge = 0;
    bool ok = true;
};

// The scan on an open connection: indexes dropped, every library replaced,
// indexes, search data and statistics rebuilt, then the same files merged again.
Phases scan(SQLMidiConnection& connection, const LibrarySet& set)
{
    Phases phases;
    connection.dropSortIndexes();
    auto start = Clock::now();
    for (size_t i = 0; i < set.files.size(); ++i)
        phases.ok = connection.replaceLibraryFromDatabase(set.files[i], set.paths[i]) && phases.ok;
    phases.merge = secondsSince(start);
    start = Clock::now();
    connection.createSortIndexes();
    phases.sortIndexes = secondsSince(start);
    start = Clock::now();
    phases.ok = connection.rebuildFullText() == 0 && phases.ok;
    phases.fullText = secondsSince(start);
    start = Clock::now();
    connection.analyze();
    phases.analyze = secondsSince(start);
    start = Clock::now();
    for (const std::string& file : set.files)
        phases.ok = connection.mergeLibraryDatabase(file.c_str()) && phases.ok;
    phases.secondMerge = secondsSince(start);
    return phases;
}

std::string freshCopy(const std::string& from, const std::string& name)
{
    const std::string to = scratchFolder() + "/" + name;
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(to + suffix);
    if (!from.empty())
        std::filesystem::copy_file(from, to);
    return to;
}

// A user database that holds the whole set, scanned once per program.
const std::string& holding(const LibrarySet& set, const char* name)
{
    static std::map<std::string, std::string> files;
    auto found = files.find(name);
    if (found != files.end())
        return found->second;
    std::string file = freshCopy("", name);
    SQLMidiConnection connection(file, nullptr);
    if (set.files.empty() || connection.open(0, 0, true) != 0 || !scan(connection, set).ok)
        file.clear();
    connection.close();
    return files.emplace(name, file).first->second;
}

// state.range(0): 0 the 40,000 grooves, 1 the 200,000; state.range(1): 0 into
// an empty database, 1 into one that holds the other set.
void BM_LibraryScan(benchmark::State& state)
{
    const bool large = state.range(0) == 1;
    const LibrarySet& set = large ? largeSet() : smallSet();
    std::string base;
    if (state.range(1) == 1)
    {
        base = large ? holding(smallSet(), "holding-40000.db") : holding(largeSet(), "holding-200000.db");
        if (base.empty())
        {
            state.SkipWithError("no base database");
            return;
        }
    }
    if (set.files.empty())
    {
        state.SkipWithError("no library databases");
        return;
    }
    Phases phases;
    for (auto _ : state)
    {
        const std::string file = freshCopy(base, "scan.db");
        SQLMidiConnection connection(file, nullptr);
        if (connection.open(0, 0, true) != 0)
        {
            state.SkipWithError("cannot open");
            return;
        }
        phases = scan(connection, set);
        connection.close();
        state.SetIterationTime(phases.merge);
        if (!phases.ok)
            state.SkipWithError("a merge failed");
    }
    state.counters["merge_s"] = phases.merge;
    state.counters["sort_indexes_s"] = phases.sortIndexes;
    state.counters["full_text_s"] = phases.fullText;
    state.counters["analyze_s"] = phases.analyze;
    state.counters["second_merge_s"] = phases.secondMerge;
}
BENCHMARK(BM_LibraryScan)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// One 10,000-groove library replaced in a database of 200,000 grooves, sort
// indexes dropped first as the scan does.
void BM_ReplaceOneLibrary(benchmark::State& state)
{
    const LibrarySet& set = largeSet();
    const std::string& base = holding(set, "holding-200000.db");
    if (base.empty())
    {
        state.SkipWithError("no base database");
        return;
    }
    for (auto _ : state)
    {
        const std::string file = freshCopy(base, "replace.db");
        SQLMidiConnection connection(file, nullptr);
        if (connection.open(0, 0, true) != 0)
        {
            state.SkipWithError("cannot open");
            return;
        }
        connection.dropSortIndexes();
        const auto start = Clock::now();
        if (!connection.replaceLibraryFromDatabase(set.files[5], set.paths[5]))
            state.SkipWithError("replace failed");
        state.SetIterationTime(secondsSince(start));
        connection.close();
    }
}
BENCHMARK(BM_ReplaceOneLibrary)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
