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
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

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
    std::shared_ptr<const RhythmPatternIndex> patterns;
    uint64_t patternGeneration = 0;
};

// The record of the file at path (its canonical form), made on first use
// and kept while a connection holds it.
std::shared_ptr<IndexedFile> indexedFile(const std::string& path);

// Installs the commit and write-ahead-log hooks that bump the file's
// generation on the handle (and checkpoint as SQLite's own hook does, every
// 1000 pages); null file removes them.
void watchCommits(sqlite3* db, IndexedFile* file);

}  // namespace groovedb
