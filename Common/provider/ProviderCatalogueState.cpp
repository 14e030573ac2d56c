// The online catalogue part: the catalogue made with its bridge, the texts
// and flags its threads report, and the groove download's start and cancel.
#include "provider/ProviderCatalogueState.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "midi/MidiLoop.h"
#include "provider/GrooveLibraryFolders.h"

namespace {

// The editor's services the catalogue needs: where the library lies.
class ProviderCatalogueBridge : public OnlineCatalogueBridge
{
public:
    explicit ProviderCatalogueBridge(GrooveLibraryFolders& folders) : folders_(folders) {}
    std::vector<std::string> getInstalledLibraryNames() override { return folders_.getInstalledLibraryNames(); }
    std::string getMidiLibraryPath() override { return folders_.getMidiLibraryPath(); }
    std::string getWriteablePath() override { return folders_.getWriteablePath(); }
    std::string getWriteableComPath() override { return folders_.getWriteableComPath(); }

private:
    GrooveLibraryFolders& folders_;
};

}  // namespace

void ProviderCatalogueState::createOnlineCatalogue(GrooveLibraryFolders* folders, OnlineMidiListener* listener)
{
    if (folders == nullptr || folders->getWriteablePath().empty())
        return;
    catalogueBridge_ = std::make_unique<ProviderCatalogueBridge>(*folders);
    onlineCatalogue = std::make_unique<OnlineMidiManager>(catalogueBridge_.get(), listener);
}

bool ProviderCatalogueState::isOnlineCatalogueBusy(bool refreshRunning) const
{
    return catalogueConnecting.load(std::memory_order_acquire)
           || catalogueUpdating.load(std::memory_order_acquire)
           || onlineRefreshRequested.load(std::memory_order_acquire) || refreshRunning;
}

bool ProviderCatalogueState::getDownloadMessage(std::string* text) const
{
    if (!downloadMessagePending.load(std::memory_order_acquire))
        return false;
    if (text != nullptr)
    {
        std::lock_guard<std::mutex> guard(onlineTextLock_);
        *text = downloadMessage_;
    }
    return true;
}

void ProviderCatalogueState::setOnlineStatusText(std::string text)
{
    std::lock_guard<std::mutex> guard(onlineTextLock_);
    onlineStatusText_ = std::move(text);
}

std::string ProviderCatalogueState::getOnlineStatusText() const
{
    std::lock_guard<std::mutex> guard(onlineTextLock_);
    return onlineStatusText_;
}

std::string ProviderCatalogueState::getCatalogueErrorText() const
{
    std::lock_guard<std::mutex> guard(onlineTextLock_);
    return catalogueErrorText_;
}

bool ProviderCatalogueState::startGrooveDownload(const std::string& relativePath)
{
    {
        std::lock_guard<std::mutex> guard(onlineTextLock_);
        downloadedLoop_.reset();
    }
    return onlineCatalogue && onlineCatalogue->startDownload(relativePath);
}

void ProviderCatalogueState::cancelGrooveDownload()
{
    if (onlineCatalogue)
        onlineCatalogue->cancelDownload();
}

void ProviderCatalogueState::onCatalogueReceived()
{
    catalogueConnecting.store(false, std::memory_order_release);
    catalogueFailed.store(false, std::memory_order_release);
    {
        std::lock_guard<std::mutex> guard(onlineTextLock_);
        catalogueErrorText_.clear();
        onlineStatusText_ = "Checking for updates...";
    }
    catalogueUpdating.store(true, std::memory_order_release);
}

void ProviderCatalogueState::onCatalogueError(const std::string& text)
{
    catalogueConnecting.store(false, std::memory_order_release);
    catalogueReady.store(false, std::memory_order_release);
    {
        std::lock_guard<std::mutex> guard(onlineTextLock_);
        catalogueErrorText_ = text;
        onlineStatusText_ = text;
    }
    catalogueFailed.store(true, std::memory_order_release);
    // The browser's status mark: it redraws at its next idle call.
    statusMark.store(true, std::memory_order_release);
}

void ProviderCatalogueState::onGrooveDownloaded(std::unique_ptr<MidiLoop> loop)
{
    {
        std::lock_guard<std::mutex> guard(onlineTextLock_);
        downloadedLoop_ = std::move(loop);
    }
    downloadMessagePending.store(false, std::memory_order_release);
    downloadChanged.store(true, std::memory_order_release);
    resultMark.store(true, std::memory_order_release);
}

void ProviderCatalogueState::onDownloadError(const std::string& text)
{
    {
        std::lock_guard<std::mutex> guard(onlineTextLock_);
        downloadMessage_ = text;
    }
    downloadMessagePending.store(true, std::memory_order_release);
    downloadChanged.store(true, std::memory_order_release);
    resultMark.store(true, std::memory_order_release);
}

void ProviderCatalogueState::cancelDownloadState()
{
    downloadingGroove = false;
    downloadMessagePending.store(false, std::memory_order_release);
    downloadChanged.store(false, std::memory_order_release);
}

void ProviderCatalogueState::cancelOnlineDownload()
{
    if (onlineCatalogue)
        onlineCatalogue->cancelDownload();
    cancelDownloadState();
}

void ProviderCatalogueState::noteCatalogueRefreshed()
{
    catalogueReady.store(true, std::memory_order_release);
    catalogueRefreshNotice.store(true, std::memory_order_release);
}
