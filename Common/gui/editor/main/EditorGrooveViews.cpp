// The main editor window's groove browser panel on the search page (made
// with the views, polled at every idle tick), the preview settings both the
// panel and the browser page show, and its settings window (built at the
// idle cycle after an open request, refreshed while open, applied by OK and
// dropped by Cancel, with the MIDI libraries page's database cover).
#include <algorithm>

#include "gui/widgets/BitmapCache.h"
#include "gui/editor/main/EditorDatabaseViews.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/draw/CNinePartTiledBitmap.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/settings/DatabaseDialog.h"
#include "gui/editor/main/EditorGrooveServices.h"
#include "foundation/Log.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "gui/settings/MRV2SettingsView.h"
#include "gui/widgets/Label.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/EditorImages.h"
#include "midi/MvMidiPlayer.h"
#include "gui/browser/PreviewSettings.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/browser/SQLiteDataBrowserHelper.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/editor/main/TransferState.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

void Mrv2MainEditor::buildGroovePanel()
{
    SQLMidiDataProvider* provider = services->database ? services->database->provider() : nullptr;
    CViewContainer* page = pageViews->pages[kSearchPage];
    if (provider == nullptr || page == nullptr || frame == nullptr)
        return;
    if (!grooveServices) {
        grooveServices = std::make_unique<EditorGrooveServices>(*this, services->database->providerBridge(), provider);
        grooveDataSource = std::make_unique<SQLiteDataBrowserHelper>(nullptr, provider, grooveServices.get());
    }
    const CRect size = page->getViewSize();
    // The browser's picture behind the search (its borders kept as it
    // stretches to the page): nothing of the kit shows through the filter
    // columns below their last rows or through the preview row.
    auto* background = new CNinePartTiledBitmap(CResourceDescription("browser_bg.png"), {250, 5, 5, 5});
    pageViews->groovePanel =
        new SQLiteMidiBrowserView(grooveDataSource.get(), provider, grooveServices.get(),
                                  CRect(0, 0, size.getWidth(), size.getHeight()), frame, background);
    background->forget();
    page->addView(pageViews->groovePanel);
    fitGroovePanel();
}

void Mrv2MainEditor::fitGroovePanel()
{
    CViewContainer* page = pageViews->pages[kSearchPage];
    if (!page || !pageViews->groovePanel)
        return;
    const CRect size = page->getViewSize();
    const CRect place(0, 0, size.getWidth(), std::max(0, std::min(size.getHeight(), pageRoomAboveSongArea())));
    if (place == pageViews->groovePanel->getViewSize())
        return;
    pageViews->groovePanel->setViewSize(place);
    pageViews->groovePanel->setMouseableArea(place);
}

void Mrv2MainEditor::updateGroovePanel()
{
    // The views may be built before the database exists: the panel follows.
    if (pageViews->groovePanel == nullptr && frame != nullptr && isBuilt())
        buildGroovePanel();
    if (pageViews->groovePanel != nullptr)
        pageViews->groovePanel->updateStatus();
}

void Mrv2MainEditor::forgetGrooveViews()
{
    // The view tree releases both with the frame's views.
    pageViews->groovePanel = nullptr;
    pageViews->settingsWindow = nullptr;
    databaseViews->browserCover = nullptr;
    databaseViews->searchCover = nullptr;
    databaseViews->playStyleCover = nullptr;
    databaseViews->insertProgressPage = nullptr;
    databaseViews->scanProgressPage = nullptr;
    databaseViews->scanPageReady = false;
}

void Mrv2MainEditor::requestSettings(int32_t tab)
{
    updateState->settingsTab = tab;
    updateState->settingsRequested = true;
}

bool Mrv2MainEditor::settingsCommand(CControl* control, int32_t command)
{
    switch (command) {
    case kTagSettingsMenu:
        if (auto* menu = dynamic_cast<CIdMenu*>(control))
            requestSettings(menu->getCurrentId());
        return true;
    case MRV2SettingsView::kOkTag:
    case MRV2SettingsView::kCancelTag:
        // Both act on the release.
        if (control->getValue() != 0.f || pageViews->settingsWindow == nullptr)
            return true;
        updateState->settingsTab = pageViews->settingsWindow->getCurrentTab();
        // A page that could not apply keeps the window open with its edits.
        if (command == MRV2SettingsView::kOkTag && !pageViews->settingsWindow->applyAll())
            return true;
        pageViews->settingsWindow->invalid();
        pageViews->settingsWindow->setVisible(false);
        updateState->settingsRequested = false;
        return true;
    default: return false;
    }
}

void Mrv2MainEditor::serveSettingsWindow()
{
    if (frame == nullptr || !isBuilt())
        return;
    if (updateState->settingsRequested && pageViews->settingsWindow == nullptr && grooveServices && instrument) {
        CBitmap* background = sharedImages->bitmapCache.get(MRV2SettingsView::kBackground);
        pageViews->settingsWindow = new MRV2SettingsView(grooveServices.get(), instrument,
                                                         CRect(0, 0, background->getWidth(), background->getHeight()),
                                                         frame, background, updateState->settingsTab);
        // Its picture is drawn: the parts of it that are see-through (or
        // dimmed) show the editor below.
        pageViews->settingsWindow->setTransparency(false);
        frame->addView(pageViews->settingsWindow);
    }
    if (pageViews->settingsWindow == nullptr)
        return;
    if (!updateState->settingsRequested) {
        frame->removeView(pageViews->settingsWindow);
        pageViews->settingsWindow = nullptr;
        frame->invalid();
        return;
    }
    // The MIDI libraries page is covered while a database task runs.
    SQLMidiDataProvider* provider = services->database ? services->database->provider() : nullptr;
    if (provider != nullptr) {
        const bool adding = provider->isUserMidiThreadRunning();
        const bool removing = provider->isUserMidiRemoveThreadRunning();
        if (!adding && !removing && provider->isDatabaseAvailable()) {
            pageViews->settingsWindow->removeCover();
        } else {
            pageViews->settingsWindow->setCoverKind(adding     ? DatabaseDialog::kAddingUserMidi
                                                    : removing ? DatabaseDialog::kRemovingUserMidi
                                                               : DatabaseDialog::kLoading);
            pageViews->settingsWindow->ensureCover();
            if (provider->hasDatabaseFailed())
                pageViews->settingsWindow->showCoverError();
        }
    }
    pageViews->settingsWindow->refreshPages();
}

// --- the preview settings ----------------------------------------------------------------------------

PreviewSettings Mrv2MainEditor::previewSettings()
{
    auto* player = dynamic_cast<MvMidiPlayer*>(instrument ? instrument->previewPlayer() : nullptr);
    return PreviewSettings{previewTempoFactor, savedState->orgTempoPreview, player ? player->getVelocityOffset() : 0};
}

void Mrv2MainEditor::applyPreviewStretch(double factor)
{
    if (factor != previewTempoFactor) {
        previewTempoFactor = factor;
        // The browser page's groove is stretched again (a playing one swapped in).
        setStretch(factor);
        if (grooveServices)
            grooveServices->stretchChanged();
        else if (session->activeGrooveSource == kUserFilesSource)
            restartUserMidiPreview(isPreviewPlaying());
    }
    updatePreviewInfo();
}

void Mrv2MainEditor::updatePreviewInfo()
{
    if (!transfer)
        return;
    BrowserPageViews& v = transfer->browserViews;
    const PreviewSettings settings = previewSettings();
    if (v.factorMenu)
        v.factorMenu->setCurrentById(stretchMenuId(settings.stretch));
    if (v.factorPicture) {
        v.factorPicture->setBackground(
            sharedImages->bitmapCache.get(PreviewSettings::tempoPictureOf(settings.stretch)));
        v.factorPicture->invalid();
    }
    if (v.infoLabel) {
        v.infoLabel->setText(settings.text().c_str());
        v.infoLabel->invalid();
    }
    if (v.originalTempo) {
        v.originalTempo->setValue(settings.originalTempo != 0 ? 1.f : 0.f);
        v.originalTempo->invalid();
    }
    if (pageViews->groovePanel)
        pageViews->groovePanel->updatePreviewControls();
    // Both file lists mark their selected file while previews are not played as they are.
    for (MRV2FileSelector* list : {getLibraryBrowser(), getUserFileList()})
        if (list)
            list->setLabelFlag(settings.isModified());
    if (isBuilt())
        showBrowserInfo(true);
}
