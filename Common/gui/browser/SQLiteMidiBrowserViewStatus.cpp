// The groove browser panel's idle poll: the flags the provider marked, the
// info view, the import, online and download status with their spinners, the
// paging of results and the reopening of the databases.
#include <algorithm>
#include <utility>

#include "gui/browser/BrowserHolder.h"
#include "gui/browser/BrowserTexts.h"
#include "platform/vstgui/view/CAnimKnob.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CScrollbar.h"
#include "gui/widgets/browser/ColumnBrowser.h"
#include "gui/browser/GrooveBrowserBridge.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/browser/SQLiteDataBrowserHelper.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/widgets/TextViews.h"
#include "gui/browser/WebshopPopup.h"

using namespace VSTGUI;

// One pass of the idle poll. It turns flags set elsewhere into layout and redraw work, then lets
// the three status displays follow the provider.
void SQLiteMidiBrowserView::updateStatus()
{
    // The switch can be clicked only while the database is idle, so the search mode is not changed
    // in the middle of its work.
    onlineButton->setMouseEnabled(provider->isDatabaseIdle());
    updateInfoView();
    if (provider->needsDatabaseReopen())
        reopenDatabases();

    if (filtersDirty)
    {
        // Cleared before the layout, so a change marked while the layout runs is kept for the next
        // poll instead of being lost.
        filtersDirty = false;
        filterBrowser->layout();
        filterBrowser->invalid();
        filterHolder->invalid();
        invalid();
    }
    if (resultsDirty)
    {
        resultsDirty = false;
        resultBrowser->layout(false);
        resultBrowser->invalid();
        resultHolder->invalid();
        invalid();
    }
    // The lighter case: the rows keep their places and are just painted again.
    if (resultsRedrawPending)
    {
        resultsRedrawPending = false;
        resultBrowser->invalid();
    }

    // The time is read once, so the three updates below compare their ticks with the same moment.
    const int32_t now = bridge->getTimeMs();
    updateImportStatus(now);
    updateOnlineStatus(now);
    updateDownloadSpinner(now);
}

// Moves a spinner on by one picture. The pictures are square and stacked in one bitmap, so height
// divided by width gives their number.
void SQLiteMidiBrowserView::stepSpinner(CAnimKnob* spinner)
{
    const int width = spinner->getViewSize().getWidth();
    CBitmap* picture = spinner->getBackground();
    const int frames = picture != nullptr && width > 0 ? std::max(1, picture->getHeight() / width) : 1;
    // A missing bitmap, a width of 0 or a single picture ends here, which also keeps frames - 1
    // below from being 0.
    if (frames < 2)
        return;
    const int next = (spinner->currentFrame() + 1) % frames;
    // The knob takes a value from 0 to 1: with 8 pictures, picture 3 is 3 / 7, and after picture 7
    // the count wraps to 0.
    spinner->setValue(static_cast<float>(next) / static_cast<float>(frames - 1));
    spinner->invalid();
}

void SQLiteMidiBrowserView::setImportText(const std::string& text)
{
    // The poll calls this again and again, so an unchanged text is not set anew. The control is
    // compared too, in case its text was changed elsewhere.
    if (text == shownImportText && importStatusText->getText() == text)
        return;
    shownImportText = text;
    setDisplayText(importStatusText, text.c_str());
}

void SQLiteMidiBrowserView::setOnlineText(const std::string& text)
{
    if (text == shownOnlineText && onlineStatusText->getText() == text)
        return;
    shownOnlineText = text;
    setDisplayText(onlineStatusText, text.c_str());
}

void SQLiteMidiBrowserView::showImportGroup(bool show)
{
    for (CView* view : {static_cast<CView*>(importStatusText), importStatusBackground,
                        static_cast<CView*>(importSpinner), static_cast<CView*>(cancelImportButton)})
    {
        if (view->isVisible() != show)
        {
            // Marked on both sides of the change, so the area is repainted whether the view is
            // appearing or going away.
            view->invalid();
            view->setVisible(show);
            view->invalid();
        }
    }
}

void SQLiteMidiBrowserView::updateImportStatus(int32_t now)
{
    // The rollback is tested first and so takes precedence if the import thread is still running
    // as well.
    if (provider->isRollingBack())
    {
        showImportGroup(true);
        // showImportGroup has just shown all four views, but a rollback offers no cancel, so the
        // button is taken out again.
        cancelImportButton->setVisible(false);
        setImportText("Rolling back installation...");
    }
    else if (provider->isUserMidiThreadRunning())
    {
        // Called only when the group is hidden. Done on every poll, it would bring back the cancel
        // button that valueChanged hides after a press.
        if (!importStatusText->isVisible())
            showImportGroup(true);
        switch (provider->getImportPhase())
        {
        case 0: setImportText(progresstext::countingFiles(provider->getCountedFileCount())); break;
        case 1:
            setImportText(progresstext::addingFiles(provider->isImportRemovingFiles(), provider->getAddedFileCount(),
                                                    provider->getCountedFileCount()));
            break;
        case 2: setImportText("Creating database"); break;
        case 3: setImportText("Defragmenting"); break;
        case 4: setImportText("Optimizing"); break;
        // A phase not listed keeps the text that is already shown.
        default: break;
        }
    }
    else
    {
        if (importStatusText->isVisible())
            showImportGroup(false);
        // With no work going on, the spinner is not stepped.
        return;
    }
    if (statusTick.pass(now))
        stepSpinner(importSpinner);
}

void SQLiteMidiBrowserView::updateOnlineStatus(int32_t now)
{
    // A new catalogue failure is shown once; it stays pending until then.
    const bool failed = provider->isCatalogueFailed();
    if (failed && !onlineErrorSeen)
        onlineErrorPending = true;
    // Remembering the last state makes a failure that lasts over many polls count once. A failure
    // that clears and comes back is shown again.
    onlineErrorSeen = failed;

    const bool busy = provider->isOnlineCatalogueBusy();
    // The switch shows on while the catalogue works or the search is online;
    // work that ended without the mode (a failure, another instance holding
    // the database) leaves it off.
    if (std::exchange(onlineWasBusy, busy) && !busy)
        updateOnlineToggle();

    if (busy)
    {
        setOnlineText(provider->getOnlineStatusText());
        if (!onlineStatusText->isVisible())
        {
            onlineStatusText->setVisible(true);
            onlineStatusText->invalid();
        }
        if (!onlineSpinner->isVisible())
            onlineSpinner->setVisible(true);
        if (onlineTick.pass(now))
            stepSpinner(onlineSpinner);
    }
    else if (failed)
    {
        // A failure found while the catalogue was still busy has waited until here. Once shown,
        // its text stays for as long as the failure lasts, since the branch that hides it is not
        // reached.
        if (onlineErrorPending)
        {
            onlineErrorPending = false;
            setOnlineText(provider->getCatalogueErrorText());
            onlineStatusText->setVisible(true);
            onlineSpinner->invalid();
            onlineSpinner->setVisible(false);
            onlineButton->setValue(0.f);
            onlineButton->invalid();
        }
    }
    else if (!provider->isOnlineSearchActive() && onlineStatusText->isVisible())
    {
        // Reached with no work, no failure and no online search; while an online search is active
        // the last status text stays.
        onlineStatusText->invalid();
        onlineStatusText->setVisible(false);
        onlineSpinner->invalid();
        onlineSpinner->setVisible(false);
    }
}

void SQLiteMidiBrowserView::updateDownloadSpinner(int32_t now)
{
    if (!provider->isDownloadingOnlineMidi())
    {
        if (downloadSpinner->isVisible())
        {
            downloadSpinner->invalid();
            downloadSpinner->setVisible(false);
        }
        return;
    }
    // The position is also worked out only on a tick, so after scrolling the spinner follows the
    // row with its next step.
    if (!downloadTick.pass(now))
        return;
    const int row = provider->getSelectedRow();
    // Without a selection, or with the row scrolled out of view, the spinner is hidden although
    // the download goes on.
    const bool visible = row >= 0 && resultBrowser->isRowVisible(row);
    if (visible)
    {
        // Over the selected row's fourth column, in the panel's space.
        CRect cell = resultBrowser->getCellRect(row, 3);
        CPoint corner(cell.left, cell.top);
        // The browser and the panel have different origins, so the corner goes through frame
        // coordinates from one to the other.
        resultBrowser->localToFrame(corner);
        frameToLocal(corner);
        CRect place = downloadSpinner->getViewSize();
        place.moveTo(corner.x + 2, corner.y + 2);
        downloadSpinner->setViewSize(place);
        // The view size does not carry the mouse area with it, so both are moved together.
        downloadSpinner->setMouseableArea(place);
    }
    downloadSpinner->setVisible(visible);
    stepSpinner(downloadSpinner);
    redrawResultCell(row, 3);
}

void SQLiteMidiBrowserView::scrolled(CScrollbar* bar, bool horizontal)
{
    // The popup closes on scrolling in either direction, which is why this comes before the
    // horizontal return.
    if (webshopPopup != nullptr && webshopPopup->isVisible())
        hideWebshopPopup();
    if (horizontal || bar == nullptr)
        return;
    const bool thumbDragged = bar->isDraggingScroller();
    // More rows are requested near the end of the list, but not while the thumb is being dragged
    // or a pattern is set. The last page must also be full: with an offset of 100 and pages of 50,
    // fewer than 150 rows would mean that nothing follows.
    if (bar->getValue() > kLoadMoreScroll && !thumbDragged && pattern() == nullptr
        && static_cast<int>(provider->getResults().size())
               >= provider->getPageOffset() + SQLMidiDataProvider::kPageSize)
        provider->requestMoreResults();
}

void SQLiteMidiBrowserView::reopenDatabases()
{
    // The request is cleared first, so the next poll does not start the reopening again and a
    // request made from here on is not wiped out.
    provider->clearDatabaseReopenRequest();
    // Running queries are interrupted before the databases they use are reopened.
    provider->interruptQueries();
    bridge->showDatabaseCover(3, true);
    provider->reopenUserDatabase();
    provider->reopenOnlineDatabase();
    provider->setReopenPending(true);
}
