// The main window's pages, their tabs and slides (MainPages.h).
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "platform/vstgui/view/AnimationTargets.h"
#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "platform/vstgui/view/Animator.h"
#include "mixer/AuxChannel.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/mixer/CMixer.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "foundation/Log.h"
#include "gui/editor/params/EditorParameters.h"
#include "mixer/Mixer.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/MainPages.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/presets/PresetBuilder.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KitPieceViews.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/EditorSession.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/TransferState.h"
#include "gui/editor/main/LibraryBrowserPage.h"
#include "gui/settings/MRV2SettingsView.h"
#include "gui/browser/PreviewSettings.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/editor/kit/CDrumPad.h"
#include "gui/widgets/SmallControls.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "gui/editor/PreviewControl.h"
#include "platform/vstgui/draw/CNinePartTiledBitmap.h"
#include "gui/editor/main/EditorServices.h"
#include "provider/BrowserPanelState.h"
#include "plugin/EditorLink.h"
#include "plugin/G2Plug.h"
#include "plugin/InstrumentPresets.h"
#include "plugin/MixerChannelView.h"
#include "plugin/MixerSection.h"
#include "plugin/StereoOutputs.h"
#include "mixer/MixChannel.h"
#include "gui/editor/presets/CMixPresetMenu.h"
#include "gui/editor/main/EditorTopBar.h"
#include "gui/editor/params/RightClickControls.h"
#include "plugin/MLParameterBase.h"

#include <cstdio>

using namespace VSTGUI;

namespace {

constexpr float kSlideCurve = 3.f;   // exponent of the slides' power timing curve

void setTab(COnOffButton* tab, float value)
{
    if (tab && tab->getValue() != value) {
        tab->setValue(value);
        tab->invalid();
    }
}

void showView(CView* view, bool visible)
{
    if (!view)
        return;
    view->invalid();
    view->setVisible(visible);
    view->invalid();
}

// The three browser views move to the same rectangle together.
void slide(CFrame* frame, CView* view, const char* name, const CRect& target)
{
    if (!frame || !view)
        return;
    if (Animation::Animator* animator = frame->getAnimator())
        animator->addAnimation(view, name, new Animation::ViewSizeAnimation(target, true),
                               new Animation::PowerTimingFunction(Mrv2MainEditor::kSlideTime, kSlideCurve));
}

// Ends the named slides of the views at their targets.
void endSlide(CFrame* frame, std::initializer_list<std::pair<CView*, const char*>> slides)
{
    Animation::Animator* animator = frame ? frame->getAnimator() : nullptr;
    if (!animator)
        return;
    for (const auto& [view, name] : slides)
        if (view && animator->hasAnimation(view, name))
            animator->removeAnimation(view, name);
}

// The mixer page's view of the editor: its listener, parameters and clock,
// and the controller slots' knobs, which the editor keeps.
class MainMixerHost : public MixerPageHost
{
public:
    MainMixerHost(Mrv2MainEditor& editor, std::array<CRCAnimKnob*, 18>& knobs, std::array<Label*, 18>& labels)
        : editor(editor), knobs(knobs), labels(labels)
    {
    }
    CControlListener* controlListener() override { return &editor; }
    EditorParameterBase* parameter(int32_t id) override
    {
        return dynamic_cast<EditorParameterBase*>(editor.findParameter(id));
    }
    uint32_t ticks() override { return editor.clock(); }
    // The preset builder panel; the frame while there is none ("Conveniences"
    // switched on after the views were built).
    CViewContainer* builderContainer() override
    {
        if (CPresetBuilder* panel = editor.getPresetBuilder())
            return panel;
        return editor.getFrame();
    }
    std::array<CRCAnimKnob*, 18>& effectKnobs() override { return knobs; }
    std::array<Label*, 18>& effectLabels() override { return labels; }
    void refreshEffectControls() override { editor.refreshControllerSlots(); }

private:
    Mrv2MainEditor& editor;
    std::array<CRCAnimKnob*, 18>& knobs;
    std::array<Label*, 18>& labels;
};

}  // namespace

MainPages::MainPages(Mrv2MainEditor& editor, EditorPageViews& views, EditorSession& session,
                     EditorSavedState& savedState, SongArea& songArea, EditorImages& images)
    : editor(editor), views(views), session(session), savedState(savedState), songArea(songArea), images(images)
{
}

MainPages::~MainPages() = default;

void MainPages::showPage(int32_t page)
{
    if (page < Mrv2MainEditor::kMixerPage || page > Mrv2MainEditor::kQueryPage
        || (page == Mrv2MainEditor::kQueryPage && !editor.conveniencesOn())) {
        logDebug("showPage: no page %d\n", int(page));
        return;
    }
    session.currentPage = page;
    if (!editor.frame || !views.pages[size_t(Mrv2MainEditor::kDrumsPage)])
        return;   // shown at the next opening
    switch (page) {
    case Mrv2MainEditor::kMixerPage:
        hideBrowserPage();
        hideSearchPage();
        hideDrumsPage();
        showMixerPage(false);
        break;
    case Mrv2MainEditor::kDrumsPage:
        hideBrowserPage();
        hideSearchPage();
        hideMixerPage(false);
        showDrumsPage();
        break;
    case Mrv2MainEditor::kBrowserPage:
        hideDrumsPage();
        hideMixerPage(false);
        hideSearchPage();
        showBrowserPage();
        break;
    case Mrv2MainEditor::kSearchPage:
        hideDrumsPage();
        hideMixerPage(false);
        hideBrowserPage();
        showSearchPage();
        break;
    default: break;
    }
    if (editor.conveniencesOn()) {
        if (session.currentPage == Mrv2MainEditor::kQueryPage) {
            hideMixerPage(false);
            hideBrowserPage();
            hideSearchPage();
            hideDrumsPage();
            showQueryPage();
        } else {
            hideQueryPage();
        }
    }
    updateTabAreas();
    // The search panel's drop zone and filter area follow the provider,
    // which may have changed them while the panel was hidden.
    SQLiteMidiBrowserView* panel = views.groovePanel;
    BrowserPanelState* browser = editor.services->browserPanel();
    if (panel && browser)
        panel->updateKnockseekDropZone(browser->getKnockseekPattern() != nullptr);
    if (editor.conveniencesOn())
        editor.raiseConvenienceButtons();
    if (panel && browser)
        panel->applyBrowserHeight(browser->getBrowserHeight());
}

void MainPages::updateTabAreas()
{
    // The shown page's tab cannot be clicked; the others over their whole area.
    for (size_t i = 0; i < views.pageTabs.size(); ++i)
        if (COnOffButton* tab = views.pageTabs[i])
            tab->setMouseableArea(int32_t(i) == session.currentPage ? CRect() : tab->getViewSize());
}

void MainPages::createMixerView()
{
    CViewContainer* page = views.pages[Mrv2MainEditor::kMixerPage];
    if (!page || !editor.engineLayer || views.mixerView)
        return;
    if (!mixerHost)
        mixerHost = std::make_unique<MainMixerHost>(editor, views.controllerControls, views.controllerLabels);
    MixerPageSource source;
    source.mixer = &editor.engineLayer->getMixer();
    const MixerChannelView& channels = editor.mixerSection->channelView();
    source.viewMask = &channels.mixerChannelMask;
    source.monoBusMask = &channels.samePanMask;   // bus pairs of equal pan show as one strip
    source.reverseStereo = &editor.engineLayer->reverseStereo;
    source.conveniences = editor.conveniencesOn();
    source.outputChannels = StereoOutputs::outputChannels();
    source.knobs = &editor.instrumentPresets->knobs;
    source.instrument = editor.engineLayer;
    // The page container draws "mixer_bg.png"; the strips lie over all of it.
    const CRect inside(0, 0, page->getViewSize().getWidth(), page->getViewSize().getHeight());
    auto* view = new CMixer(*mixerHost, source, inside, nullptr);
    view->setTransparency(true);
    page->addView(view);
    views.mixerView = view;
    editor.refreshControllerSlots();
    editor.readControllerValues();
}

void MainPages::removeMixerView()
{
    if (!views.mixerView)
        return;
    CMixer* view = views.mixerView;
    views.mixerView = nullptr;
    view->removeBuilderControls();
    if (CViewContainer* page = views.pages[Mrv2MainEditor::kMixerPage])
        page->removeView(view);
    // The slot knobs went with the page's effect row.
    views.controllerControls.fill(nullptr);
    views.controllerLabels.fill(nullptr);
    if (editor.frame)
        editor.frame->invalid();
}

void MainPages::showMixerPage(bool rebuild)
{
    CViewContainer* mixer = views.pages[Mrv2MainEditor::kMixerPage];
    if (!mixer)
        return;
    if (!views.mixerView || rebuild)
        createMixerView();
    mixer->setVisible(true);
    if (views.mixerView)
        views.mixerView->refreshStrips();
    mixer->invalid();
    setTab(views.pageTabs[Mrv2MainEditor::kMixerPage], 1.f);
    editor.bringViewToFront(views.pageTabs[Mrv2MainEditor::kMixerPage]);
    session.currentPage = Mrv2MainEditor::kMixerPage;
    // The mixer page covers the song area's upper edge: an open Songwright
    // panel stays over it, and what stands over the pages stays over both.
    if (savedState.songwrightOpen && songArea.songwrightPanel && songArea.songwrightPanel->isVisible()) {
        editor.bringViewToFront(songArea.songwrightPanel);
        if (views.settingsWindow && views.settingsWindow->isVisible())
            editor.bringViewToFront(views.settingsWindow);
        editor.raiseModalPage();
    }
}

void MainPages::hideMixerPage(bool remove)
{
    if (remove)
        removeMixerView();
    showView(views.pages[Mrv2MainEditor::kMixerPage], false);
    setTab(views.pageTabs[Mrv2MainEditor::kMixerPage], 0.f);
}

void MainPages::showBrowserPage()
{
    session.currentPage = Mrv2MainEditor::kBrowserPage;
    BrowserPageViews& v = editor.transfer->browserViews;
    if (views.grooveBrowserView)
        views.grooveBrowserView->setVisible(true);
    // The search page and the Songwright change the preview too: the row
    // and the info strip show it as it is now, at once.
    if (v.originalTempoButton) {
        v.originalTempoButton->setValue(editor.previewSettings().originalTempo != 0 ? 1.f : 0.f);
        v.originalTempoButton->invalid();
    }
    if (v.velocitySlider) {
        const PreviewControl preview(editor.previewPlayer());
        v.velocitySlider->setValue(editor.velocitySliderValueOf(preview.velocityOffset()));
        v.velocitySlider->invalid();
    }
    LibraryBrowserPage::showPreviewInfo(v, editor.previewSettings().text());
    editor.showBrowserInfo(false);
    showView(views.browserOptionsButton, true);
    showView(views.userMidiToggle, true);
    showView(views.browserTopSlide, true);
    setTab(views.pageTabs[Mrv2MainEditor::kBrowserPage], 1.f);
    if (CViewContainer* browser = views.pages[Mrv2MainEditor::kBrowserPage]) {
        // Its height follows the Songwright panel: the picture keeps its edges.
        auto* back = new CNinePartTiledBitmap(CResourceDescription(std::string(Mrv2MainEditor::kBrowserPageImage)),
                                              {100, 100, 200, 100});
        browser->setBackground(back);
        back->forget();
    }
    showView(views.pages[Mrv2MainEditor::kBrowserPage], true);
    showView(views.browserFrame, true);
    // The user file list is made with the panel at every opening and made
    // again at once whenever its folder changes (rebuildUserFileList), so
    // it is there; made while another page showed, it is hidden until now.
    // With "Conveniences" the tag editor takes its place.
    if (editor.transfer->userFileList && !editor.transfer->userFileList->getContainer() && v.files) {
        editor.transfer->userFileList->attachTo(v.files);
        editor.transfer->userFileList->setPlayState(editor.isPreviewPlaying()
                                                    && session.activeGrooveSource == Mrv2MainEditor::kUserFilesSource);
    }
    showView(v.userFolderCorner, true);
    if (editor.transfer->userFileList)
        editor.transfer->userFileList->setVisible(!editor.conveniencesOn());
    editor.updateHistoryButtons();
    editor.updateDatabaseCovers();
    if (editor.conveniencesOn())
        moveResultHolder(views.pages[Mrv2MainEditor::kBrowserPage]);
    editor.resumeKnockseekListening();
}

void MainPages::hideBrowserPage()
{
    BrowserPageViews& v = editor.transfer->browserViews;
    if (views.grooveBrowserView)
        views.grooveBrowserView->setVisible(false);
    showView(views.browserOptionsButton, false);
    showView(views.userMidiToggle, false);
    showView(views.browserTopSlide, false);
    setTab(views.pageTabs[Mrv2MainEditor::kBrowserPage], 0.f);
    showView(v.userFolderCorner, false);
    if (editor.transfer->userFileList && editor.transfer->userFileList->getContainer())
        editor.transfer->userFileList->hideRowControls();
    showView(views.pages[Mrv2MainEditor::kBrowserPage], false);
    showView(views.browserFrame, false);
    showView(v.historyBackButton, false);
    showView(v.historyForwardButton, false);
}

void MainPages::showSearchPage()
{
    session.currentPage = Mrv2MainEditor::kSearchPage;
    showView(views.pages[Mrv2MainEditor::kSearchPage], true);
    editor.fitGroovePanel();
    if (views.groovePanel)
        views.groovePanel->pageShown(true);
    showView(views.browserFrame, true);
    setTab(views.pageTabs[Mrv2MainEditor::kSearchPage], 1.f);
    editor.updateDatabaseCovers();
    if (editor.conveniencesOn())
        moveResultHolder(views.groovePanel);
}

void MainPages::moveResultHolder(CViewContainer* to)
{
    // With "Conveniences" the result list serves the tag editor on the
    // browser page too: the holder goes where the page that shows is.
    SQLiteMidiBrowserView* panel = views.groovePanel;
    CView* holder = panel ? panel->getResultHolder() : nullptr;
    if (!holder || !to)
        return;
    auto* from = static_cast<CViewContainer*>(holder->getParentView());
    if (from == to)
        return;
    if (from)
        from->removeView(holder, false);
    to->addView(holder);
    holder->invalid();
}

void MainPages::hideSearchPage()
{
    showView(views.pages[Mrv2MainEditor::kSearchPage], false);
    if (views.groovePanel)
        views.groovePanel->pageShown(false);
    setTab(views.pageTabs[Mrv2MainEditor::kSearchPage], 0.f);
}

void MainPages::showDrumsPage()
{
    session.currentPage = Mrv2MainEditor::kDrumsPage;
    showView(views.pages[Mrv2MainEditor::kDrumsPage], true);
    setTab(views.pageTabs[Mrv2MainEditor::kDrumsPage], 1.f);
    editor.pieces->refreshHihatLevels();
}

void MainPages::hideDrumsPage()
{
    showView(views.pages[Mrv2MainEditor::kDrumsPage], false);
    setTab(views.pageTabs[Mrv2MainEditor::kDrumsPage], 0.f);
}

void MainPages::showQueryPage()
{
    if (CViewContainer* query = views.pages[Mrv2MainEditor::kQueryPage]) {
        showView(query, true);
        editor.bringViewToFront(query);
    }
}

void MainPages::hideQueryPage()
{
    showView(views.pages[Mrv2MainEditor::kQueryPage], false);
}

void MainPages::showDrumsUnderTapPanel(bool shown)
{
    if (session.currentPage == Mrv2MainEditor::kDrumsPage || session.currentPage == Mrv2MainEditor::kMixerPage)
        return;   // the drums are the page, or the mixer stays over them
    showView(views.pages[Mrv2MainEditor::kDrumsPage], shown);
    if (shown)
        editor.pieces->refreshHihatLevels();
}

void MainPages::shrinkBrowser()
{
    CViewContainer* browser = views.pages[Mrv2MainEditor::kBrowserPage];
    if (!browser)
        return;
    // A restore still on its way ends where it was going, and the browser
    // slides out from there.
    endSlide(editor.frame, {{browser, "Restore browser"},
                            {views.pages[Mrv2MainEditor::kSearchPage], "Restore search browser"},
                            {views.browserFrame, "Restore browser BG"}});
    if (browser->getViewSize().top <= 0 || isSliding())
        return;   // out of the window, or on its way
    CRect target = browser->getViewSize();
    target.offset(0, Mrv2MainEditor::kShrunkBrowserTop - target.top);
    slide(editor.frame, browser, "Shrink browser", target);
    slide(editor.frame, views.browserFrame, "Shrink browser BG", target);
    slide(editor.frame, views.pages[Mrv2MainEditor::kSearchPage], "Shrink search browser", target);
    for (int32_t page : {Mrv2MainEditor::kDrumsPage, Mrv2MainEditor::kMixerPage, Mrv2MainEditor::kBrowserPage})
        showView(views.pageTabs[size_t(page)], false);
    showPadOptionButtons(false);
}

void MainPages::restoreBrowser()
{
    CViewContainer* browser = views.pages[Mrv2MainEditor::kBrowserPage];
    if (!browser)
        return;
    // Tapping may end before the browser has slid out: that slide ends out
    // of the window and the browser comes back from there.
    endSlide(editor.frame, {{browser, "Shrink browser"},
                            {views.pages[Mrv2MainEditor::kSearchPage], "Shrink search browser"},
                            {views.browserFrame, "Shrink browser BG"}});
    if (browser->getViewSize().top >= 0 || isSliding())
        return;
    CRect target = browser->getViewSize();
    target.offset(0, Mrv2MainEditor::kBrowserTop - target.top);
    slide(editor.frame, browser, "Restore browser", target);
    slide(editor.frame, views.pages[Mrv2MainEditor::kSearchPage], "Restore search browser", target);
    slide(editor.frame, views.browserFrame, "Restore browser BG", target);
    for (int32_t page : {Mrv2MainEditor::kDrumsPage, Mrv2MainEditor::kMixerPage, Mrv2MainEditor::kBrowserPage})
        showView(views.pageTabs[size_t(page)], true);
    showPadOptionButtons(true);
}

void MainPages::showPadOptionButtons(bool shown)
{
    // While the browser is out of the window the kit is the tap panel's:
    // the pieces offer no properties.
    for (int32_t piece = 0; piece < editor.pieceCount(); ++piece)
        if (CDrumPad* view = editor.pieceViews->getPieceView(piece))
            view->setPropertiesButtonEnabled(shown);
}

bool MainPages::isSliding() const
{
    Animation::Animator* animator = editor.frame ? editor.frame->getAnimator() : nullptr;
    CViewContainer* browser = views.pages[Mrv2MainEditor::kBrowserPage];
    return animator && browser &&
           (animator->hasAnimation(browser, "Shrink browser") || animator->hasAnimation(browser, "Restore browser"));
}

void MainPages::showUserMidiPanelHidden(bool hidden)
{
    auto* toggle = dynamic_cast<CControl*>(views.userMidiToggle);
    if (!toggle)
        return;
    const float value = hidden ? 1.f : 0.f;
    if (toggle->getValue() == value)
        return;
    toggle->setValue(value);
    toggle->invalid();
}

void MainPages::placeUserMidiPanel(int32_t x)
{
    CViewContainer* browser = views.pages[Mrv2MainEditor::kBrowserPage];
    if (!browser || !views.userMidiPanel)
        return;
    CRect panel = views.userMidiPanel->getViewSize();
    panel.moveTo(CPoint(x, panel.top));
    views.userMidiPanel->setViewSize(panel);
    views.userMidiPanel->setMouseableArea(panel);

    // A panel minimized from outside the page ends further right still: the
    // lists stop where the expanded browser's do, at the page's width + 1.
    const int32_t split = std::min(x, int32_t(browser->getViewSize().getWidth()) + 1);
    images.userFileTreeRect.right = split + images.userFileTreeRect.left - 3;
    if (views.grooveBrowserView) {
        CRect groove = views.grooveBrowserView->getViewSize();
        groove.right = images.userFileTreeRect.right;
        views.grooveBrowserView->setViewSize(groove);
        views.grooveBrowserView->setMouseableArea(groove);
        editor.fitLibraryBrowser();
        // Narrower by less than a column the columns stay, but the chosen one
        // must stay in sight.
        editor.fitLibraryBrowserContent();
    }
    const int pageRight = int(browser->getViewSize().getWidth()) - 3;
    if (views.userMidiToggle) {
        CRect toggle = views.userMidiToggle->getViewSize();
        toggle.moveTo(CPoint(x + 2, toggle.top));
        if (toggle.right > pageRight)
            toggle.offset(pageRight - toggle.right, 0);
        views.userMidiToggle->setViewSize(toggle);
        views.userMidiToggle->setMouseableArea(toggle);
        if (views.browserOptionsButton) {
            CRect options = views.browserOptionsButton->getViewSize();
            options.offset(toggle.left - 5 - options.right, 0);
            views.browserOptionsButton->setViewSize(options);
            views.browserOptionsButton->setMouseableArea(options);
        }
        if (views.browserTopSlide) {
            CRect top = views.browserTopSlide->getViewSize();
            top.moveTo(CPoint(toggle.left - 228, top.top));
            views.browserTopSlide->setViewSize(top);
            views.browserTopSlide->setMouseableArea(top);
        }
    }
    browser->invalid();
    if (views.browserFrame)
        views.browserFrame->invalid();
}

void MainPages::setAllChannelOutputs(int32_t output)
{
    if (!editor.engineLayer)
        return;
    if (output == -3) {
        editor.mixerSection->applyRoutingSnapshot(nullptr);   // the routing the library gave
        if (views.mixerView)
            views.mixerView->refreshOutputs();
        return;
    }
    // Every channel a mixer strip shows: the mixer page's display channels.
    Mixer& mixer = editor.engineLayer->getMixer();
    const int32_t pair = output == -2 ? 0 : output;
    const MixerChannelView& channels = editor.mixerSection->channelView();
    for (int32_t i = 0; i < channels.displayChannelCount; ++i) {
        OutChannel* partner = nullptr;
        OutChannel* channel = mixer.getAnyChannel(channels.displayChannels[size_t(i)], &partner);
        for (OutChannel* each : {channel, partner})
            if (auto* aux = dynamic_cast<AuxChannel*>(each); aux && !aux->isRightPartner())
                aux->setPendingRoute(pair);
    }
    mixer.prepareOrder();
    if (views.mixerView)
        views.mixerView->refreshOutputs();
}

bool MainPages::refreshAfterKitChange()
{
    // The changer threads read the kit's tables: none may run while it changes.
    editor.stopChangerThreads();
    if (!editor.engineLayer) {
        editor.updateLibraryLabel();
        return false;
    }
    if (!editor.editorLink->presetLoadInProgress()) {
        if (auto* kits = dynamic_cast<CMixPresetMenuBase*>(editor.topBar->kitPresetMenu)) {
            editor.instrumentPresets->kitPresets.presets.selected = -1;
            kits->selectCurrent();
        }
    }
    // The views below read the kit the audio thread plays: they change only
    // while it stays outside its block.
    const bool nested = editor.editorLink->raisePresetLoading();
    const bool away = editor.engineLayer->waitForAudioBlock();
    if (away) {
        // The strips follow the new kit's channels; the page shown stays.
        const int32_t page = session.currentPage;
        if (page == Mrv2MainEditor::kMixerPage) {
            hideMixerPage(true);
            showMixerPage(true);
        } else if (views.mixerView) {
            removeMixerView();
            createMixerView();
            hideMixerPage(false);
        }
        session.currentPage = page;
        editor.refreshPresetBuilder();
        refreshControllerSlots();
        readControllerValues();
    } else {
        logError("The kit display was not refreshed: the audio thread did not leave its block\n");
    }
    editor.editorLink->lowerPresetLoading(nested);
    if (away) {
        editor.refreshKitDisplay();
        editor.pieces->checkKitPieces();
    }
    if (editor.getFrame())
        editor.getFrame()->invalid();
    editor.updateLibraryLabel();
    return away;
}

void MainPages::refreshControllerSlots()
{
    if (!editor.instrumentPresets)
        return;
    PresetParamUser& bank = editor.instrumentPresets->knobs;
    for (int32_t i = 0; i < Mrv2MainEditor::kControllerSlots; ++i) {
        CRCAnimKnob* knob = views.controllerControls[size_t(i)];
        if (!knob)
            continue;
        const bool builderSlot = i >= 10 && i <= 15;
        const bool enabled = bank.isDefined(i) && (!builderSlot || editor.conveniencesOn());
        knob->setVisible(enabled);
        // The mixer made the slot labels; they go with it. Its constructor asks for this
        // refresh before views.mixerView is set, so that pass leaves the labels to the one
        // createMixerView makes once it has set views.mixerView.
        if (views.mixerView)
            views.mixerView->showEffectLabel(i, enabled, enabled ? bank.knob(i).name.c_str() : nullptr);
        if (!enabled)
            continue;
        const std::string& name = bank.knob(i).name;
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "Control %d: ", int(i + 1));
        // The two piano knobs carry their names alone.
        session.controllerTooltips[size_t(i)] = i < 16 ? prefix + name : name;
        editor.setViewTooltip(knob, session.controllerTooltips[size_t(i)].c_str());
        knob->invalid();
    }
}

void MainPages::readControllerValues()
{
    if (!editor.instrumentPresets)
        return;
    PresetParamUser& bank = editor.instrumentPresets->knobs;
    auto* relay = dynamic_cast<EditorParameterBase*>(editor.findParameter(Mrv2MainEditor::kRelayId));
    for (int32_t i = 0; i < Mrv2MainEditor::kControllerSlots; ++i) {
        if (editor.conveniencesOn() && relay)
            relay->refresh(MLParameterBase::Index {i, 0, 0, 0});
        CRCAnimKnob* knob = views.controllerControls[size_t(i)];
        if (!knob || (i >= 10 && i <= 15))
            continue;
        knob->setDefaultValue(bank.knob(i).defaultValue);
        knob->setValue(bank.knobValue(i));
        knob->invalid();
    }
}

void MainPages::showSongwrightArea(bool show, bool animated)
{
    // The panel takes the lower part of the browser's room: the browser
    // collapses while it is shown and expands again when it is hidden.
    const bool browserMoves = show == savedState.browserExpanded;
    editor.setBrowserCollapsed(show, animated);
    if (browserMoves || !editor.isEditorOpen() || !editor.isBuilt())
        return;
    // The browser is already where the panel needs it: the panel alone
    // goes to its place.
    if (CViewContainer* area = songArea.songwrightPanel) {
        const CRect place = show ? images.arrangerRect : images.arrangerRectClosed;
        area->invalid();
        area->setViewSize(place);
        area->setMouseableArea(place);
        area->invalid();
    }
}

bool MainPages::setSecondInputBypass(int32_t strip, float value)
{
    G2Plug* engine = editor.engineLayer;
    if (!views.mixerView || !engine || strip < 0 || strip >= views.mixerView->stripCount())
        return false;
    const MixerStrip& s = views.mixerView->strips()[size_t(strip)];
    auto* main = dynamic_cast<MixChannel*>(s.leftMic);
    if (!main)
        return false;   // a bus strip has no microphones
    auto* pair = dynamic_cast<MixChannel*>(s.rightMic);
    const int bypass = value == 0.0f ? 1 : 0;
    // The mic's pre-fader step reads the flag in every block.
    const bool held = engine->lockFront();
    if (held) {
        main->noBleed = bypass;
        if (pair)
            pair->noBleed = bypass;
    } else {
        logError("The second inputs were not changed: the audio thread did not leave its block\n");
    }
    engine->unlockFront();
    return held;
}
