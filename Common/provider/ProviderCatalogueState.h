// The groove database provider's online catalogue part: the catalogue with
// its bridge and favourites file, what the catalogue's threads report, and
// the state of a groove download.
//
// Thread rule: the catalogue's threads write only the atomic flags and,
// under onlineTextLock_, the texts and the downloaded loop; everything else is
// read and written on the GUI thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "online/OnlineMidiManager.h"
#include "database/SQLFavoriteConnection.h"

class MidiLoop;
class OnlineMidiListener;
class GrooveLibraryFolders;

struct ProviderCatalogueState
{
    // The catalogue, reporting to listener; none without the editor's data
    // folder.
    void createOnlineCatalogue(GrooveLibraryFolders* folders, OnlineMidiListener* listener);
    // Connecting, updating, a refresh asked for, or refreshRunning.
    bool isOnlineCatalogueBusy(bool refreshRunning) const;
    // Whether a download failure is to be shown; copies its text when asked.
    bool getDownloadMessage(std::string* text) const;
    void setOnlineStatusText(std::string text);
    std::string getOnlineStatusText() const;
    std::string getCatalogueErrorText() const;
    // A new download (the last downloaded loop dropped); false without a
    // catalogue or when it did not start.
    bool startGrooveDownload(const std::string& relativePath);
    void cancelGrooveDownload();
    // The download's state back to none (no message, no change pending).
    void cancelDownloadState();
    // The catalogue's download stopped, and its state with it.
    void cancelOnlineDownload();
    // The online refresh ended without a stop (its thread).
    void noteCatalogueRefreshed();
    // The catalogue's reports, on its threads.
    void onCatalogueReceived();
    void onCatalogueError(const std::string& text);
    void onGrooveDownloaded(std::unique_ptr<MidiLoop> loop);
    void onDownloadError(const std::string& text);


    // The online catalogue (null without a data folder) and its favourites file.
    std::unique_ptr<OnlineCatalogueBridge> catalogueBridge_;
    std::unique_ptr<OnlineMidiManager> onlineCatalogue;
    std::unique_ptr<SQLFavoriteConnection> onlineFavoritesConnection;
    std::atomic<bool> catalogueConnecting{false};
    std::atomic<bool> catalogueFailed{false};
    std::atomic<bool> catalogueUpdating{false};
    std::atomic<bool> catalogueReady{false};
    std::atomic<bool> catalogueRefreshNotice{false};
    // Slot 2 only asks; the idle step starts the refresh on the GUI thread.
    std::atomic<bool> onlineRefreshRequested{false};
    // GUI thread: the running refresh was started by the first load after a
    // rescan and does not switch the search mode on.
    bool refreshKeepsMode_ = false;

    // The groove download (GUI thread) and its reports (catalogue threads).
    bool previewOnDownload = true;
    bool downloadingGroove = false;
    std::atomic<bool> downloadMessagePending{false};
    std::atomic<bool> downloadChanged{false};

    // Texts written by the catalogue threads and read by the GUI.
    mutable std::mutex onlineTextLock_;
    std::string onlineStatusText_;              // guarded by onlineTextLock_
    std::string catalogueErrorText_;            // guarded by onlineTextLock_
    std::string downloadMessage_;               // guarded by onlineTextLock_
    std::unique_ptr<MidiLoop> downloadedLoop_;  // guarded by onlineTextLock_

    // The browser's marks: a report asks it to redraw its status or results
    // at the next idle step.
    std::atomic<bool> statusMark {false};
    std::atomic<bool> resultMark {false};
};
