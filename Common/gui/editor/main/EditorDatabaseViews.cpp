// The groove database's progress in the main editor window: the insert and
// scan progress pages that the developer setting "Conveniences" shows while
// a user MIDI job inserts grooves or the installed libraries are scanned,
// and the status cover over the browser page's user MIDI panel while the
// database cannot be used, with its cancel buttons.
#include "Mrv2MainEditor.h"
#include "EditorTagEditing.h"

#include <cstdio>

#include "CControl.h"
#include "CFrame.h"
#include "CViewContainer.h"
#include "DatabaseDialog.h"
#include "EditorDialogs.h"
#include "EditorGrooveServices.h"
#include "Log.h"
#include "SQLMidiDataProvider.h"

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
        insertProgressPage = new ModalInfoCancelDialog(kInsertOkTag, kInsertCancelTag, 3);
        openModalPage(insertProgressPage);
        insertProgressChanged = true;
    }
}

// Step 4 of the periodic update.
void Mrv2MainEditor::serveInsertProgress()
{
    if (!database)
        return;
    const EditorDatabase::Progress now = database->progress();
    if (!(now == lastProgress)) {
        lastProgress = now;
        insertProgressChanged = true;
    }
    if (!conveniencesOn())
        return;
    // A page closed by its own button is no longer the modal page.
    if (insertProgressPage && getModalPage() != insertProgressPage)
        insertProgressPage = nullptr;
    if (!insertProgressPage)
        return;
    if (insertProgressChanged) {
        insertProgressChanged = false;
        if (now.toInsert != 0) {
            const std::string line = now.inserting > 0 ? formatted("Inserting: %i of %i", now.inserting, now.toInsert)
                                                       : formatted("Inserts to do: %i", now.toInsert);
            static_cast<ModalInfoCancelDialog*>(insertProgressPage)->setLine(line.c_str(), 0);
        }
    } else if (database->isUserDatabaseIdle()) {
        closeModalPage();
        insertProgressPage = nullptr;
    }
}

// Step 20 of the periodic update, with the page's opening and closing.
void Mrv2MainEditor::serveScanProgress()
{
    if (!database)
        return;
    if (scanProgressPage && getModalPage() != scanProgressPage) {
        scanProgressPage = nullptr;
        scanPageReady = false;
    }
    const EditorDatabase::Progress& now = lastProgress;
    if (!scanProgressPage) {
        if (now.scanning && conveniencesOn() && frame && !getModalPage()) {
            scanProgressPage = new ModalInfoCancelDialog(0, 0, 3);
            openModalPage(scanProgressPage);
            insertProgressChanged = true;
        }
        return;
    }
    if (!now.scanning && database->isUserDatabaseIdle()) {
        closeModalPage();
        scanProgressPage = nullptr;
        scanPageReady = false;
        return;
    }
    // The page was drawn once (at its opening) before its lines follow the scan.
    if (!scanPageReady) {
        scanPageReady = true;
        insertProgressChanged = true;
    }
    if (!insertProgressChanged)
        return;
    insertProgressChanged = false;
    auto* page = static_cast<ModalInfoCancelDialog*>(scanProgressPage);
    if (now.inserting > 0) {
        page->setLine("Scan Completed.", 0);
        page->setLine("", 1);
        page->setLine(formatted("Inserting: %i of %i entries", now.inserting, now.toInsert).c_str(), 2);
    } else {
        page->setLine(scanLine(now.scanText).c_str(), 1);
        page->setLine(formatted("Inserts to do: %i", now.scanCounter).c_str(), 2);
    }
}

void Mrv2MainEditor::showDatabaseCovers(int32_t kind)
{
    SQLMidiDataProvider* provider = database ? database->provider() : nullptr;
    if (!frame || !userMidiPanel || !provider || !grooveServices)
        return;
    const int32_t cancel = kind == DatabaseDialog::kAddingUserMidi     ? DatabaseDialog::kCancelAddTag
                           : kind == DatabaseDialog::kRemovingUserMidi ? DatabaseDialog::kCancelRemoveTag
                                                                      : -1;
    if (browserCover) {
        userMidiPanel->removeView(browserCover);
        browserCover = nullptr;
    }
    CBitmap* picture = bitmapCache.get(kBrowserCoverPicture);
    browserCover = new DatabaseDialog_BrowserTab(grooveServices.get(), provider,
                                                 CRect(0, 0, picture->getWidth(), picture->getHeight()), frame,
                                                 picture, kind, cancel, DatabaseDialog::kRebuildTag);
    browserCover->setVisible(false);
    userMidiPanel->addView(browserCover);
    coverFailureShown = false;
    databaseStatusCover = kind;
}

// The browser page's part of step 9: the cover shows while the database
// cannot be used, in its failed form once the database failed, and follows
// the running task.
void Mrv2MainEditor::updateDatabaseCovers()
{
    if (!database || !frame || !isBuilt())
        return;
    if (!browserCover)
        showDatabaseCovers(databaseStatusCover);
    if (!browserCover)
        return;
    SQLMidiDataProvider* provider = database->provider();
    const bool failed = database->hasDatabaseFailed();
    const bool reopening = provider && provider->isReopenPending();
    const bool unusable = database->isDatabaseLoading() || reopening || failed || database->isDatabaseLockedElsewhere();
    const bool usable =
        database->isDatabaseAvailable() && !database->isUserMidiThreadRunning() && !database->isUserMidiRemovalRunning();
    if (failed && !coverFailureShown) {
        browserCover->showError();
        coverFailureShown = true;
    } else if (!failed && coverFailureShown) {
        browserCover->clearError();
        coverFailureShown = false;
    }
    if (unusable && reopening && browserCover->getKind() != DatabaseDialog::kWaiting) {
        showDatabaseCovers(DatabaseDialog::kWaiting);
        if (failed) {
            browserCover->showError();
            coverFailureShown = true;
        }
    }
    const bool wanted = currentPage == kBrowserPage && (unusable || !usable);
    if (browserCover->isVisible() != wanted) {
        browserCover->setVisible(wanted);
        bringViewToFront(browserCover);
        browserCover->invalid();
    }
    if (wanted)
        browserCover->refreshStatus(false);
}

bool Mrv2MainEditor::databaseCommand(CControl* control, int32_t command)
{
    SQLMidiDataProvider* provider = database ? database->provider() : nullptr;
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
        insertProgressPage = nullptr;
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
