#include "database/GrooveIndexCache.h"

#include <filesystem>
#include <map>

#include <sqlite3.h>
#include <sys/stat.h>

namespace groovedb {

namespace {

// Pages of the write-ahead log after which a commit checkpoints it
// (SQLite's default, which its own hook would apply).
constexpr int kCheckpointPages = 1000;

int onCommit(void* file)
{
    static_cast<IndexedFile*>(file)->generation.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

int onWalCommit(void* file, sqlite3* db, const char* schema, int pages)
{
    auto* indexed = static_cast<IndexedFile*>(file);
    indexed->localCommits.fetch_add(1, std::memory_order_acq_rel);
    indexed->generation.fetch_add(1, std::memory_order_acq_rel);
    if (pages >= kCheckpointPages)
        sqlite3_wal_checkpoint(db, schema);
    return SQLITE_OK;
}

}  // namespace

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
    std::shared_ptr<IndexedFile> file = files[key].lock();
    if (!file)
    {
        file = std::make_shared<IndexedFile>();
        files[key] = file;
    }
    return file;
}

void watchCommits(sqlite3* db, IndexedFile* file)
{
    if (db == nullptr)
        return;
    sqlite3_commit_hook(db, file != nullptr ? onCommit : nullptr, file);
    if (file != nullptr)
        sqlite3_wal_hook(db, onWalCommit, file);
    else
        sqlite3_wal_autocheckpoint(db, kCheckpointPages);
}

}  // namespace groovedb
