// The in-memory indexes of a groove database file as one connection on it
// gets them: the file's shared record (GrooveIndexCache.h) and the hooks
// that log the connection's commits into it, the file's generation checked
// against another process's changes, and a part built in a read transaction
// when the one at hand is older: refreshed from it when the change log holds
// every commit since, else whole.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace groovedb {

class GrooveIndex;
class RhythmPatternIndex;
struct CommitWatch;
struct IndexedFile;

class GrooveFileIndexes
{
public:
    // The file at path; nothing is watched until watch.
    explicit GrooveFileIndexes(std::string path);
    ~GrooveFileIndexes();
    GrooveFileIndexes(const GrooveFileIndexes&) = delete;
    GrooveFileIndexes& operator=(const GrooveFileIndexes&) = delete;

    // Takes the file's record and logs the commits of the newly opened
    // handle into it. fileChanged: the open wrote to the file before its
    // commits were watched, so the indexes at hand are older than the file.
    void watch(sqlite3* h, bool fileChanged);
    // Forgets the record, the statement and the hooks of the handle; called
    // before the handle closes.
    void release(sqlite3* h);

    // Built through the handle when the file changed since they were built
    // (a commit of any connection of the process, or of another process as
    // PRAGMA data_version shows), else the ones at hand. Null, with a log
    // line, when the database cannot be read, and while nothing is watched.
    // inOwnBatchTransaction: the connection's running batch opened the
    // transaction the handle is in.
    std::shared_ptr<const GrooveIndex> grooveIndex(sqlite3* h, bool inOwnBatchTransaction);
    std::shared_ptr<const RhythmPatternIndex> rhythmPatternIndex(sqlite3* h, bool inOwnBatchTransaction);

private:
    // The generation of the file as this handle sees it now: bumped first
    // when another process changed the file since the handle last looked.
    uint64_t currentGeneration(sqlite3* h);
    // Runs build in a read transaction of its own unless the handle is in
    // one; what it built is kept for others only when the snapshot is no
    // older than the generation (not inside a transaction of a caller).
    template <class Part, class Build, class Refresh>
    std::shared_ptr<const Part> acquirePart(sqlite3* h, bool inOwnBatchTransaction, std::mutex& buildLock,
                                            std::shared_ptr<const Part>& slot, uint64_t& slotGeneration,
                                            const char* what, Build&& build, Refresh&& refresh);

    const std::string path_;
    std::shared_ptr<IndexedFile> indexedFile_;
    // The writes of the transaction under way, for the file's change log.
    std::unique_ptr<CommitWatch> commitWatch_;
    int64_t seenDataVersion_ = -1;
    uint64_t seenLocalCommits_ = 0;
    sqlite3_stmt* dataVersionStatement_ = nullptr;
};

}  // namespace groovedb
