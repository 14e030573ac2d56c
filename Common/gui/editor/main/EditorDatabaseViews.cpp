// The groove database's progress in the main editor window: the insert and
// scan progress pages that the developer setting "Conveniences" shows while
// a user MIDI job inserts grooves or the installed libraries are scanned,
// and the status covers over the search page, the Edit Play Style panel and
// the browser page's user MIDI panel while the database cannot be used,
// with their cancel, rebuild and close buttons.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/EditorTapPanel.h"
#include "gui/editor/main/EditorDatabaseViews.h"
#include "gui/editor/main/EditorTagEditing.h"

#include <cstdio>

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/settings/DatabaseDialog.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/editor/main/EditorGrooveServices.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "foundation/Log.h"
#include "gui/settings/MRV2SettingsView.h"
#include "provider/SQLMidiDataProvider.h"

using namespace VSTGUI;

namespace {

std::string formatted(const char* format, int32_t a, int32_t b = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, format, int(a), int(b));
    return text;
}

}  // namespace

void Mrv2MainEditor::databaseDialogRequested(int32_t mode)
{
    showDatabaseCovers(mode);
    // The developer's view of the inserts: a page with the counts.
    if (mode == DatabaseDialog::kAddingUserMidi && conveniencesOn() && frame && !getModalPage()) {
        databaseViews->insertProgressPage = new ModalInfoCancelDialog(kInsertOkTag, kInsertCancelTag, 3);
        openModalPage(databaseViews->insertProgressPage);
        databaseViews->insertProgressChanged = true;
    }
}

// Step 4 of the periodic update.
void Mrv2MainEditor::serveInsertProgress()
{
    if (!services->database)
        return;
    const EditorDatabase::Progress now = services->database->progress();
    if (!(now == databaseViews->lastProgress)) {
        databaseViews->lastProgress = now;
        databaseViews->insertProgressChanged = true;
    }
    if (!conveniencesOn())
        return;
    // A page closed by its own button is no longer the modal page.
    if (databaseViews->insertProgressPage && getModalPage() != databaseViews->insertProgressPage)
        databaseViews->insertProgressPage = nullptr;
    if (!databaseViews->insertProgressPage)
        return;
    if (databaseViews->insertProgressChanged) {
        databaseViews->insertProgressChanged = false;
        if (now.toInsert != 0) {
            const std::string line = now.inserting > 0 ? formatted("Inserting: %i of %i", now.inserting, now.toInsert)
                                                       : formatted("Inserts to do: %i", now.toInsert);
            static_cast<ModalInfoCancelDialog*>(databaseViews->insertProgressPage)->setLine(line.c_str(), 0);
        }
    } else if (services->database->isUserDatabaseIdle()) {
        closeModalPage();
        databaseViews->insertProgressPage = nullptr;
    }
}

// Step 20 of the periodic update, with the page's opening and closing.
void Mrv2MainEditor::serveScanProgress()
{
    if (!services->database)
        return;
    if (databaseViews->scanProgressPage && getModalPage() != databaseViews->scanProgressPage) {
        databaseViews->scanProgressPage = nullptr;
        databaseViews->scanPageReady = false;
    }
    const EditorDatabase::Progress& now = databaseViews->lastProgress;
    if (!databaseViews->scanProgressPage) {
        if (now.scanning && conveniencesOn() && frame && !getModalPage()) {
            databaseViews->scanProgressPage = new ModalInfoCancelDialog(0, 0, 3);
            openModalPage(databaseViews->scanProgressPage);
            databaseViews->insertProgressChanged = true;
        }
        return;
    }
    // Over once the scan has ended and nothing writes to the database any
    // more, or when there is no database to scan (it failed to open).
    if (!now.scanning && (services->database->isUserDatabaseIdle() || services->database->hasDatabaseFailed())) {
        closeModalPage();
        databaseViews->scanProgressPage = nullptr;
        databaseViews->scanPageReady = false;
        return;
    }
    // The page was drawn once (at its opening) before its lines follow the scan.
    if (!databaseViews->scanPageReady) {
        databaseViews->scanPageReady = true;
        databaseViews->insertProgressChanged = true;
    }
    if (!databaseViews->insertProgressChanged)
        return;
    databaseViews->insertProgressChanged = false;
    auto* page = static_cast<ModalInfoCancelDialog*>(databaseViews->scanProgressPage);
    if (now.inserting > 0) {
        page->setLine("Scan Completed.", 0);
        page->setLine("", 1);
        page->setLine(formatted("Inserting: %i of %i entries", now.inserting, now.toInsert).c_str(), 2);
    } else {
        page->setLine(scanLine(now.scanText).c_str(), 1);
        page->setLine(formatted("Inserts to do: %i", now.scanCounter).c_str(), 2);
    }
}

int32_t Mrv2MainEditor::getDatabaseStatusCover() const
{
    return databaseViews->databaseStatusCover;
}

bool Mrv2MainEditor::isDatabaseUnavailable() const
{
    return databaseViews->databaseUnavailable;
}

ModalPage* Mrv2MainEditor::getInsertProgressPage() const
{
    return databaseViews->insertProgressPage;
}

ModalPage* Mrv2MainEditor::getScanProgressPage() const
{
    return databaseViews->scanProgressPage;
}

DatabaseDialog* Mrv2MainEditor::getBrowserCover() const
{
    return databaseViews->browserCover;
}

DatabaseDialog* Mrv2MainEditor::getSearchCover() const
{
    return databaseViews->searchCover;
}

DatabaseDialog* Mrv2MainEditor::getPlayStyleCover() const
{
    return databaseViews->playStyleCover;
}

void Mrv2MainEditor::showDatabaseCovers(int32_t kind)
{
    SQLMidiDataProvider* provider = services->database ? services->database->provider() : nullptr;
    if (!frame || !provider || !grooveServices)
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
    CBitmap* searchPicture = sharedImages->bitmapCache.get(kSearchCoverPicture);
    place(frame, databaseViews->searchCover,
          new DatabaseDialog_SearchTab(grooveServices.get(), provider, sizeAt(searchPicture, 12, 44), frame,
                                       searchPicture, kind, cancel, DatabaseDialog::kRebuildTag));
    CBitmap* playStylePicture = sharedImages->bitmapCache.get(kPlayStyleCoverPicture);
    place(frame, databaseViews->playStyleCover,
          new DatabaseDialog_EditPlaystyle(grooveServices.get(), provider, sizeAt(playStylePicture, 0, 0), frame,
                                           playStylePicture, kind, cancel, DatabaseDialog::kRebuildTag,
                                           DatabaseDialog::kCloseTag));
    if (pageViews->userMidiPanel) {
        CBitmap* picture = sharedImages->bitmapCache.get(kBrowserCoverPicture);
        place(pageViews->userMidiPanel, databaseViews->browserCover,
              new DatabaseDialog_BrowserTab(grooveServices.get(), provider, sizeAt(picture, 0, 0), frame, picture, kind,
                                            cancel, DatabaseDialog::kRebuildTag));
    }
    databaseViews->coverFailureShown = false;
    databaseViews->databaseStatusCover = kind;
}

// Step 9 of the periodic update: the search page's cover shows on the search
// page while the database cannot be used, the browser page's while it cannot
// be used or a user MIDI job runs, the Edit Play Style cover over block
// editing while it cannot be used (the other two wait while it is wanted,
// and while the tap panel is open). All three take their failed form once the database failed and follow the
// running task.
void Mrv2MainEditor::updateDatabaseCovers()
{
    if (!services->database || !frame || !isBuilt())
        return;
    if (!databaseViews->searchCover)
        showDatabaseCovers(databaseViews->databaseStatusCover);
    if (!databaseViews->searchCover)
        return;
    SQLMidiDataProvider* provider = services->database->provider();
    const bool failed = services->database->hasDatabaseFailed();
    const bool reopening = provider && provider->isReopenPending();
    const bool unusable = services->database->isDatabaseLoading() || reopening || failed || services->database->isDatabaseLockedElsewhere();
    const bool usable =
        services->database->isDatabaseAvailable() && !services->database->isUserMidiThreadRunning() && !services->database->isUserMidiRemovalRunning();
    // New covers show no error (coverFailureShown is reset): a failure shows
    // on them below.
    if (unusable && reopening && databaseViews->searchCover->getKind() != DatabaseDialog::kWaiting)
        showDatabaseCovers(DatabaseDialog::kWaiting);
    if (failed != databaseViews->coverFailureShown) {
        for (DatabaseDialog* cover :
             {databaseViews->searchCover, databaseViews->playStyleCover, databaseViews->browserCover})
            if (cover) {
                if (failed)
                    cover->showError();
                else
                    cover->clearError();
            }
        databaseViews->coverFailureShown = failed;
    }
    const bool playStyleWanted = unusable && isBlockEditing();
    bool changed = false;
    auto follow = [&](DatabaseDialog* cover, bool wanted) {
        if (!cover || cover->isVisible() == wanted)
            return;
        cover->setVisible(wanted);
        bringViewToFront(cover);
        cover->invalid();
        changed = true;
    };
    follow(databaseViews->playStyleCover, playStyleWanted);
    if (!playStyleWanted) {
        // The open tap panel slid the pages out of the window: their covers go with them.
        const bool pageShown = !tapPanel->tapPanelOpen;
        follow(databaseViews->searchCover, pageShown && session->currentPage == kSearchPage && unusable);
        follow(databaseViews->browserCover, pageShown && session->currentPage == kBrowserPage && (unusable || !usable));
    }
    if (changed)
        raiseViewsOverPages();   // what lies over the pages stays over the covers
    for (DatabaseDialog* cover :
         {databaseViews->searchCover, databaseViews->playStyleCover, databaseViews->browserCover})
        if (cover && cover->isVisible())
            cover->refreshStatus(false);
}

void Mrv2MainEditor::raiseViewsOverPages()
{
    if (pageViews->settingsWindow)
        bringViewToFront(pageViews->settingsWindow);
    if (CView* panelView =
            isKnockseekTapPanelOpen() && tapPanel->knockseekPanel ? tapPanel->knockseekPanel->getPanel() : nullptr)
        bringViewToFront(panelView);
    if (CView* overlay = getLearnOverlay())
        bringViewToFront(overlay);
    // The modal page stays the frame's modal view: moved within the frame's
    // children, never taken out.
    raiseModalPage();
}

bool Mrv2MainEditor::databaseCommand(CControl* control, int32_t command)
{
    SQLMidiDataProvider* provider = services->database ? services->database->provider() : nullptr;
    switch (command) {
    case DatabaseDialog::kCancelAddTag:
    case DatabaseDialog::kCancelRemoveTag: {
        // Only while the job runs; the pressed button goes.
        const bool adding = command == DatabaseDialog::kCancelAddTag;
        if (!provider || control->getValue() == 0.f ||
            !(adding ? provider->isUserMidiThreadRunning() : provider->isUserMidiRemoveThreadRunning()))
            return true;
        if (adding)
            provider->cancelUserMidiImport();
        else
            provider->cancelUserMidiRemove();
        control->invalid();
        control->setVisible(false);
        return true;
    }
    case kInsertCancelTag:
        // The page has closed itself; the job stops.
        if (tagEditing && tagEditing->progressCancelled()) {
            if (frame)
                frame->invalid();
            return true;
        }
        databaseViews->insertProgressPage = nullptr;
        if (provider && provider->isUserMidiThreadRunning())
            provider->cancelUserMidiImport();
        if (frame)
            frame->invalid();
        return true;
    case kInsertOkTag:
        if (frame)
            frame->invalid();
        return true;
    default: return false;
    }
}
