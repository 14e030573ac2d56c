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

#include "midi/MidiLoop.h"
#include "online/OnlineMidiManager.h"
#include "database/SQLFavoriteConnection.h"

struct ProviderCatalogueState
{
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
};
