// Record maintenance on the generated 200,000-groove database (20 libraries
// of 10,000 grooves, written by make_groove_db.py, with its search data):
// 10,000 favourites marked, the cleanup after one library is removed (sort
// indexes dropped, as during a library scan), the export of one library,
// the song-part candidates of one groove and the tag copy between two
// libraries, with the refresh of 10,000 search documents it ends with.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/database/BenchScratch.h"
#include "database/GrooveMaintenance.h"
#include "database/LibraryTagCopy.h"
#include "database/SQLMidiConnection.h"

namespace {

// Times bulk operations of the connection against one generated database. Each benchmark opens its
// own connection through openDatabase, does its setup outside the timed part, checks the result of
// each timed call and closes the connection at the end. The cleanup benchmark works on a scratch
// copy; the others open the prepared file itself, so what they write stays there for whichever
// runs next.
constexpr int kGrooves = 200000;

const std::string& database()
{
    return preparedGrooveDatabase(kGrooves);
}

// A connection on the database with its default ids loaded; null when the
// database could not be made.
std::unique_ptr<SQLMidiConnection> openDatabase(benchmark::State& state, const std::string& file)
{
    auto connection = std::make_unique<SQLMidiConnection>(file, nullptr);
    // The name is tested first, so open is never called for a database that could not be made.
    if (file.empty() || connection->open(0, 0, true) != 0)
    {
        // The skip is recorded here, so callers only have to return on null.
        state.SkipWithError("no database");
        return nullptr;
    }
    connection->loadDefaultIds(false);
    return connection;
}

void BM_MarkTenThousandFavorites(benchmark::State& state)
{
    auto connection = openDatabase(state, database());
    if (!connection)
        return;
    connection->runPendingSql(false);
    // One id in twenty is taken: with ids 1 to 200,000 that is 20, 40, 60 and so on, 10,000
    // grooves. The column order matters, because the loop below fills each entry by position.
    connection->setPendingSql("SELECT P.Path, F.Name, L.Path FROM MIDIENTITY M JOIN PATHS P ON P.ID = M.PathID"
                              " JOIN FILENAMES F ON F.ID = M.FilenameID JOIN LIBRARY L ON L.ID = M.LibraryID"
                              " WHERE M.ID % 20 = 0");
    connection->runPendingSql(false);
    std::vector<FavoriteEntry> entries;
    for (const ResultRow& row : connection->resultRows)
        entries.push_back({row.values[0], row.values[1], row.values[2], 0});
    for (auto _ : state)
    {
        // The reset is kept out of the measured time. Without it, every iteration after the first
        // would mark grooves that are favourites already.
        state.PauseTiming();
        connection->setPendingSql("UPDATE MIDIENTITY SET Favorite = 0 WHERE Favorite = 1");
        connection->runPendingSql(false);
        state.ResumeTiming();
        if (connection->markFavorites(entries) != 0)
            state.SkipWithError("marking failed");
    }
    state.counters["entries"] = static_cast<double>(entries.size());
    connection->close();
}
BENCHMARK(BM_MarkTenThousandFavorites)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CleanupAfterRemovingALibrary(benchmark::State& state)
{
    const std::string copy = scratchFolder() + "/cleanup.db";
    for (auto _ : state)
    {
        state.PauseTiming();
        // Every iteration needs a new copy, because the removal and the cleanup change the file.
        // Overwriting is required from the second iteration on, when the previous copy is still
        // there.
        std::filesystem::copy_file(database(), copy, std::filesystem::copy_options::overwrite_existing);
        auto connection = openDatabase(state, copy);
        if (!connection)
            return;
        // Dropping the indexes and removing the library are preparation; only
        // cleanupUnreferencedRows is timed.
        connection->dropSortIndexes();
        connection->removeLibraryByPath("_MRV2MIDI_7");
        state.ResumeTiming();
        if (GrooveMaintenance(*connection).cleanupUnreferencedRows() != 0)
            state.SkipWithError("cleanup failed");
        // The connection must be closed before the next iteration copies over its file. Timing is
        // resumed afterwards because the next iteration begins by pausing it.
        state.PauseTiming();
        connection->close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CleanupAfterRemovingALibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportTenThousandGrooveLibrary(benchmark::State& state)
{
    auto connection = openDatabase(state, database());
    if (!connection)
        return;
    const std::string target = scratchFolder() + "/midiDB";
    for (auto _ : state)
    {
        const LibraryExportResult result = connection->exportLibraryDatabase(target, "_MRV2MIDI_5");
        // The expected count is one library's share, 200,000 / 20 = 10,000, so it has to follow
        // any change of kGrooves.
        if (!result.ok || result.grooves != 10000)
            state.SkipWithError("export failed");
    }
    connection->close();
}
BENCHMARK(BM_ExportTenThousandGrooveLibrary)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CandidatesByIntensity(benchmark::State& state)
{
    auto connection = openDatabase(state, database());
    if (!connection)
        return;
    int64_t groove = 1;
    size_t found = 0;
    for (auto _ : state)
    {
        found += connection->getCandidatesByIntensity(std::to_string(groove), 0, 20).size();
        groove = groove % kGrooves + 7919;   // a prime stride over the grooves
    }
    // kAvgIterations divides the total by the iterations: 3,000 candidates found in 200 calls
    // would show as 15.
    state.counters["candidates"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
    connection->close();
}
BENCHMARK(BM_CandidatesByIntensity)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_CopyTagsBetweenTenThousandGrooveLibraries(benchmark::State& state)
{
    auto connection = openDatabase(state, database());
    if (!connection)
        return;
    // Both ids are looked up once, before the loop, so the timing covers the copy alone.
    const std::string source = connection->getLibraryByPath("_MRV2MIDI_3").id;
    const std::string target = connection->getLibraryByPath("_MRV2MIDI_4").id;
    for (auto _ : state)
    {
        // Nothing is undone between iterations, so the second and third copy meet a target that
        // has already received these tags. True means success here, unlike the calls that return
        // 0.
        if (!groovedb::copyLibraryTags(*connection, source, target))
            state.SkipWithError("copy failed");
    }
    connection->close();
}
BENCHMARK(BM_CopyTagsBetweenTenThousandGrooveLibraries)->Unit(benchmark::kMillisecond)->Iterations(3);

// The part of the tag copy that rewrites the target's search documents.
void BM_RefreshDocumentsOfTenThousandGrooves(benchmark::State& state)
{
    auto connection = openDatabase(state, database());
    if (!connection)
        return;
    FullTextRefresh library;
    // The closing slash ends the folder name, so a prefix match cannot take in a name such as
    // _MRV2MIDI_40. This is the target library of the tag copy above, which makes the two times
    // comparable.
    library.folderPrefixes.push_back("_MRV2MIDI_4/");
    for (auto _ : state)
    {
        if (connection->refreshFullText(library) != 0)
            state.SkipWithError("refresh failed");
    }
    connection->close();
}
BENCHMARK(BM_RefreshDocumentsOfTenThousandGrooves)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
