// Groove database throughput: a rebound prepared lookup by id on a database
// of 200,000 grooves, pending inserts in one run against single runs, and the
// writable open of an existing database.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/database/BenchScratch.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLQuery.h"

namespace {

constexpr int kGrooveCount = 200000;
constexpr int kInsertCount = 10000;

// 200,000 generated grooves, each with a file name of its own, spread over
// 500 folders of one library.
const std::string& largeDatabase()
{
    static const std::string path = [] {
        const std::string file = scratchFolder() + "/large.db";
        SQLMidiConnection connection(file, nullptr);
        if (connection.open(0, 0, true) != 0)
            return std::string();
        connection.appendPendingSql(
            "INSERT INTO LIBRARY(Name, FormattedName, Version, Path) values('Generated', 'Generated', '1.0', 'gen');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<500) "
            "INSERT INTO PATHS(Path) SELECT 'Folder ' || i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<200000) "
            "INSERT INTO FILENAMES(Name) SELECT 'Groove ' || i || '.mid' FROM n;"
            "INSERT INTO MIDIENTITY(Name, FilenameID, PathID, LibraryID, Tempo, Intensity, Intensity2, Length, "
            "TimeSigID, ResolutionID, GenreID) SELECT 'Groove ' || ID, ID, 1 + ID % 500, 1, 60 + ID % 140, ID % 100, "
            "ID % 37, 4 + ID % 8, 3, 3, 1 FROM FILENAMES;");
        if (connection.runPendingSql(false) != 0)
            return std::string();
        connection.close();
        return file;
    }();
    return path;
}

void BM_ReboundSelectById(benchmark::State& state)
{
    if (largeDatabase().empty())
    {
        state.SkipWithError("could not build the database");
        return;
    }
    SQLMidiConnection connection(largeDatabase(), nullptr);
    connection.open(1, 1, true);
    SQLQuery byId("SELECT MIDIENTITY.ID, MIDIENTITY.Name, FILENAMES.Name, PATHS.Path, Tempo, Intensity "
                  "FROM MIDIENTITY JOIN FILENAMES ON FILENAMES.ID=FilenameID JOIN PATHS ON PATHS.ID=PathID "
                  "WHERE MIDIENTITY.ID = ?");
    std::vector<ResultRow> rows;
    uint32_t seed = 1;
    for (auto _ : state)
    {
        seed = seed * 1664525u + 1013904223u;
        byId.setBindText(std::to_string(1 + (seed >> 8) % kGrooveCount));
        rows.clear();
        byId.execute(&connection, &rows, nullptr);
        benchmark::DoNotOptimize(rows.data());
    }
    if (rows.size() != 1)
        state.SkipWithError("lookup found no row");
    state.SetItemsProcessed(state.iterations());
    connection.close();
}
BENCHMARK(BM_ReboundSelectById);

// state.range(0): 1 = all inserts in one run, 0 = one run per insert.
void BM_PendingInserts(benchmark::State& state)
{
    const bool oneRun = state.range(0) != 0;
    const std::string file = scratchFolder() + (oneRun ? "/inserts-one.db" : "/inserts-single.db");
    SQLMidiConnection connection(file, nullptr);
    if (connection.open(0, 0, true) != 0)
    {
        state.SkipWithError("could not open the database");
        return;
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kInsertCount; ++i)
        {
            connection.appendPendingStatement("INSERT INTO HEADER(Name) values(?);", {"Header " + std::to_string(i)});
            if (!oneRun)
                connection.runPendingSql(false);
        }
        if (oneRun)
            connection.runPendingSql(false);
        state.PauseTiming();
        connection.setPendingSql("DELETE FROM HEADER;");
        connection.runPendingSql(false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kInsertCount);
    connection.close();
}
BENCHMARK(BM_PendingInserts)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

// state.range(0): 1 = with the quick check, 0 = without.
void BM_WritableOpenOfExistingDatabase(benchmark::State& state)
{
    if (largeDatabase().empty())
    {
        state.SkipWithError("could not build the database");
        return;
    }
    const bool check = state.range(0) != 0;
    for (auto _ : state)
    {
        SQLMidiConnection connection(largeDatabase(), nullptr);
        if (connection.open(0, 0, !check) != 0)
            state.SkipWithError("open failed");
        connection.close();
    }
}
BENCHMARK(BM_WritableOpenOfExistingDatabase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
