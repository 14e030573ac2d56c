// The groove browser's queries at 200,000 grooves (the large library of
// bench/library: the default library's grooves, varied, in 20 libraries,
// merged by the provider's scan): the first page of a background search,
// from the call to the last row of the page at the listener, for no filter,
// common and rare filters and the sorted columns; the availability of the
// filter values after a click; each as p50 and p95 of 50 runs on one
// connection (warm), and on a new connection per run (new_connection_*);
// and the build of the in-memory indexes a cold first page and a cold tap
// search wait for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/database/BenchScratch.h"
#include "bench/library/LargeLibrary.h"
#include "database/GrooveIndex.h"
#include "database/RhythmPatternIndex.h"
#include "database/SQLMidiConnection.h"

#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPage = 200;
constexpr int kRuns = 50;

// A scratch copy of the merged user database: the searches open it as the
// provider does (writable), which must not touch the cache.
const std::string& userDatabase()
{
    static const std::string copy = [] {
        const benchlib::LargeLibrary* library = benchlib::largeLibrary();
        if (library == nullptr)
            return std::string();
        const std::string file = scratchFolder() + "/user-200k.db";
        std::error_code error;
        std::filesystem::copy_file(library->userDatabase(benchlib::kLibraryCount), file, std::filesystem::copy_options::overwrite_existing,
                                   error);
        return error ? std::string() : file;
    }();
    return copy;
}

class PageListener : public SQLConnectionCallbackListener
{
public:
    void reset()
    {
        rows = 0;
        done.store(false, std::memory_order_release);
    }
    int onRow(int, const char* const*, const char* const*) override
    {
        if (++rows == kPage)
            pageAt = Clock::now();
        return 0;
    }
    int collectRow(void*, int columnCount, char** values, char** names) override
    {
        return onRow(columnCount, values, names);
    }
    int onRowChanged(int, const char*, const char*, int64_t) override { return 0; }
    void onExecuteDone() override
    {
        endAt = Clock::now();
        done.store(true, std::memory_order_release);
    }
    void waitUntilDone(const SQLConnection& connection) const
    {
        while (!done.load(std::memory_order_acquire) || connection.executing.load(std::memory_order_acquire)
               || !connection.idle.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    int rows = 0;
    Clock::time_point pageAt, endAt;
    std::atomic<bool> done {false};
};

std::unique_ptr<SQLMidiConnection> openUserDatabase()
{
    const std::string& file = userDatabase();
    if (file.empty())
        return nullptr;
    auto connection = std::make_unique<SQLMidiConnection>(file, nullptr);
    if (connection->open(0, 0, true) != 0)
        return nullptr;
    return connection;
}

// An id of the user database by name.
std::string idOf(SQLMidiConnection& connection, const std::string& sql)
{
    connection.clearResultRows();
    connection.setPendingSql(sql);
    connection.runPendingSql(false);
    return connection.resultRows.empty() ? std::string() : connection.resultRows.front().values.at(0);
}

struct Shape
{
    const char* label;
    int sortColumn;
    GrooveQuery filter;
};

// The browser's filters: the editor's tempo, no reference time signature.
std::vector<Shape> shapes(SQLMidiConnection& connection)
{
    const std::string rock = idOf(connection, "select ID from GENRE where Name = 'Rock'");
    const std::string gospel = idOf(connection, "select ID from GENRE where Name = 'Gospel'");
    const std::string fourFour = idOf(connection, "select ID from TIMESIGS where Name = '4/4'");
    const std::string beat = idOf(connection, "select ID from TAGS where Name = 'Beat'");
    const std::string fill = idOf(connection, "select ID from TAGS where Name = 'Fill'");
    std::vector<Shape> list(8);
    list[0] = {"no filter", -1, {}};
    list[1] = {"genre Rock", -1, {}};
    list[1].filter.genreIds = {rock};
    list[2] = {"Rock, 4/4, Beat", -1, {}};
    list[2].filter.genreIds = {rock};
    list[2].filter.timeSigIds = {fourFour};
    list[2].filter.tagIds = {beat};
    list[3] = {"tag Fill", -1, {}};
    list[3].filter.tagIds = {fill};
    list[4] = {"rare genre (Gospel)", -1, {}};
    list[4].filter.genreIds = {gospel};
    list[5] = {"sorted by name", 0, {}};
    list[6] = {"sorted by library", 1, {}};
    list[7] = {"Rock without Fill, sorted by tempo", 3, {}};
    list[7].filter.genreIds = {rock};
    list[7].filter.excludedTagIds = {fill};
    for (Shape& shape : list)
        shape.filter.tempo = "120";
    return list;
}

void reportPercentiles(benchmark::State& state, const char* prefix, std::vector<double> milliseconds)
{
    if (milliseconds.empty())
        return;
    std::sort(milliseconds.begin(), milliseconds.end());
    auto at = [&](double share) {
        return milliseconds[std::min(milliseconds.size() - 1, static_cast<size_t>(share * milliseconds.size()))];
    };
    state.counters[std::string(prefix) + "p50_ms"] = at(0.5);
    state.counters[std::string(prefix) + "p95_ms"] = at(0.95);
}

// One background search of the shape; the time to the page's last row
// (milliseconds), or -1 for a short page.
double firstPage(SQLMidiConnection& connection, const Shape& shape, PageListener& listener)
{
    connection.setSortOrder(shape.sortColumn, 0);
    listener.reset();
    connection.rowLimit = kPage;
    connection.rowOffset = 0;
    connection.nextListener = &listener;
    const Clock::time_point start = Clock::now();
    connection.searchGrooves(shape.filter, true);
    listener.waitUntilDone(connection);
    if (listener.rows < kPage)
        return -1.0;
    return std::chrono::duration<double, std::milli>(listener.pageAt - start).count();
}

void BM_LargeFirstPage(benchmark::State& state)
{
    auto connection = openUserDatabase();
    if (!connection)
    {
        state.SkipWithError("no large library");
        return;
    }
    const Shape shape = shapes(*connection)[static_cast<size_t>(state.range(0))];
    state.SetLabel(shape.label);
    PageListener listener;
    // The first search of a connection: what a click meets after a start.
    const double first = firstPage(*connection, shape, listener);
    std::vector<double> warm;
    for (auto _ : state)
    {
        for (int run = 0; run < kRuns; ++run)
        {
            const double ms = firstPage(*connection, shape, listener);
            if (ms < 0)
            {
                state.SkipWithError("short page");
                return;
            }
            warm.push_back(ms);
        }
    }
    connection->close();
    std::vector<double> fresh;
    for (int run = 0; run < 10; ++run)
    {
        auto other = openUserDatabase();
        fresh.push_back(firstPage(*other, shape, listener));
        other->close();
    }
    state.counters["first_ms"] = first;
    reportPercentiles(state, "", warm);
    reportPercentiles(state, "new_connection_", fresh);
}
BENCHMARK(BM_LargeFirstPage)->DenseRange(0, 7)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The filter values still available under the filter of a click.
void BM_LargeAvailability(benchmark::State& state)
{
    auto connection = openUserDatabase();
    if (!connection)
    {
        state.SkipWithError("no large library");
        return;
    }
    const std::vector<Shape> all = shapes(*connection);
    const Shape& shape = all[static_cast<size_t>(state.range(0))];
    state.SetLabel(shape.label);
    const auto measure = [&](SQLMidiConnection& on) {
        const Clock::time_point start = Clock::now();
        const FilterIdSets sets = on.getAvailableFilterIds(shape.filter);
        benchmark::DoNotOptimize(sets.tagIds.data());
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    const double first = measure(*connection);
    std::vector<double> warm;
    for (auto _ : state)
    {
        for (int run = 0; run < kRuns; ++run)
            warm.push_back(measure(*connection));
    }
    connection->close();
    state.counters["first_ms"] = first;
    reportPercentiles(state, "", warm);
}
BENCHMARK(BM_LargeAvailability)->Arg(1)->Arg(3)->Arg(4)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The in-memory indexes read from one read transaction of a connection, as
// the first search (range 0: the search index) or the first tap search
// (range 1: the hit patterns) after the file changed builds them.
void BM_LargeIndexBuild(benchmark::State& state)
{
    auto connection = openUserDatabase();
    if (!connection)
    {
        state.SkipWithError("no large library");
        return;
    }
    const bool patterns = state.range(0) != 0;
    state.SetLabel(patterns ? "hit patterns" : "search index");
    sqlite3* db = connection->handle();
    std::vector<double> milliseconds;
    size_t bytes = 0;
    for (auto _ : state)
    {
        std::string error;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const Clock::time_point start = Clock::now();
        if (patterns)
        {
            const auto built = groovedb::RhythmPatternIndex::build(db, error);
            benchmark::DoNotOptimize(built.get());
        }
        else
        {
            const auto built = groovedb::GrooveIndex::build(db, error);
            bytes = built ? built->memoryBytes() : 0;
        }
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (!error.empty())
            state.SkipWithError(error.c_str());
    }
    connection->close();
    if (bytes > 0)
        state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    reportPercentiles(state, "", milliseconds);
}
BENCHMARK(BM_LargeIndexBuild)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bringing both indexes up to date after a commit of the process: one
// groove's favourite (0), one groove's document (1), the hit patterns and
// values of 10,000 grooves (2), 10,000 grooves removed and written again
// with their documents and patterns (3, a library's merge).
void BM_LargeIndexRefresh(benchmark::State& state)
{
    auto connection = openUserDatabase();
    if (!connection)
    {
        state.SkipWithError("no large library");
        return;
    }
    const int kind = static_cast<int>(state.range(0));
    state.SetLabel(kind == 0   ? "one favourite"
                   : kind == 1 ? "one document"
                   : kind == 2 ? "10k grooves' values"
                               : "10k grooves replaced");
    if (!connection->grooveIndex() || !connection->rhythmPatternIndex())
    {
        state.SkipWithError("no index");
        return;
    }
    std::vector<double> index;
    std::vector<double> patterns;
    int round = 0;
    for (auto _ : state)
    {
        ++round;
        const std::string range = "SELECT ID FROM MIDIENTITY LIMIT 10000 OFFSET " + std::to_string(round * 10000);
        const std::string replace =
            "DROP TABLE IF EXISTS temp.e; DROP TABLE IF EXISTS temp.m; DROP TABLE IF EXISTS temp.d;"
            "CREATE TEMP TABLE e AS SELECT * FROM MIDIENTITY WHERE ID IN (" + range + ");"
            "CREATE TEMP TABLE m AS SELECT * FROM MIDINOW_MAT WHERE EntID IN (SELECT ID FROM e);"
            "CREATE TEMP TABLE d AS SELECT docid, content FROM ent_fts WHERE docid IN (SELECT ID FROM e);"
            "DELETE FROM ent_fts WHERE docid IN (SELECT ID FROM e);"
            "DELETE FROM MIDINOW_MAT WHERE EntID IN (SELECT ID FROM e);"
            "DELETE FROM MIDIENTITY WHERE ID IN (SELECT ID FROM e);"
            "INSERT INTO MIDIENTITY SELECT * FROM e; INSERT INTO MIDINOW_MAT SELECT * FROM m;"
            "INSERT INTO ent_fts(docid, content) SELECT docid, content FROM d;";
        const std::string sql =
            kind == 3 ? replace :
            kind == 0   ? "UPDATE MIDIENTITY SET Favorite = 1 - Favorite WHERE ID = (SELECT ID FROM MIDIENTITY LIMIT 1 OFFSET "
                              + std::to_string(round * 997) + ");"
            : kind == 1 ? "UPDATE ent_fts SET content = content || ' ' WHERE docid = (SELECT ID FROM MIDIENTITY LIMIT 1 "
                          "OFFSET " + std::to_string(round * 997) + ");"
                        : "UPDATE MIDINOW_MAT SET LeadIx = LeadIx WHERE EntID IN (SELECT ID FROM MIDIENTITY LIMIT 10000 "
                          "OFFSET " + std::to_string(round * 10000) + ");"
                          "UPDATE MIDIENTITY SET Tempo = Tempo WHERE ID IN (SELECT ID FROM MIDIENTITY LIMIT 10000 "
                          "OFFSET " + std::to_string(round * 10000) + ");";
        connection->setPendingSql(sql);
        if (connection->runPendingSql(false) != 0)
        {
            state.SkipWithError("commit failed");
            return;
        }
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(connection->grooveIndex().get());
        index.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        start = Clock::now();
        benchmark::DoNotOptimize(connection->rhythmPatternIndex().get());
        patterns.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    connection->close();
    reportPercentiles(state, "index_", index);
    reportPercentiles(state, "patterns_", patterns);
}
BENCHMARK(BM_LargeIndexRefresh)->DenseRange(0, 3)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
