#include "provider/ProviderConnections.h"

#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "database/SQLMidiConnection.h"
#include "foundation/Log.h"

namespace {

bool fileIdentity(const std::string& path, uint64_t& device, uint64_t& inode)
{
    struct stat info
    {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    device = static_cast<uint64_t>(info.st_dev);
    inode = static_cast<uint64_t>(info.st_ino);
    return true;
}

}  // namespace

WorkerConnection::WorkerConnection() = default;

WorkerConnection::~WorkerConnection()
{
    close();
}

SQLMidiConnection* WorkerConnection::aimAt(const SQLMidiConnection& source)
{
    const std::string& path = source.filePath();
    uint64_t device = 0;
    uint64_t inode = 0;
    const bool known = fileIdentity(path, device, inode);
    const bool sameFile = connection_ && connection_->handle() != nullptr && known && path == path_ && device == device_
                          && inode == inode_;
    if (!sameFile) {
        close();
        auto fresh = source.cloneForReading();   // logs its failure
        if (!fresh)
            return nullptr;
        connection_ = std::move(fresh);
        path_ = path;
        device_ = device;
        inode_ = inode;
    }
    connection_->copyStateFrom(source);
    return connection_.get();
}

void WorkerConnection::close()
{
    if (!connection_)
        return;
    connection_->close();
    connection_.reset();
    path_.clear();
}

ProviderConnections::ProviderConnections() = default;
ProviderConnections::~ProviderConnections() = default;

void ProviderConnections::closeWorkerConnections()
{
    tagReaderOnUser.close();
    tagReaderOnOnline.close();
    rankingOnUser.close();
    rankingOnOnline.close();
    missingFiles.close();
}

void ProviderConnections::interruptOnline()
{
    if (onlineConnection)
        onlineConnection->interruptAndStopExecute();
}

GrooveQuery ProviderConnections::withoutInstalledLibraries(GrooveQuery query, const SQLMidiConnection* userConnection) const
{
    if (!onlineConnection || userConnection == nullptr || query.libraryIds.empty())
        return query;
    // Catalogue libraries installed here are left out; leaving none must
    // find nothing rather than everything. The connections' cached library
    // lists: no SQL on the GUI thread.
    const std::vector<MidiLibraryInfo>& installed = userConnection->libraries;
    std::vector<std::string> kept;
    for (const std::string& id : query.libraryIds)
    {
        bool local = false;
        for (const MidiLibraryInfo& online : onlineConnection->libraries)
        {
            if (online.id != id)
                continue;
            for (const MidiLibraryInfo& mine : installed)
                local = local || mine.path == online.path;
        }
        if (!local)
            kept.push_back(id);
    }
    query.libraryIds = kept.empty() ? std::vector<std::string> {"-1"} : kept;
    return query;
}
