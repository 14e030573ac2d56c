// The main editor window's groove browser panel on the search page, the
// preview settings both the panel and the browser page show, and the
// settings window (EditorGrooveViews.h); then the editor's side: the Host it
// answers and its one-line forwards.
#include "gui/editor/main/EditorGrooveViews.h"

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
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/EditorServices.h"
#include "gui/editor/main/GrooveSourceState.h"
#include "gui/editor/main/UserMidiPanel.h"
#include "midi/MidiPlayer.h"
#include "gui/browser/PreviewSettings.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/browser/SQLiteDataBrowserHelper.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/editor/main/TransferState.h"
#include "plugin/InstrumentSongLink.h"

using namespace VSTGUI;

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

void EditorGrooveViews::buildGroovePanel()
{
    SQLMidiDataProvider* provider = services.grooveProvider();
    CViewContainer* page = pageViews.pages[Mrv2MainEditor::kSearchPage];
    if (provider == nullptr || page == nullptr || host->frame() == nullptr)
        return;
    if (!grooveServices) {
        grooveServices = host->makeGrooveServices(services.database->providerBridge(), provider);
        grooveDataSource = std::make_unique<SQLiteDataBrowserHelper>(nullptr, provider, grooveServices.get());
    }
    const CRect size = page->getViewSize();
    // The browser's picture behind the search (its borders kept as it
    // stretches to the page): nothing of the kit shows through the filter
    // columns below their last rows or through the preview row.
    auto* background = new CNinePartTiledBitmap(CResourceDescription("browser_bg.png"), {250, 5, 5, 5});
    pageViews.groovePanel =
        new SQLiteMidiBrowserView(grooveDataSource.get(), provider, grooveServices.get(),
                                  CRect(0, 0, size.getWidth(), size.getHeight()), host->frame(), background);
    background->forget();
    page->addView(pageViews.groovePanel);
    fitGroovePanel();
}

void EditorGrooveViews::fitGroovePanel()
{
    CViewContainer* page = pageViews.pages[Mrv2MainEditor::kSearchPage];
    if (!page || !pageViews.groovePanel)
        return;
    const CRect size = page->getViewSize();
    const CRect place(0, 0, size.getWidth(), std::max(0, std::min(size.getHeight(), host->pageRoomAboveSongArea())));
    if (place == pageViews.groovePanel->getViewSize())
        return;
    pageViews.groovePanel->setViewSize(place);
    pageViews.groovePanel->setMouseableArea(place);
}

void EditorGrooveViews::updateGroovePanel()
{
    // The views may be built before the database exists: the panel follows.
    if (pageViews.groovePanel == nullptr && host->frame() != nullptr && host->isBuilt())
        buildGroovePanel();
    if (pageViews.groovePanel != nullptr)
        pageViews.groovePanel->updateStatus();
}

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

void EditorGrooveViews::requestSettings(int32_t tab)
{
    updateState.settingsTab = tab;
    updateState.settingsRequested = true;
}

bool EditorGrooveViews::settingsCommand(CControl* control, int32_t command)
{
    switch (command) {
    case Mrv2MainEditor::kTagSettingsMenu:
        if (auto* menu = dynamic_cast<CIdMenu*>(control))
            requestSettings(menu->getCurrentId());
        return true;
    case MRV2SettingsView::kOkTag:
    case MRV2SettingsView::kCancelTag:
        // Both act on the release.
        if (control->getValue() != 0.f || pageViews.settingsWindow == nullptr)
            return true;
        updateState.settingsTab = pageViews.settingsWindow->getCurrentTab();
        // A page that could not apply keeps the window open with its edits.
        if (command == MRV2SettingsView::kOkTag && !pageViews.settingsWindow->applyAll())
            return true;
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
    if (updateState.settingsRequested && pageViews.settingsWindow == nullptr && grooveServices && host->instrument()) {
        CBitmap* background = sharedImages.bitmapCache.get(MRV2SettingsView::kBackground);
        pageViews.settingsWindow = new MRV2SettingsView(grooveServices.get(), host->instrument(),
                                                        CRect(0, 0, background->getWidth(), background->getHeight()),
                                                        host->frame(), background, updateState.settingsTab);
        // Its picture is drawn: the parts of it that are see-through (or
        // dimmed) show the editor below.
        pageViews.settingsWindow->setTransparency(false);
        host->frame()->addView(pageViews.settingsWindow);
    }
    if (pageViews.settingsWindow == nullptr)
        return;
    if (!updateState.settingsRequested) {
        host->frame()->removeView(pageViews.settingsWindow);
        pageViews.settingsWindow = nullptr;
        host->frame()->invalid();
        return;
    }
    // The MIDI libraries page is covered while a database task runs.
    SQLMidiDataProvider* provider = services.grooveProvider();
    if (provider != nullptr) {
        const bool adding = provider->isUserMidiThreadRunning();
        const bool removing = provider->isUserMidiRemoveThreadRunning();
        if (!adding && !removing && provider->isDatabaseAvailable()) {
            pageViews.settingsWindow->removeCover();
        } else {
            pageViews.settingsWindow->setCoverKind(adding     ? DatabaseDialog::kAddingUserMidi
                                                   : removing ? DatabaseDialog::kRemovingUserMidi
                                                              : DatabaseDialog::kLoading);
            pageViews.settingsWindow->ensureCover();
            if (provider->hasDatabaseFailed())
                pageViews.settingsWindow->showCoverError();
        }
    }
    pageViews.settingsWindow->refreshPages();
}

// --- the preview settings ----------------------------------------------------------------------------

PreviewSettings EditorGrooveViews::previewSettings()
{
    auto* player = host->songLink() ? host->songLink()->previewPlayer() : nullptr;
    return PreviewSettings{previewTempoFactor, host->orgTempoPreview(),
                           player ? player->getVelocityOffset() : 0};
}

void EditorGrooveViews::applyPreviewStretch(double factor)
{
    if (factor != previewTempoFactor) {
        previewTempoFactor = factor;
        // The browser page's groove is stretched again (a playing one swapped in).
        host->setStretch(factor);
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
    if (v.tempoFactorMenu)
        v.tempoFactorMenu->setCurrentById(Mrv2MainEditor::stretchMenuId(settings.stretch));
    if (v.tempoFactorPicture) {
        v.tempoFactorPicture->setBackground(
            sharedImages.bitmapCache.get(PreviewSettings::tempoPictureOf(settings.stretch)));
        v.tempoFactorPicture->invalid();
    }
    if (v.browserInfoLabel) {
        v.browserInfoLabel->setText(settings.text().c_str());
        v.browserInfoLabel->invalid();
    }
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

// --- the editor's side ---------------------------------------------------------------------------

std::unique_ptr<EditorGrooveViews> makeEditorGrooveViews(Mrv2MainEditor& editor)
{
    // A local class of the editor's friend has the editor's own access: its
    // frame, its groove layer's stretch and its later-made parts answer.
    class Host final : public EditorGrooveViews::Host
    {
    public:
        explicit Host(Mrv2MainEditor& editor) : editor(editor) {}
        Zod2Idiz* instrument() override { return editor.instrument; }
        InstrumentSongLink* songLink() override { return editor.songLink; }
        CFrame* frame() override { return editor.frame; }
        bool isBuilt() override { return editor.isBuilt(); }
        int32_t pageRoomAboveSongArea() override { return editor.pageRoomAboveSongArea(); }
        std::unique_ptr<EditorGrooveServices> makeGrooveServices(EditorProviderBridge* bridge,
                                                                 SQLMidiDataProvider* provider) override
        {
            Mrv2MainEditor& e = editor;
            return std::make_unique<EditorGrooveServices>(
                EditorGrooveServices::Window{e, e.instrument, *e.session, *e.pageViews, *e.services, *e.updateState,
                                             *e.savedState, *e.transfer, e.songAreaViews(), e.previewTempoFactor,
                                             *e.grooveViews, *e.groovePaths, *e.grooveActions, *e.transportPart,
                                             *e.grooveDrop, *e.hostDrag, *e.userMidi, *e.searchEntry,
                                             *e.databaseStatus, *e.viewBuilder, Mrv2MainEditor::kTagRemoveConfirmed,
                                             Mrv2MainEditor::kTagRemoveCancelled,
                                             [&e](const char* text) { e.showAlert(text); },
                                             [&e] { e.editTagsOfSelection(false); }},
                bridge, provider);
        }
        void setStretch(double factor) override { editor.setStretch(factor); }
        void restartUserMidiPreview(bool start) override { editor.restartUserMidiPreview(start); }
        bool isPreviewPlaying() override { return editor.isPreviewPlaying(); }
        MRV2FileSelector* libraryBrowser() override { return editor.getLibraryBrowser(); }
        MRV2FileSelector* userFileList() override { return editor.getUserFileList(); }
        void showBrowserInfo(bool animate) override { editor.showBrowserInfo(animate); }
        int32_t orgTempoPreview() override { return editor.getOrgTempoPreview(); }
        TransferState* transferState() override { return editor.transfer.get(); }

    private:
        Mrv2MainEditor& editor;
    };
    return std::make_unique<EditorGrooveViews>(std::make_unique<Host>(editor), *editor.pageViews, *editor.databaseViews,
                                               *editor.updateState, *editor.services, *editor.sharedImages,
                                               *editor.session, editor.previewTempoFactor, editor.grooveServices,
                                               editor.grooveDataSource);
}

void Mrv2MainEditor::buildGroovePanel()
{
    grooveViews->buildGroovePanel();
}
void Mrv2MainEditor::fitGroovePanel()
{
    grooveViews->fitGroovePanel();
}
void Mrv2MainEditor::updateGroovePanel()
{
    grooveViews->updateGroovePanel();
}
void Mrv2MainEditor::forgetGrooveViews()
{
    grooveViews->forgetGrooveViews();
}
void Mrv2MainEditor::requestSettings(int32_t tab)
{
    grooveViews->requestSettings(tab);
}
bool Mrv2MainEditor::settingsCommand(CControl* control, int32_t command)
{
    return grooveViews->settingsCommand(control, command);
}
void Mrv2MainEditor::serveSettingsWindow()
{
    grooveViews->serveSettingsWindow();
}
PreviewSettings Mrv2MainEditor::previewSettings()
{
    return grooveViews->previewSettings();
}
void Mrv2MainEditor::applyPreviewStretch(double factor)
{
    grooveViews->applyPreviewStretch(factor);
}
void Mrv2MainEditor::updatePreviewInfo()
{
    grooveViews->updatePreviewInfo();
}
