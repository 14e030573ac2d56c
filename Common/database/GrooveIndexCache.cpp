/*
 * SQLite hooks on each watched handle turn a transaction into change log entries. onPreUpdate
 * gathers row ids in the handle's CommitWatch, onCommit freezes them into one sorted set and logs
 * it, and onWalCommit logs the same set under the next generation before emptying the watch. A
 * commit too large to list still bumps the generation but leaves no entry, and loggedChanges reads
 * that gap as an unknown change. The log lives in an IndexedFile that indexedFile shares among the
 * connections on one path, so its state lock guards it.
 */
#include "database/GrooveIndexCache.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>

#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>

namespace groovedb {

namespace {

// Pages of the write-ahead log after which a commit checkpoints it
// (SQLite's default, which its own hook would apply).
constexpr int kCheckpointPages = 1000;

void ascendingDistinct(std::vector<int64_t>& rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

// Both inputs must be ascending, as std::set_union requires. An id found in both comes out once:
// {3, 7} and {7, 9} give {3, 7, 9}.
std::vector<int64_t> merged(const std::vector<int64_t>& a, const std::vector<int64_t>& b)
{
    std::vector<int64_t> out;
    out.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// Every row the transaction writes in the main database, the rows deleted
// by REPLACE and by a DELETE without WHERE included (the hook turns
// SQLite's truncation off). The three tables key their rows by groove id.
void onPreUpdate(void* context, sqlite3*, int operation, const char* database, const char* table, sqlite3_int64 before,
                 sqlite3_int64 after)
{
    auto* watch = static_cast<CommitWatch*>(context);
    if (watch->overflow || database == nullptr || table == nullptr || ::strcmp(database, "main") != 0)
        return;
    std::vector<int64_t>* rows = nullptr;
    if (::strcasecmp(table, "MIDIENTITY") == 0)
        rows = &watch->pending.grooves;
    else if (::strcasecmp(table, "ent_fts_content") == 0)
        rows = &watch->pending.documents;
    else if (::strcasecmp(table, "MIDINOW_MAT") == 0)
        rows = &watch->pending.patterns;
    else
        return;
    rows->push_back(before);
    // An update that changes the row id concerns two grooves: moving row 5 to 9 logs 5 as well as
    // 9.
    if (operation == SQLITE_UPDATE && after != before)
        rows->push_back(after);
    // Sorting waits until a list passes 120000 ids, because one groove may be written many times:
    // 120001 writes of a single row shrink to one id. A list cut to 60000 or fewer then takes at
    // least 60000 more before the next sort.
    if (rows->size() > 2 * kMaxLoggedRows)
    {
        ascendingDistinct(*rows);
        if (watch->pending.size() > kMaxLoggedRows)
        {
            watch->overflow = true;
            watch->pending = CommitChanges {};
        }
    }
}

void clearPending(CommitWatch& watch)
{
    watch.pending = CommitChanges {};
    watch.overflow = false;
    watch.logged.reset();
}

// Bumps the generation and logs the commit's rows under it, in one step of
// the file's state lock.
void logCommit(CommitWatch& watch)
{
    IndexedFile& file = *watch.file;
    std::lock_guard guard(file.state);
    // fetch_add returns the old value, so a file at generation 7 logs this commit under 8. Without
    // a logged set, 8 is used up with no entry.
    const uint64_t generation = file.generation.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (watch.logged)
        file.changeLog.push_back({generation, watch.logged});
    trimChangeLog(file);
}

int onCommit(void* context)
{
    auto& watch = *static_cast<CommitWatch*>(context);
    watch.logged.reset();
    if (!watch.overflow)
    {
        auto changes = std::make_shared<CommitChanges>(watch.pending);
        ascendingDistinct(changes->grooves);
        ascendingDistinct(changes->documents);
        ascendingDistinct(changes->patterns);
        // The lists may still have held repeats, so the limit is tested again on distinct ids. A
        // commit that touched none of the three tables logs an empty set, which counts as a known
        // change.
        if (changes->size() <= kMaxLoggedRows)
            watch.logged = std::move(changes);
    }
    logCommit(watch);
    // A nonzero result would make SQLite turn the commit into a rollback.
    return 0;
}

void onRollback(void* context)
{
    clearPending(*static_cast<CommitWatch*>(context));
}

int onWalCommit(void* context, sqlite3* db, const char* schema, int pages)
{
    auto& watch = *static_cast<CommitWatch*>(context);
    watch.file->localCommits.fetch_add(1, std::memory_order_acq_rel);
    // Needs the set onCommit left in watch.logged, so it must run before clearPending; otherwise
    // the second generation would have no entry and would force a whole build.
    logCommit(watch);
    clearPending(watch);
    if (pages >= kCheckpointPages)
        sqlite3_wal_checkpoint(db, schema);
    return SQLITE_OK;
}

}  // namespace

// A file that stat cannot read keeps the defaults, so a missing log (size -1) differs from an
// empty one (size 0).
FileStamp fileStamp(const std::string& path)
{
    FileStamp stamp;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
    {
        stamp.fileInode = static_cast<uint64_t>(info.st_ino);
        stamp.fileSize = static_cast<int64_t>(info.st_size);
        stamp.fileTime = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    if (::stat((path + "-wal").c_str(), &info) == 0)
    {
        stamp.logInode = static_cast<uint64_t>(info.st_ino);
        stamp.logSize = static_cast<int64_t>(info.st_size);
        stamp.logTime = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    return stamp;
}

std::shared_ptr<IndexedFile> indexedFile(const std::string& path)
{
    static std::mutex lock;
    static std::map<std::string, std::weak_ptr<IndexedFile>> files;
    std::error_code error;
    std::string key = std::filesystem::weakly_canonical(path, error).string();
    if (error || key.empty())
        key = path;
    std::lock_guard guard(lock);
    for (auto it = files.begin(); it != files.end();)
        it = it->second.expired() ? files.erase(it) : std::next(it);
    // The map holds weak pointers, so a record dies with its last connection. The lock spans
    // lookup and insertion, which keeps two threads from making two records for one file.
    std::shared_ptr<IndexedFile> file = files[key].lock();
    if (!file)
    {
        file = std::make_shared<IndexedFile>();
        files[key] = file;
    }
    return file;
}

// Walks the log expecting consecutive generations: from 5 to 8 needs entries 6, 7 and 8. If 7 is
// absent, entry 8 meets expected 7 and the answer is false; if 8 is absent, the final test fails.
// After false, out may hold a partial merge.
bool loggedChanges(const IndexedFile& file, uint64_t from, uint64_t to, CommitChanges& out)
{
    out = CommitChanges {};
    if (to <= from)
        return true;
    uint64_t expected = from + 1;
    for (const LoggedCommit& entry : file.changeLog)
    {
        if (entry.generation <= from)
            continue;
        if (entry.generation > to)
            break;
        if (entry.generation != expected)
            return false;
        ++expected;
        out.grooves = merged(out.grooves, entry.changes->grooves);
        out.documents = merged(out.documents, entry.changes->documents);
        out.patterns = merged(out.patterns, entry.changes->patterns);
        if (out.size() > kMaxLoggedRows)
            return false;
    }
    return expected == to + 1;
}

std::string jsonIdArray(const std::vector<int64_t>& ids)
{
    std::string list = "[";
    for (const int64_t id : ids)
        list.append(list.size() > 1 ? "," : "").append(std::to_string(id));
    return list + "]";
}

void trimChangeLog(IndexedFile& file)
{
    // A kept index needs what came after it; without one (a build may be
    // under way) the log only keeps its size.
    uint64_t needed = 0;
    if (file.index)
        needed = file.indexGeneration;
    if (file.patterns)
        needed = file.index ? std::min(needed, file.patternGeneration) : file.patternGeneration;
    // With the index at generation 7 and the patterns at 5, entries up to 5 go. Above 256 entries
    // the oldest go regardless, and an index that still needed them is built whole.
    while (!file.changeLog.empty()
           && (file.changeLog.front().generation <= needed || file.changeLog.size() > kChangeLogEntries))
        file.changeLog.pop_front();
}

void watchCommits(sqlite3* db, CommitWatch* watch)
{
    if (db == nullptr)
        return;
    if (watch == nullptr || watch->file == nullptr)
    {
        sqlite3_commit_hook(db, nullptr, nullptr);
        sqlite3_rollback_hook(db, nullptr, nullptr);
        sqlite3_preupdate_hook(db, nullptr, nullptr);
        sqlite3_wal_autocheckpoint(db, kCheckpointPages);
        return;
    }
    clearPending(*watch);
    sqlite3_commit_hook(db, onCommit, watch);
    sqlite3_rollback_hook(db, onRollback, watch);
    // A handle has one WAL hook, and SQLite's automatic checkpoint uses it too. Installing this
    // one displaces that checkpoint, hence the one in onWalCommit.
    sqlite3_wal_hook(db, onWalCommit, watch);
    // A connection that cannot write has nothing to log.
    if (sqlite3_db_readonly(db, "main") != 1)
        sqlite3_preupdate_hook(db, onPreUpdate, watch);
}

}  // namespace groovedb
