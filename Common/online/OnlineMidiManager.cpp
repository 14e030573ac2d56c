#include "online/OnlineMidiManager.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "online/GrooveReply.h"
#include "online/HttpsTransfer.h"
#include "database/LibraryDatabaseCheck.h"
#include "foundation/Log.h"
#include "midi/MidiLoop.h"
#include "online/OnlineEndpoints.h"
#include "online/PackFolder.h"
#include "foundation/Parse.h"
#include "foundation/XMLDocument.h"

namespace {

constexpr const char* kPackDatabase = "midiDB";
constexpr const char* kPackDatabasePartial = "midiDB.dl";
constexpr const char* kBoxImage = "box.png";
constexpr const char* kBoxImagePartial = "box.png.dl";
// Seconds the check of a downloaded pack database may take.
constexpr double kPackCheckSeconds = 60.0;

std::string withSlash(std::string path)
{
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    return path;
}

class FdCloser
{
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int fd_;
};

}  // namespace

size_t OnlineMidiManager::maxReplyBytes()
{
    return XML::Document::kMaxInputBytes;
}

OnlineMidiManager::OnlineMidiManager(OnlineCatalogueBridge* bridge, OnlineMidiListener* listener)
    : bridge(bridge), listener(listener), packs_(std::make_shared<const std::vector<CataloguePack>>())
{
    folder = (bridge != nullptr ? bridge->getWriteablePath() : std::string()) + "/OnlineMidi";
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        logError("Cannot create the online catalogue folder '%s'\n", folder.c_str());
    catalogueMutex.setName(kCatalogueMutexName, false);
}

OnlineMidiManager::~OnlineMidiManager()
{
    if (downloadThread)
        downloadThread->requestStop();
    if (initThread)
        initThread->requestStop();
    downloadThread.reset();
    initThread.reset();
    catalogueMutex.close();
}

void OnlineMidiManager::refreshInstalledLibraries()
{
    std::vector<std::string> names;
    if (bridge != nullptr)
        names = bridge->getInstalledLibraryNames();
    std::lock_guard<std::mutex> guard(packsLock_);
    installedNames_ = std::move(names);
}

void OnlineMidiManager::startInitialisation()
{
    state.store(kRequesting, std::memory_order_release);
    initThread.reset();
    refreshInstalledLibraries();
    initThread = std::make_unique<OnlineMidiInitThread>(*this);
    initThread->setName("OnlineCatalogue");
    if (!initThread->start())
        reportCatalogueError("Connection initialization failed.");
}

void OnlineMidiManager::stopAll()
{
    if (downloadThread)
        downloadThread->requestStop();
    downloadThread.reset();
    if (initThread)
        initThread->requestStop();
    initThread.reset();
    state.store(kIdle, std::memory_order_release);
}

bool OnlineMidiManager::startDownload(const std::string& path)
{
    cancelDownload();
    const int before = state.load(std::memory_order_acquire);
    // Set before the thread can report, which sets it back to 4.
    state.store(kDownloading, std::memory_order_release);
    downloadThread = std::make_unique<MidiDownloadThread>(*this, path);
    downloadThread->setName("GrooveDownload");
    if (!downloadThread->start())
    {
        downloadThread.reset();
        state.store(before, std::memory_order_release);
        return false;
    }
    return true;
}

void OnlineMidiManager::cancelDownload()
{
    if (!downloadThread)
        return;
    downloadThread->requestStop();
    downloadThread.reset();
}

std::shared_ptr<const std::vector<CataloguePack>> OnlineMidiManager::packList() const
{
    std::lock_guard<std::mutex> guard(packsLock_);
    return packs_;
}

bool OnlineMidiManager::findPack(const std::string& key, std::string* name, std::string* version,
                                 std::string* url) const
{
    const auto list = packList();
    for (const CataloguePack& pack : *list)
    {
        if (pack.key != key)
            continue;
        if (name != nullptr)
            *name = pack.name;
        if (version != nullptr)
            *version = pack.version;
        if (url != nullptr)
            *url = pack.url;
        return true;
    }
    return false;
}

std::vector<std::string> OnlineMidiManager::packParents(const std::string& key) const
{
    const auto list = packList();
    for (const CataloguePack& pack : *list)
        if (pack.key == key)
            return pack.parents;
    return {};
}

bool OnlineMidiManager::isInstalled(const CataloguePack& pack) const
{
    std::lock_guard<std::mutex> guard(packsLock_);
    const auto named = [&](const std::string& n) {
        return std::find(installedNames_.begin(), installedNames_.end(), n) != installedNames_.end();
    };
    return named(pack.key) || std::any_of(pack.parents.begin(), pack.parents.end(), named);
}

bool OnlineMidiManager::isPackAvailable(const std::string& key) const
{
    const auto list = packList();
    for (const CataloguePack& pack : *list)
        if (pack.key == key)
            return isInstalled(pack);
    return false;
}

bool OnlineMidiManager::isLibraryInstalled(const std::string& name) const
{
    std::lock_guard<std::mutex> guard(packsLock_);
    return std::find(installedNames_.begin(), installedNames_.end(), name) != installedNames_.end();
}

void OnlineMidiManager::reportCatalogueReceived()
{
    state.store(kPackListKnown, std::memory_order_release);
    if (listener != nullptr)
        listener->onCatalogueReceived();
}

void OnlineMidiManager::reportCatalogueError(const std::string& text)
{
    state.store(kIdle, std::memory_order_release);
    if (listener != nullptr)
        listener->onCatalogueError(text);
}

void OnlineMidiManager::reportPackDatabasesUpdated()
{
    state.store(kPackListKnown, std::memory_order_release);
    if (listener != nullptr)
        listener->onPackDatabasesUpdated();
}

void OnlineMidiManager::reportGrooveDownloaded(std::unique_ptr<MidiLoop> loop)
{
    state.store(kPackListKnown, std::memory_order_release);
    if (listener != nullptr)
        listener->onGrooveDownloaded(std::move(loop));
}

void OnlineMidiManager::reportDownloadError(const std::string& text)
{
    state.store(kPackListKnown, std::memory_order_release);
    if (listener != nullptr)
        listener->onDownloadError(text);
}

bool OnlineMidiManager::requestCatalogue(OnlineMidiInitThread& thread)
{
    online::HttpsTransfer transfer([&thread] { return thread.stopRequested(); });
    std::string address, prefix;
    if (!transfer.valid() || !online::endpointValue(online::kCatalogueAddress, address)
        || !online::endpointValue(online::kCataloguePrefix, prefix))
    {
        // Reported once: only while the request is still the state.
        int expected = kRequesting;
        if (state.compare_exchange_strong(expected, kIdle, std::memory_order_acq_rel) && listener != nullptr)
            listener->onCatalogueError("Connection initialization failed.");
        return false;
    }
    const std::string body = prefix + "&schema=" + std::to_string(online::kSchemaVersion);
    if (thread.stopRequested())
        return false;
    const online::TransferResult result = transfer.post(address, body, thread.replyText, maxReplyBytes());
    if (!result.succeeded())
    {
        const std::string text = online::transferFailureText(result);
        if (!text.empty())
            reportCatalogueError(text);
        return false;
    }
    online::CatalogueReply reply = online::parseCatalogueReply(thread.replyText);
    if (!reply.ok)
    {
        reportCatalogueError(reply.errorText);
        return false;
    }
    auto list = std::make_shared<const std::vector<CataloguePack>>(std::move(reply.packs));
    std::lock_guard<std::mutex> guard(packsLock_);
    packs_ = std::move(list);
    return true;
}

void OnlineMidiManager::updatePackDatabases(OnlineMidiInitThread& thread)
{
    online::PackFolder store(folder);
    if (!store.valid() || bridge == nullptr)
        return;
    const std::string sharedFolder = withSlash(bridge->getWriteableComPath()) + "Database/";
    const std::string libraryFolder = withSlash(bridge->getMidiLibraryPath());
    const auto list = packList();
    for (const CataloguePack& pack : *list)
    {
        // The instance may be closing: each pack's look at the disk and its
        // download are a step the stop waits for, never the whole list.
        if (thread.stopRequested())
            return;
        if (isInstalled(pack))
            continue;
        const Version catalogueVersion = parseVersionNumber(pack.version);
        Version localVersion;
        for (const std::string& path : {sharedFolder + pack.key + "/midiDB", libraryFolder + pack.key + "/midiDB"})
            if (const auto found = online::libraryVersionIn(path, pack.key); found && *found > localVersion)
                localVersion = *found;

        int packFd = store.openPack(pack.key, false);
        const std::string packPath = store.path() + "/" + pack.key + "/";
        Version downloaded;
        if (packFd >= 0 && online::regularFileAt(packFd, kPackDatabase))
        {
            downloaded = online::libraryVersionIn(packPath + kPackDatabase, pack.key).value_or(Version {});
            if (downloaded == Version {} || downloaded < localVersion)
            {
                online::removeFileAt(packFd, kPackDatabase);
                downloaded = Version {};
            }
        }
        if (!(catalogueVersion > downloaded) || !(catalogueVersion > localVersion))
        {
            if (packFd >= 0)
                ::close(packFd);
            continue;
        }
        if (packFd < 0)
            packFd = store.openPack(pack.key, true);
        FdCloser closePack(packFd);
        if (packFd < 0)
            continue;
        // Whatever lies there (a file, or a link planted in its place) goes.
        online::removeFileAt(packFd, kPackDatabasePartial);
        const int fd = online::createFileAt(packFd, kPackDatabasePartial);
        if (fd < 0)
            continue;
        bool ok = downloadPackDatabase(thread, pack, fd);
        ::close(fd);
        if (ok)
        {
            // An error page or a cut-off file must not replace a good copy.
            const groovedb::LibraryDatabaseCheck check =
                groovedb::checkLibraryDatabase(packPath + kPackDatabasePartial, &pack.key, kPackCheckSeconds);
            ok = check.fit
                 && std::any_of(check.libraries.begin(), check.libraries.end(),
                                [&](const MidiLibraryInfo& l) { return l.name == pack.key && l.path == pack.key; });
            if (!ok)
                logError("Downloaded database of pack '%s' refused: %s\n", pack.key.c_str(),
                         check.fit ? "no library row of the pack" : check.problem.c_str());
        }
        if (!ok || !online::renameFileAt(packFd, kPackDatabasePartial, kPackDatabase))
            online::removeFileAt(packFd, kPackDatabasePartial);
    }
}

bool OnlineMidiManager::downloadPackDatabase(OnlineMidiInitThread& thread, const CataloguePack& pack, int fd)
{
    online::HttpsTransfer transfer([&thread] { return thread.stopRequested(); });
    std::string address, prefix;
    const std::optional<std::string> key = transfer.escape(pack.key);
    if (!transfer.valid() || !key || !online::endpointValue(online::kPackAddress, address)
        || !online::endpointValue(online::kPackPrefix, prefix))
        return false;
    if (thread.stopRequested())
        return false;
    const std::string body = prefix + *key + "&schema=" + std::to_string(online::kSchemaVersion);
    const online::TransferResult result =
        transfer.postToFile(address, body, fd, transfer.settings().packDatabaseLimit);
    struct stat st {};
    return result.succeeded() && ::fstat(fd, &st) == 0 && st.st_size > 0;
}

void OnlineMidiManager::fetchPackImages(OnlineMidiInitThread& thread)
{
    online::PackFolder store(folder);
    if (!store.valid())
        return;
    online::HttpsTransfer transfer([&thread] { return thread.stopRequested(); });
    if (!transfer.valid())
        return;
    const auto list = packList();
    for (const CataloguePack& pack : *list)
    {
        if (thread.stopRequested())
            break;
        if (isInstalled(pack) || pack.image.empty())
            continue;
        const int packFd = store.openPack(pack.key, true);
        FdCloser closePack(packFd);
        if (packFd < 0)
            continue;
        int opened = -1;
        const std::function<int()> opener = [packFd] { return online::createFileAt(packFd, kBoxImagePartial); };
        const online::TransferResult result =
            transfer.getToFile(pack.image, opener, transfer.settings().imageLimit, kImageTimeLimit, opened);
        if (opened >= 0)
            ::close(opened);
        if (result.succeeded() && opened >= 0)
        {
            online::removeFileAt(packFd, kBoxImage);
            if (online::renameFileAt(packFd, kBoxImagePartial, kBoxImage))
                continue;
        }
        online::removeFileAt(packFd, kBoxImagePartial);
        if (result.aborted)
            break;
    }
}

void OnlineMidiManager::runDownload(MidiDownloadThread& thread, const std::string& path)
{
    online::HttpsTransfer transfer([&thread] { return thread.stopRequested(); });
    const std::optional<std::string> escaped = transfer.escape(path);
    std::string address, prefix;
    if (!transfer.valid() || !escaped || !online::endpointValue(online::kGrooveAddress, address)
        || !online::endpointValue(online::kGroovePrefix, prefix))
    {
        reportDownloadError("Download initialization failed.");
        return;
    }
    if (thread.stopRequested())
        return;
    const online::TransferResult result =
        transfer.post(address, prefix + "&path=" + *escaped, thread.replyText, maxReplyBytes());
    if (!result.succeeded())
    {
        const std::string text = online::transferFailureText(result);
        if (!text.empty() && !thread.stopRequested())
            reportDownloadError(text);
        return;
    }
    online::GrooveReply reply = online::parseGrooveReply(thread.replyText);
    // A newer selection asked for this one to end: it reports nothing.
    if (thread.stopRequested())
        return;
    if (reply.loop)
        reportGrooveDownloaded(std::move(reply.loop));
    else
        reportDownloadError(reply.errorText);
}

int OnlineMidiInitThread::run()
{
    if (!manager.requestCatalogue(*this))
        return 0;
    manager.reportCatalogueReceived();
    if (stopRequested())
        return 0;
    manager.setState(OnlineMidiManager::kWaitingForMutex);
    NamedMutex& mutex = manager.getCatalogueMutex();
    while (!mutex.tryCreate())
    {
        if (stopRequested())
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (stopRequested())
            return 0;
    }
    manager.setState(OnlineMidiManager::kUpdatingPacks);
    manager.updatePackDatabases(*this);
    if (!stopRequested())
        manager.fetchPackImages(*this);
    if (!stopRequested())
        manager.reportPackDatabasesUpdated();
    mutex.close();
    return 1;
}

int MidiDownloadThread::run()
{
    manager.runDownload(*this, path);
    return 1;
}
