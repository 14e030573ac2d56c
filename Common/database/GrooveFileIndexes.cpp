#include "database/GrooveFileIndexes.h"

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
#include "foundation/Stopwatch.h"

namespace groovedb {

namespace {

// PRAGMA schema_version, -1 when it cannot be read.
int64_t schemaVersion(sqlite3* h)
{
    sqlite3_stmt* statement = nullptr;
    int64_t version = -1;
    if (sqlite3_prepare_v2(h, "PRAGMA schema_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return version;
}

}  // namespace

GrooveFileIndexes::GrooveFileIndexes(std::string path) : path_(std::move(path)) {}

GrooveFileIndexes::~GrooveFileIndexes() = default;

void GrooveFileIndexes::watch(sqlite3* h, bool fileChanged)
{
    indexedFile_ = indexedFile(path_);
    commitWatch_ = std::make_unique<CommitWatch>();
    commitWatch_->file = indexedFile_.get();
    watchCommits(h, commitWatch_.get());
    if (fileChanged)
        indexedFile_->generation.fetch_add(1, std::memory_order_acq_rel);
}

uint64_t GrooveFileIndexes::currentGeneration(sqlite3* h)
{
    IndexedFile& file = *indexedFile_;
    // Read before the data version, whose statement starts the snapshot the
    // index may be built from.
    uint64_t generation = file.generation.load(std::memory_order_acquire);
    const uint64_t local = file.localCommits.load(std::memory_order_acquire);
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
    const FileStamp stamp = fileStamp(path_);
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

template <class Part, class Build, class Refresh>
std::shared_ptr<const Part> GrooveFileIndexes::acquirePart(sqlite3* h, bool inOwnBatchTransaction,
                                                           std::mutex& buildLock, std::shared_ptr<const Part>& slot,
                                                           uint64_t& slotGeneration, const char* what, Build&& build,
                                                           Refresh&& refresh)
{
    if (h == nullptr || !indexedFile_)
        return nullptr;
    IndexedFile& file = *indexedFile_;
    const bool ownTransaction = sqlite3_get_autocommit(h) != 0;
    // A transaction a caller opened may have taken its snapshot long before
    // the generation is read: what is built in it serves this call only.
    const bool publish = ownTransaction || inOwnBatchTransaction;
    // The snapshot is this call's own when it starts here: in a transaction
    // of the call, or of the connection's batch that has read nothing yet.
    const bool ownSnapshot =
        ownTransaction || (inOwnBatchTransaction && sqlite3_txn_state(h, "main") == SQLITE_TXN_NONE);
    const uint64_t generation = currentGeneration(h);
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
    CommitChanges changes;
    if (ownSnapshot)
    {
        std::lock_guard guard(file.state);
        if (slot && loggedChanges(file, slotGeneration, generation, changes))
            base = slot;
    }
    Stopwatch watch;
    watch.start();
    if (ownTransaction && sqlite3_exec(h, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr) != SQLITE_OK)
    {
        logError("Database %s: no read transaction for the %s (%s)\n", path_.c_str(), what, sqlite3_errmsg(h));
        return nullptr;
    }
    std::string error;
    // A change of the schema is none the log sees.
    const int64_t schema = schemaVersion(h);
    if (base && schema != (std::is_same_v<Part, GrooveIndex> ? file.indexSchema : file.patternSchema))
        base.reset();
    std::shared_ptr<const Part> built = base ? refresh(base, h, changes, error) : build(h, error);
    if (ownTransaction)
        sqlite3_exec(h, "COMMIT TRANSACTION;", nullptr, nullptr, nullptr);
    if (!built)
    {
        logError("Database %s: the %s could not be read: %s\n", path_.c_str(), what, error.c_str());
        return nullptr;
    }
    int ms = 0;
    const int seconds = watch.elapsed(&ms);
    logDebug("Database %s: %s %s in %d.%03d s\n", path_.c_str(), what, base ? "brought up to date" : "read", seconds,
             ms);
    if (publish)
    {
        std::lock_guard guard(file.state);
        if (!slot || slotGeneration < generation)
        {
            slot = built;
            slotGeneration = generation;
            (std::is_same_v<Part, GrooveIndex> ? file.indexSchema : file.patternSchema) = schema;
            trimChangeLog(file);
        }
    }
    return built;
}

std::shared_ptr<const GrooveIndex> GrooveFileIndexes::grooveIndex(sqlite3* h, bool inOwnBatchTransaction)
{
    if (!indexedFile_)
        return nullptr;
    IndexedFile& file = *indexedFile_;
    return acquirePart<GrooveIndex>(
        h, inOwnBatchTransaction, file.indexBuild, file.index, file.indexGeneration, "search index",
        [](sqlite3* db, std::string& error) {
            return std::shared_ptr<const GrooveIndex>(GrooveIndex::build(db, error));
        },
        [](const std::shared_ptr<const GrooveIndex>& old, sqlite3* db, const CommitChanges& changes,
           std::string& error) { return GrooveIndex::refresh(old, db, changes.grooves, changes.documents, error); });
}

std::shared_ptr<const RhythmPatternIndex> GrooveFileIndexes::rhythmPatternIndex(sqlite3* h, bool inOwnBatchTransaction)
{
    if (!indexedFile_)
        return nullptr;
    IndexedFile& file = *indexedFile_;
    return acquirePart<RhythmPatternIndex>(
        h, inOwnBatchTransaction, file.patternBuild, file.patterns, file.patternGeneration, "hit pattern index",
        [](sqlite3* db, std::string& error) {
            return std::shared_ptr<const RhythmPatternIndex>(RhythmPatternIndex::build(db, error));
        },
        [](const std::shared_ptr<const RhythmPatternIndex>& old, sqlite3* db, const CommitChanges& changes,
           std::string& error) {
            std::vector<int64_t> grooves;
            std::set_union(changes.grooves.begin(), changes.grooves.end(), changes.patterns.begin(),
                           changes.patterns.end(), std::back_inserter(grooves));
            return RhythmPatternIndex::refresh(old, db, grooves, error);
        });
}

void GrooveFileIndexes::release(sqlite3* h)
{
    sqlite3_finalize(dataVersionStatement_);
    dataVersionStatement_ = nullptr;
    watchCommits(h, nullptr);
    commitWatch_.reset();
    indexedFile_.reset();
    seenDataVersion_ = -1;
}

}  // namespace groovedb
