// The in-memory indexes of one groove database file, shared by every
// connection of the process on that file (GrooveIndex for the searches,
// RhythmPatternIndex for the tap-rhythm match), and how they learn that the
// file changed: each connection's handle bumps the file's generation when it
// commits (before and after the commit, so that an index built from a
// snapshot taken in between is seen as stale too), and a connection that
// finds the file changed by another process bumps it as well: its own PRAGMA
// data_version moved, or the file and its write-ahead log (inode, size,
// modification time) differ from what the last look of any connection
// found, while no commit of this process came. The second covers a
// connection's first look, for which data_version has nothing to compare
// with. An index is kept with the generation read before its snapshot was
// taken and serves while no newer one was published.
//
// Each commit of a connection of the process also leaves the grooves it
// wrote (rows of MIDIENTITY, MIDINOW_MAT and the documents' content, whose
// row ids are groove ids) in the file's change log, under both of its
// generations. An index older than the file whose every later generation
// has such an entry is brought up to date by reading those grooves alone;
// any other change (another process's, a commit that wrote too many rows,
// a log that lost its oldest entries, a schema change) counts as unknown,
// and the index is built whole.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace groovedb {

class GrooveIndex;
class RhythmPatternIndex;

// The database file and its write-ahead log as the file system has them.
struct FileStamp
{
    uint64_t fileInode = 0, logInode = 0;
    int64_t fileSize = -1, logSize = -1;
    int64_t fileTime = 0, logTime = 0;   // nanoseconds
    bool operator==(const FileStamp&) const = default;
};
FileStamp fileStamp(const std::string& path);

// The grooves one commit wrote, ascending and distinct.
struct CommitChanges
{
    std::vector<int64_t> grooves;     // MIDIENTITY rows, inserted, updated or deleted
    std::vector<int64_t> documents;   // their full-text documents (ent_fts)
    std::vector<int64_t> patterns;    // their hit patterns (MIDINOW_MAT)
    size_t size() const { return grooves.size() + documents.size() + patterns.size(); }
};

struct LoggedCommit
{
    uint64_t generation = 0;
    std::shared_ptr<const CommitChanges> changes;
};

// Entries the change log keeps, and the grooves one commit may name before
// it counts as unknown (a whole build is then no dearer).
constexpr size_t kChangeLogEntries = 256;
constexpr size_t kMaxLoggedRows = 60000;

struct IndexedFile
{
    std::atomic<uint64_t> generation {1};
    std::atomic<uint64_t> localCommits {0};
    // Held while a part is built, so that one connection builds it and the
    // others wait for it.
    std::mutex indexBuild;
    std::mutex patternBuild;
    std::mutex state;   // guards the stamp and the parts below
    FileStamp lastStamp;
    uint64_t lastStampCommits = 0;   // localCommits when lastStamp was taken
    bool stamped = false;
    std::shared_ptr<const GrooveIndex> index;
    uint64_t indexGeneration = 0;
    int64_t indexSchema = -1;   // PRAGMA schema_version of its snapshot
    std::shared_ptr<const RhythmPatternIndex> patterns;
    uint64_t patternGeneration = 0;
    int64_t patternSchema = -1;
    // Commits of this process by generation, ascending (under state).
    std::deque<LoggedCommit> changeLog;
};

// What the commits after generation `from` up to `to` wrote, merged; false
// when one of those generations has no entry (an unknown change). Call
// with file.state held.
bool loggedChanges(const IndexedFile& file, uint64_t from, uint64_t to, CommitChanges& merged);

// The ids as a JSON array, for "IN (SELECT value FROM json_each(?))": how
// a refresh reads the rows of the grooves a change names.
std::string jsonIdArray(const std::vector<int64_t>& ids);

// Drops the entries that no index needs any longer (under file.state).
void trimChangeLog(IndexedFile& file);

// The writes of one connection's transaction, gathered until it commits.
struct CommitWatch
{
    IndexedFile* file = nullptr;
    CommitChanges pending;
    bool overflow = false;      // more rows than the log takes
    std::shared_ptr<const CommitChanges> logged;   // pending as logged by the commit hook
};

// The record of the file at path (its canonical form), made on first use
// and kept while a connection holds it.
std::shared_ptr<IndexedFile> indexedFile(const std::string& path);

// Installs the hooks that bump the file's generation when the handle
// commits and log what it wrote (and checkpoint as SQLite's own hook does,
// every 1000 pages); a null watch removes them. The watch outlives them.
void watchCommits(sqlite3* db, CommitWatch* watch);

}  // namespace groovedb
