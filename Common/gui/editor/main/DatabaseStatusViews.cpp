#include "gui/editor/main/DatabaseStatusViews.h"

#include <cstdio>
#include <string>

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/MVSongEditor.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/EditorDatabaseViews.h"
#include "gui/editor/main/EditorGrooveServices.h"
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/BrowserAreaViews.h"
#include "gui/editor/main/EditorDatabaseHolder.h"
#include "gui/editor/main/EditorFlags.h"
#include "gui/editor/main/EditorPageState.h"
#include "gui/editor/main/EditorTagEditing.h"
#include "gui/editor/main/EditorTapPanel.h"
#include "gui/editor/main/EditorUpdatePass.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "gui/editor/main/MainPageIds.h"
#include "gui/settings/DatabaseDialog.h"
#include "gui/settings/MRV2SettingsView.h"
#include "gui/song/SongViewEditor.h"
#include "provider/GrooveDatabaseProgress.h"

using namespace VSTGUI;

namespace {

std::string progressText(const char* format, int32_t a, int32_t b = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, format, int(a), int(b));
    return text;
}

}  // namespace

DatabaseStatusViews::DatabaseStatusViews(MVSongEditor& window, SongViewEditor& songViews, EditorDatabaseViews& views,
                                         EditorDatabaseHolder& databaseHolder, EditorImages& images,
                                         BrowserAreaViews& browserArea, EditorTapPanel& tapPanel,
                                         EditorPageState& pageState, EditorFlags& flags,
                                         const std::unique_ptr<EditorGrooveServices>& grooveServices,
                                         const std::unique_ptr<EditorTagEditing>& tagEditing)
    : window(window), songViews(songViews), views(views), databaseHolder(databaseHolder), images(images),
      browserArea(browserArea), tapPanel(tapPanel), pageState(pageState), flags(flags), grooveServices(grooveServices),
      tagEditing(tagEditing)
{
}

bool DatabaseStatusViews::conveniencesOn() const
{
    return flags.conveniences;
}

void DatabaseStatusViews::databaseDialogRequested(int32_t mode)
{
    showDatabaseCovers(mode);
    // The developer's view of the inserts: a page with the counts.
    if (mode == DatabaseDialog::kAddingUserMidi && conveniencesOn() && window.getFrame() && !window.getModalPage()) {
        views.insertProgressPage = new ModalInfoCancelDialog(kInsertOkTag, kInsertCancelTag, 3);
        window.openModalPage(views.insertProgressPage);
        views.insertProgressChanged = true;
    }
}

// Step 4 of the periodic update.
void DatabaseStatusViews::serveInsertProgress()
{
    if (!databaseHolder.database)
        return;
    const EditorDatabase::Progress now = databaseHolder.database->progress();
    if (!(now == views.lastProgress)) {
        views.lastProgress = now;
        views.insertProgressChanged = true;
    }
    if (!conveniencesOn())
        return;
    // A page closed by its own button is no longer the modal page.
    if (views.insertProgressPage && window.getModalPage() != views.insertProgressPage)
        views.insertProgressPage = nullptr;
    if (!views.insertProgressPage)
        return;
    if (views.insertProgressChanged) {
        views.insertProgressChanged = false;
        if (now.toInsert != 0) {
            const std::string line = now.inserting > 0
                                         ? progressText("Inserting: %i of %i", now.inserting, now.toInsert)
                                         : progressText("Inserts to do: %i", now.toInsert);
            static_cast<ModalInfoCancelDialog*>(views.insertProgressPage)->setLine(line.c_str(), 0);
        }
    } else if (databaseHolder.database->isUserDatabaseIdle()) {
        window.closeModalPage();
        views.insertProgressPage = nullptr;
    }
}

// Step 20 of the periodic update, with the page's opening and closing.
void DatabaseStatusViews::serveScanProgress()
{
    if (!databaseHolder.database)
        return;
    if (views.scanProgressPage && window.getModalPage() != views.scanProgressPage) {
        views.scanProgressPage = nullptr;
        views.scanPageReady = false;
    }
    const EditorDatabase::Progress& now = views.lastProgress;
    if (!views.scanProgressPage) {
        if (now.scanning && conveniencesOn() && window.getFrame() && !window.getModalPage()) {
            views.scanProgressPage = new ModalInfoCancelDialog(0, 0, 3);
            window.openModalPage(views.scanProgressPage);
            views.insertProgressChanged = true;
        }
        return;
    }
    // Over once the scan has ended and nothing writes to the database any
    // more, or when there is no database to scan (it failed to open).
    if (!now.scanning
        && (databaseHolder.database->isUserDatabaseIdle() || databaseHolder.database->hasDatabaseFailed())) {
        window.closeModalPage();
        views.scanProgressPage = nullptr;
        views.scanPageReady = false;
        return;
    }
    // The page was drawn once (at its opening) before its lines follow the scan.
    if (!views.scanPageReady) {
        views.scanPageReady = true;
        views.insertProgressChanged = true;
    }
    if (!views.insertProgressChanged)
        return;
    views.insertProgressChanged = false;
    auto* page = static_cast<ModalInfoCancelDialog*>(views.scanProgressPage);
    if (now.inserting > 0) {
        page->setLine("Scan Completed.", 0);
        page->setLine("", 1);
        page->setLine(progressText("Inserting: %i of %i entries", now.inserting, now.toInsert).c_str(), 2);
    } else {
        page->setLine(EditorUpdatePass::scanLine(now.scanText).c_str(), 1);
        page->setLine(progressText("Inserts to do: %i", now.scanCounter).c_str(), 2);
    }
}

void DatabaseStatusViews::showDatabaseCovers(int32_t kind)
{
    CFrame* frame = window.getFrame();
    GrooveDatabaseProgress* progress = databaseHolder.databaseProgress();
    if (!frame || !progress || !grooveServices)
        return;
    const int32_t cancel = kind == DatabaseDialog::kAddingUserMidi     ? DatabaseDialog::kCancelAddTag
                           : kind == DatabaseDialog::kRemovingUserMidi ? DatabaseDialog::kCancelRemoveTag
                                                                      : -1;
    auto sizeAt = [](CBitmap* picture, double left, double top) {
        return CRect(left, top, left + picture->getWidth(), top + picture->getHeight());
    };
    // Each cover is made anew in the kind, hidden until the update shows it.
    auto place = [](CViewContainer* container, DatabaseDialog*& cover, DatabaseDialog* made) {
        if (cover)
            container->removeView(cover);
        cover = made;
        cover->setVisible(false);
        container->addView(cover);
    };
    CBitmap* searchPicture = images.bitmapCache.get(kSearchCoverPicture);
    place(frame, views.searchCover,
          new DatabaseDialog_SearchTab(grooveServices.get(), progress, sizeAt(searchPicture, 12, 44), frame,
                                       searchPicture, kind, cancel, DatabaseDialog::kRebuildTag));
    CBitmap* playStylePicture = images.bitmapCache.get(kPlayStyleCoverPicture);
    place(frame, views.playStyleCover,
          new DatabaseDialog_EditPlaystyle(grooveServices.get(), progress, sizeAt(playStylePicture, 0, 0), frame,
                                           playStylePicture, kind, cancel, DatabaseDialog::kRebuildTag,
                                           DatabaseDialog::kCloseTag));
    if (browserArea.userMidiPanel) {
        CBitmap* picture = images.bitmapCache.get(kBrowserCoverPicture);
        place(browserArea.userMidiPanel, views.browserCover,
              new DatabaseDialog_BrowserTab(grooveServices.get(), progress, sizeAt(picture, 0, 0), frame, picture, kind,
                                            cancel, DatabaseDialog::kRebuildTag));
    }
    views.coverFailureShown = false;
    views.databaseStatusCover = kind;
}

// Step 9 of the periodic update: the search page's cover shows on the search
// page while the database cannot be used, the browser page's while it cannot
// be used or a user MIDI job runs, the Edit Play Style cover over block
// editing while it cannot be used (the other two wait while it is wanted,
// and while the tap panel is open). All three take their failed form once the database failed and follow the
// running task.
void DatabaseStatusViews::updateDatabaseCovers()
{
    EditorDatabase* database = databaseHolder.database.get();
    if (!database || !window.getFrame() || !window.isBuilt())
        return;
    if (!views.searchCover)
        showDatabaseCovers(views.databaseStatusCover);
    if (!views.searchCover)
        return;
    GrooveDatabaseProgress* progress = database->databaseProgress();
    const bool failed = database->hasDatabaseFailed();
    const bool reopening = progress && progress->isReopenPending();
    const bool unusable =
        database->isDatabaseLoading() || reopening || failed || database->isDatabaseLockedElsewhere();
    const bool usable = databaseHolder.isDatabaseWritable();
    // New covers show no error (coverFailureShown is reset): a failure shows
    // on them below.
    if (unusable && reopening && views.searchCover->getKind() != DatabaseDialog::kWaiting)
        showDatabaseCovers(DatabaseDialog::kWaiting);
    if (failed != views.coverFailureShown) {
        for (DatabaseDialog* cover : {views.searchCover, views.playStyleCover, views.browserCover})
            if (cover) {
                if (failed)
                    cover->showError();
                else
                    cover->clearError();
            }
        views.coverFailureShown = failed;
    }
    const bool playStyleWanted = unusable && songViews.isBlockEditing();
    bool changed = false;
    auto follow = [&](DatabaseDialog* cover, bool wanted) {
        if (!cover || cover->isVisible() == wanted)
            return;
        cover->setVisible(wanted);
        window.bringViewToFront(cover);
        cover->invalid();
        changed = true;
    };
    follow(views.playStyleCover, playStyleWanted);
    if (!playStyleWanted) {
        // The open tap panel slid the pages out of the window: their covers go with them.
        const bool pageShown = !tapPanel.tapPanelOpen;
        follow(views.searchCover, pageShown && pageState.currentPage == MainPageIds::kSearchPage && unusable);
        follow(views.browserCover,
               pageShown && pageState.currentPage == MainPageIds::kBrowserPage && (unusable || !usable));
    }
    if (changed)
        raiseViewsOverPages();   // what lies over the pages stays over the covers
    for (DatabaseDialog* cover : {views.searchCover, views.playStyleCover, views.browserCover})
        if (cover && cover->isVisible())
            cover->refreshStatus(false);
}

void DatabaseStatusViews::raiseViewsOverPages()
{
    if (browserArea.settingsWindow)
        window.bringViewToFront(browserArea.settingsWindow);
    if (CView* panelView = tapPanel.tapPanelOpen && tapPanel.knockseekPanel ? tapPanel.knockseekPanel->getPanel() : nullptr)
        window.bringViewToFront(panelView);
    if (CView* overlay = window.getLearnOverlay())
        window.bringViewToFront(overlay);
    // The modal page stays the frame's modal view: moved within the frame's
    // children, never taken out.
    window.raiseModalPage();
}

bool DatabaseStatusViews::databaseCommand(CControl* control, int32_t command)
{
    GrooveDatabaseProgress* progress = databaseHolder.databaseProgress();
    switch (command) {
    case DatabaseDialog::kCancelAddTag:
    case DatabaseDialog::kCancelRemoveTag: {
        // Only while the job runs; the pressed button goes.
        const bool adding = command == DatabaseDialog::kCancelAddTag;
        if (!progress || control->getValue() == 0.f ||
            !(adding ? progress->isUserMidiThreadRunning() : progress->isUserMidiRemoveThreadRunning()))
            return true;
        if (adding)
            progress->cancelUserMidiImport();
        else
            progress->cancelUserMidiRemove();
        control->invalid();
        control->setVisible(false);
        return true;
    }
    case kInsertCancelTag:
        // The page has closed itself; the job stops.
        if (tagEditing && tagEditing->progressCancelled()) {
            if (CFrame* frame = window.getFrame())
                frame->invalid();
            return true;
        }
        views.insertProgressPage = nullptr;
        if (progress && progress->isUserMidiThreadRunning())
            progress->cancelUserMidiImport();
        if (CFrame* frame = window.getFrame())
            frame->invalid();
        return true;
    case kInsertOkTag:
        if (CFrame* frame = window.getFrame())
            frame->invalid();
        return true;
    default: return false;
    }
}
