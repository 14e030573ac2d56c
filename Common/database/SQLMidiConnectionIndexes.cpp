// The in-memory indexes of a groove database file as a connection gets
// them: the file's generation checked against another process's changes,
// and a part built in a read transaction when the one at hand is older:
// refreshed from it when the change log holds every commit since, else
// whole. The tap-rhythm match runs on them.
#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "database/GrooveIndex.h"
#include "database/GrooveIndexCache.h"
#include "foundation/Log.h"
#include "database/RhythmPatternIndex.h"
#include "database/SQLMidiConnection.h"
#include "foundation/Stopwatch.h"
#include "foundation/Thread.h"
#include "database/TapRhythmMatch.h"

uint64_t SQLMidiConnection::currentGeneration()
{
    groovedb::IndexedFile& file = *indexedFile_;
    // Read before the data version, whose statement starts the snapshot the
    // index may be built from.
    uint64_t generation = file.generation.load(std::memory_order_acquire);
    const uint64_t local = file.localCommits.load(std::memory_order_acquire);
    sqlite3* h = handle();
    if (dataVersionStatement_ == nullptr
        && sqlite3_prepare_v2(h, "PRAGMA data_version", -1, &dataVersionStatement_, nullptr) != SQLITE_OK)
        return generation;
    int64_t version = -1;
    if (sqlite3_step(dataVersionStatement_) == SQLITE_ROW)
        version = sqlite3_column_int64(dataVersionStatement_, 0);
    sqlite3_reset(dataVersionStatement_);
    // Another connection committed; when no commit of this process came
    // meanwhile, it was another process's, which no hook has counted.
    bool changedElsewhere = seenDataVersion_ >= 0 && version != seenDataVersion_ && local == seenLocalCommits_;
    seenDataVersion_ = version;
    seenLocalCommits_ = local;
    // The same question asked of the files, against the last look of any
    // connection of the process: a connection's first look has no data
    // version to compare.
    const groovedb::FileStamp stamp = groovedb::fileStamp(path);
    {
        std::lock_guard guard(file.state);
        if (file.stamped && stamp != file.lastStamp && local == file.lastStampCommits)
            changedElsewhere = true;
        file.lastStamp = stamp;
        file.lastStampCommits = local;
        file.stamped = true;
    }
    if (changedElsewhere)
        generation = file.generation.fetch_add(1, std::memory_order_acq_rel) + 1;
    return generation;
}

int64_t SQLMidiConnection::schemaVersion()
{
    sqlite3_stmt* statement = nullptr;
    int64_t version = -1;
    if (sqlite3_prepare_v2(handle(), "PRAGMA schema_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return version;
}

template <class Part, class Build, class Refresh>
std::shared_ptr<const Part> SQLMidiConnection::acquirePart(std::mutex& buildLock, std::shared_ptr<const Part>& slot,
                                                           uint64_t& slotGeneration, const char* what, Build&& build,
                                                           Refresh&& refresh)
{
    sqlite3* h = handle();
    if (h == nullptr || !indexedFile_)
        return nullptr;
    groovedb::IndexedFile& file = *indexedFile_;
    const bool ownTransaction = sqlite3_get_autocommit(h) != 0;
    // A transaction a caller opened may have taken its snapshot long before
    // the generation is read: what is built in it serves this call only.
    const bool publish = ownTransaction || inOwnBatchTransaction();
    // The snapshot is this call's own when it starts here: in a transaction
    // of the call, or of the connection's batch that has read nothing yet.
    const bool ownSnapshot =
        ownTransaction || (inOwnBatchTransaction() && sqlite3_txn_state(h, "main") == SQLITE_TXN_NONE);
    const uint64_t generation = currentGeneration();
    {
        std::lock_guard guard(file.state);
        if (slot && slotGeneration >= generation)
            return slot;
    }
    std::unique_lock building(buildLock, std::defer_lock);
    if (publish)
    {
        building.lock();
        std::lock_guard guard(file.state);
        if (slot && slotGeneration >= generation)
            return slot;
    }
    // The part at hand and what came since, when every commit since is
    // logged. Only a snapshot of this call's own holds all that the part at
    // hand holds (or, when that part was published after the snapshot began,
    // what it misses comes from commits after this generation, which the
    // next call brings in).
    std::shared_ptr<const Part> base;
    groovedb::CommitChanges changes;
    if (ownSnapshot)
    {
        std::lock_guard guard(file.state);
        if (slot && groovedb::loggedChanges(file, slotGeneration, generation, changes))
            base = slot;
    }
    Stopwatch watch;
    watch.start();
    std::string error;
    if (ownTransaction && exec("BEGIN TRANSACTION;", &error) != SQLITE_OK)
    {
        logError("Database %s: no read transaction for the %s (%s)\n", path.c_str(), what, error.c_str());
        return nullptr;
    }
    // A change of the schema is none the log sees.
    const int64_t schema = schemaVersion();
    if (base && schema != (std::is_same_v<Part, groovedb::GrooveIndex> ? file.indexSchema : file.patternSchema))
        base.reset();
    std::shared_ptr<const Part> built = base ? refresh(base, h, changes, error) : build(h, error);
    if (ownTransaction)
        exec("COMMIT TRANSACTION;");
    if (!built)
    {
        logError("Database %s: the %s could not be read: %s\n", path.c_str(), what, error.c_str());
        return nullptr;
    }
    int ms = 0;
    const int seconds = watch.elapsed(&ms);
    logDebug("Database %s: %s %s in %d.%03d s\n", path.c_str(), what, base ? "brought up to date" : "read", seconds,
             ms);
    if (publish)
    {
        std::lock_guard guard(file.state);
        if (!slot || slotGeneration < generation)
        {
            slot = built;
            slotGeneration = generation;
            (std::is_same_v<Part, groovedb::GrooveIndex> ? file.indexSchema : file.patternSchema) = schema;
            groovedb::trimChangeLog(file);
        }
    }
    return built;
}

std::shared_ptr<const groovedb::GrooveIndex> SQLMidiConnection::grooveIndex()
{
    if (!indexedFile_)
        return nullptr;
    groovedb::IndexedFile& file = *indexedFile_;
    return acquirePart<groovedb::GrooveIndex>(
        file.indexBuild, file.index, file.indexGeneration, "search index",
        [](sqlite3* h, std::string& error) {
            return std::shared_ptr<const groovedb::GrooveIndex>(groovedb::GrooveIndex::build(h, error));
        },
        [](const std::shared_ptr<const groovedb::GrooveIndex>& old, sqlite3* h, const groovedb::CommitChanges& changes,
           std::string& error) {
            return groovedb::GrooveIndex::refresh(old, h, changes.grooves, changes.documents, error);
        });
}

std::shared_ptr<const groovedb::RhythmPatternIndex> SQLMidiConnection::rhythmPatternIndex()
{
    if (!indexedFile_)
        return nullptr;
    groovedb::IndexedFile& file = *indexedFile_;
    return acquirePart<groovedb::RhythmPatternIndex>(
        file.patternBuild, file.patterns, file.patternGeneration, "hit pattern index",
        [](sqlite3* h, std::string& error) {
            return std::shared_ptr<const groovedb::RhythmPatternIndex>(groovedb::RhythmPatternIndex::build(h, error));
        },
        [](const std::shared_ptr<const groovedb::RhythmPatternIndex>& old, sqlite3* h,
           const groovedb::CommitChanges& changes, std::string& error) {
            std::vector<int64_t> grooves;
            std::set_union(changes.grooves.begin(), changes.grooves.end(), changes.patterns.begin(),
                           changes.patterns.end(), std::back_inserter(grooves));
            return groovedb::RhythmPatternIndex::refresh(old, h, grooves, error);
        });
}

void SQLMidiConnection::matchHitPatterns(float compareLength, int kickGroup, int snareGroup, int leadGroup,
                                         std::vector<std::vector<std::string>> patterns, int barCount,
                                         GrooveQuery filter, std::vector<RhythmMatch>& results, size_t maxResults)
{
    std::vector<HitPatternReading> readings(1);
    readings[0] = {compareLength, kickGroup, snareGroup, leadGroup, std::move(patterns), barCount, 0.0f, {}};
    matchHitPatternReadings(std::move(readings), std::move(filter), results, maxResults);
}

void SQLMidiConnection::matchHitPatternReadings(std::vector<HitPatternReading> readings, GrooveQuery filter,
                                                std::vector<RhythmMatch>& results, size_t maxResults)
{
    struct ExecutingMark
    {
        std::atomic<bool>& flag;
        explicit ExecutingMark(std::atomic<bool>& f) : flag(f) { flag.store(true, std::memory_order_release); }
        ~ExecutingMark() { flag.store(false, std::memory_order_release); }
    } mark(executing);
    groovedb::matchRhythmReadings(*this, std::move(readings), std::move(filter), results,
                                  std::min(maxResults, kMaxRhythmMatches));
}

void SQLMidiConnection::releaseIndexes()
{
    if (searchTask_)
    {
        searchTask_->join();
        searchTask_.reset();
    }
    sqlite3_finalize(dataVersionStatement_);
    dataVersionStatement_ = nullptr;
    groovedb::watchCommits(handle(), nullptr);
    commitWatch_.reset();
    indexedFile_.reset();
    seenDataVersion_ = -1;
}
