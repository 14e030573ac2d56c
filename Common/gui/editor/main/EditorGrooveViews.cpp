// The main editor window's groove browser panel on the search page, the
// preview settings both the panel and the browser page show, and the
// settings window (EditorGrooveViews.h).
#include "gui/editor/main/EditorGrooveViews.h"

#include <algorithm>
#include <optional>

#include "gui/widgets/BitmapCache.h"
#include "gui/editor/main/EditorDatabaseViews.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CView.h"
#include "platform/vstgui/draw/CNinePartTiledBitmap.h"
#include "gui/widgets/MenuChoice.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/settings/DatabaseDialog.h"
#include "gui/editor/main/EditorGrooveServices.h"
#include "foundation/Log.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "gui/settings/MRV2SettingsView.h"
#include "gui/editor/main/EditorIds.h"
#include "gui/editor/main/LibraryBrowserPage.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/EditorServices.h"
#include "gui/editor/main/GrooveSourceState.h"
#include "gui/editor/main/UserMidiPanel.h"
#include "gui/editor/PreviewControl.h"
#include "gui/browser/PreviewSettings.h"
#include "provider/GrooveDatabaseProgress.h"
#include "gui/browser/SQLiteDataBrowserHelper.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/editor/main/TransferState.h"
#include "plugin/InstrumentSongLink.h"

using namespace VSTGUI;

// Keeps three things in step with the editor's state: the groove panel on the search page, the
// settings window and the preview settings shown in several places. Panel and window are served by
// repeatable calls: updateGroovePanel builds the panel once its needs are met, and
// serveSettingsWindow makes, updates or removes the window according to the request flag that the
// commands set. A stretch change is stored in the shared factor first, then passed to the playing
// sources, and finally shown by updatePreviewInfo. The view pointers are borrowed from the frame's
// view tree, so forgetGrooveViews must clear them when those views go.
EditorGrooveViews::EditorGrooveViews(std::unique_ptr<Host> host, EditorPageViews& pageViews,
                                     EditorDatabaseViews& databaseViews, EditorUpdateState& updateState,
                                     EditorServices& services, EditorImages& sharedImages,
                                     GrooveSourceState& grooveSource, double& previewTempoFactor,
                                     std::unique_ptr<EditorGrooveServices>& grooveServices,
                                     std::unique_ptr<SQLiteDataBrowserHelper>& grooveDataSource)
    : host(std::move(host)), pageViews(pageViews), databaseViews(databaseViews), updateState(updateState),
      services(services), sharedImages(sharedImages), grooveSource(grooveSource),
      previewTempoFactor(previewTempoFactor), grooveServices(grooveServices), grooveDataSource(grooveDataSource)
{}

// Returns without a trace while the provider, the page or the frame is absent, so a later call can
// try again. It does not look for an existing panel; updateGroovePanel calls it only while the
// pointer is null.
void EditorGrooveViews::buildGroovePanel()
{
    SQLMidiDataProvider* provider = services.grooveProvider();
    CViewContainer* page = pageViews.pages[EditorIds::kSearchPage];
    if (provider == nullptr || page == nullptr || host->frame() == nullptr)
        return;
    // Made once and kept when the views are forgotten, so a rebuilt panel uses the same pair. The
    // helper gets a raw pointer to the services, which is why they are made first.
    if (!grooveServices) {
        grooveServices = host->makeGrooveServices(services.database->providerBridge(), provider);
        grooveDataSource =
            std::make_unique<SQLiteDataBrowserHelper>(nullptr, provider, services.columnLayout(), grooveServices.get());
    }
    const CRect size = page->getViewSize();
    // The browser's picture behind the search (its borders kept as it
    // stretches to the page): nothing of the kit shows through the filter
    // columns below their last rows or through the preview row.
    auto* background = new CNinePartTiledBitmap(CResourceDescription("browser_bg.png"), {250, 5, 5, 5});
    pageViews.groovePanel =
        new SQLiteMidiBrowserView(grooveDataSource.get(), provider, grooveServices.get(),
                                  CRect(0, 0, size.getWidth(), size.getHeight()), host->frame(), background);
    // Gives up the reference that new created, after the panel's constructor has had the picture.
    background->forget();
    page->addView(pageViews.groovePanel);
    // Needs the panel pointer set above, since it returns early without one; it cuts the full page
    // height to the room that is free.
    fitGroovePanel();
}

// The panel takes the page's width and as much height as the song area leaves. With a page 600
// high, room for 420 gives 420, room for 900 gives 600, and a negative room gives 0 rather than an
// inverted rectangle.
void EditorGrooveViews::fitGroovePanel()
{
    CViewContainer* page = pageViews.pages[EditorIds::kSearchPage];
    if (!page || !pageViews.groovePanel)
        return;
    const CRect size = page->getViewSize();
    const CRect place(0, 0, size.getWidth(), std::max(0, std::min(size.getHeight(), host->pageRoomAboveSongArea())));
    // An unchanged place ends here, so repeated calls cause no new layout.
    if (place == pageViews.groovePanel->getViewSize())
        return;
    pageViews.groovePanel->setViewSize(place);
    // The area that takes the mouse is held apart from the view size, so both must change
    // together.
    pageViews.groovePanel->setMouseableArea(place);
}

void EditorGrooveViews::updateGroovePanel()
{
    // The views may be built before the database exists: the panel follows.
    if (pageViews.groovePanel == nullptr && host->frame() != nullptr && host->isBuilt())
        buildGroovePanel();
    // A second test instead of an else: a panel built just above gets its status in the same call.
    if (pageViews.groovePanel != nullptr)
        pageViews.groovePanel->updateStatus();
}

// Only clears pointers, removing and releasing nothing. The settings request stays as it is, so a
// window that was open is made again by the next serveSettingsWindow once the frame is built.
void EditorGrooveViews::forgetGrooveViews()
{
    // The view tree releases both with the frame's views.
    pageViews.groovePanel = nullptr;
    pageViews.settingsWindow = nullptr;
    databaseViews.browserCover = nullptr;
    databaseViews.searchCover = nullptr;
    databaseViews.playStyleCover = nullptr;
    databaseViews.insertProgressPage = nullptr;
    databaseViews.scanProgressPage = nullptr;
    databaseViews.scanPageReady = false;
}

// Only records the wish; serveSettingsWindow makes the window and hands it this tab.
void EditorGrooveViews::requestSettings(int32_t tab)
{
    updateState.settingsTab = tab;
    updateState.settingsRequested = true;
}

bool EditorGrooveViews::settingsCommand(CControl* control, int32_t command)
{
    switch (command) {
    case EditorIds::kTagSettingsMenu:
        // Closing the menu without a choice gives no tab and requests nothing, yet the command
        // still counts as handled.
        if (const std::optional<int32_t> tab = chosenMenuId(control))
            requestSettings(*tab);
        return true;
    case MRV2SettingsView::kOkTag:
    case MRV2SettingsView::kCancelTag:
        // Both act on the release.
        if (control->getValue() != 0.f || pageViews.settingsWindow == nullptr)
            return true;
        // Stored before the pages are applied, while the window is still there to ask.
        updateState.settingsTab = pageViews.settingsWindow->getCurrentTab();
        // A page that could not apply keeps the window open with its edits.
        if (command == MRV2SettingsView::kOkTag && !pageViews.settingsWindow->applyAll())
            return true;
        // Marked for redrawing while still visible, then hidden. The window is not removed here
        // because the command comes from one of its own buttons; clearing the request lets
        // serveSettingsWindow remove it later.
        pageViews.settingsWindow->invalid();
        pageViews.settingsWindow->setVisible(false);
        updateState.settingsRequested = false;
        return true;
    default:
        return false;
    }
}

void EditorGrooveViews::serveSettingsWindow()
{
    if (host->frame() == nullptr || !host->isBuilt())
        return;
    // A request made before the services or the instrument's settings exist stays set and is met
    // by a later call.
    if (updateState.settingsRequested && pageViews.settingsWindow == nullptr && grooveServices &&
        host->instrumentSettings()) {
        CBitmap* background = sharedImages.bitmapCache.get(MRV2SettingsView::kBackground);
        pageViews.settingsWindow = new MRV2SettingsView(grooveServices.get(), host->instrumentSettings(),
                                                        CRect(0, 0, background->getWidth(), background->getHeight()),
                                                        host->frame(), background, updateState.settingsTab);
        // Its picture is drawn: the parts of it that are see-through (or
        // dimmed) show the editor below.
        pageViews.settingsWindow->setTransparency(false);
        host->frame()->addView(pageViews.settingsWindow);
    }
    if (pageViews.settingsWindow == nullptr)
        return;
    // Removing the view also releases it, so the pointer is cleared at once.
    if (!updateState.settingsRequested) {
        host->frame()->removeView(pageViews.settingsWindow);
        pageViews.settingsWindow = nullptr;
        host->frame()->invalid();
        return;
    }
    // The MIDI libraries page is covered while a database task runs.
    GrooveDatabaseProgress* progress = services.databaseProgress();
    if (progress != nullptr) {
        const bool adding = progress->isUserMidiThreadRunning();
        const bool removing = progress->isUserMidiRemoveThreadRunning();
        if (!adding && !removing && progress->isDatabaseAvailable()) {
            pageViews.settingsWindow->removeCover();
        } else {
            // Adding takes precedence over removing; loading is left for a database that is
            // unavailable with neither thread running.
            pageViews.settingsWindow->setCoverKind(adding     ? DatabaseDialog::kAddingUserMidi
                                                   : removing ? DatabaseDialog::kRemovingUserMidi
                                                              : DatabaseDialog::kLoading);
            // The kind is set before the cover is ensured, and the error is shown only after it.
            pageViews.settingsWindow->ensureCover();
            if (progress->hasDatabaseFailed())
                pageViews.settingsWindow->showCoverError();
        }
    }
    pageViews.settingsWindow->refreshPages();
}

// --- the preview settings ----------------------------------------------------------------------------

PreviewSettings EditorGrooveViews::previewSettings()
{
    const PreviewControl preview(host->songLink() ? host->songLink()->previewPlayer() : nullptr);
    return PreviewSettings{previewTempoFactor, host->orgTempoPreview(), preview.velocityOffset()};
}

void EditorGrooveViews::applyPreviewStretch(double factor)
{
    // The same factor again restarts nothing, but the displays below are still refreshed.
    if (factor != previewTempoFactor) {
        previewTempoFactor = factor;
        // The browser page's groove is stretched again (a playing one swapped in).
        host->setStretch(factor);
        // Without the services only an active user MIDI groove needs restarting, and it keeps its
        // playing or stopped state.
        if (grooveServices)
            grooveServices->stretchChanged();
        else if (grooveSource.activeGrooveSource == UserMidiPanel::kUserFilesSource)
            host->restartUserMidiPreview(host->isPreviewPlaying());
    }
    updatePreviewInfo();
}

void EditorGrooveViews::updatePreviewInfo()
{
    TransferState* transfer = host->transferState();
    if (!transfer)
        return;
    BrowserPageViews& v = transfer->browserViews;
    const PreviewSettings settings = previewSettings();
    LibraryBrowserPage::showTempoFactor(v, settings.stretch, sharedImages.bitmapCache);
    LibraryBrowserPage::showPreviewInfo(v, settings.text());
    if (v.originalTempoButton) {
        v.originalTempoButton->setValue(settings.originalTempo != 0 ? 1.f : 0.f);
        v.originalTempoButton->invalid();
    }
    if (pageViews.groovePanel)
        pageViews.groovePanel->updatePreviewControls();
    // Both file lists mark their selected file while previews are not played as they are.
    for (MRV2FileSelector* list : {host->libraryBrowser(), host->userFileList()})
        if (list)
            list->setLabelFlag(settings.isModified());
    if (host->isBuilt())
        host->showBrowserInfo(true);
}
