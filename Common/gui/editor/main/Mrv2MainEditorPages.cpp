// The main window's pages: one of mixer, drums, browser, search (and the
// query page with Conveniences) in the upper area, the tabs that switch them,
// the browser's slide out of the window and back, the split between the
// groove browser and the user MIDI panel, and routing every channel to one
// output.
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
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "foundation/Log.h"
#include "gui/editor/params/EditorParameters.h"
#include "mixer/Mixer.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/presets/PresetBuilder.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/TransferState.h"
#include "gui/settings/MRV2SettingsView.h"
#include "gui/browser/PreviewSettings.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/editor/kit/CDrumPad.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/MovableViews.h"
#include "gui/widgets/SmallControls.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "midi/MvMidiPlayer.h"
#include "platform/vstgui/draw/CNinePartTiledBitmap.h"
#include "provider/SQLMidiDataProvider.h"
#include "plugin/Zod2Idiz.h"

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

void Mrv2MainEditor::showPage(int32_t page)
{
    if (page < kMixerPage || page > kQueryPage || (page == kQueryPage && !conveniencesOn())) {
        logDebug("showPage: no page %d\n", int(page));
        return;
    }
    session->currentPage = page;
    if (!frame || !pageViews->pages[size_t(kDrumsPage)])
        return;   // shown at the next opening
    switch (page) {
    case kMixerPage:
        hideBrowserPage();
        hideSearchPage();
        hideDrumsPage();
        showMixerPage(false);
        break;
    case kDrumsPage:
        hideBrowserPage();
        hideSearchPage();
        hideMixerPage(false);
        showDrumsPage();
        break;
    case kBrowserPage:
        hideDrumsPage();
        hideMixerPage(false);
        hideSearchPage();
        showBrowserPage();
        break;
    case kSearchPage:
        hideDrumsPage();
        hideMixerPage(false);
        hideBrowserPage();
        showSearchPage();
        break;
    default: break;
    }
    if (conveniencesOn()) {
        if (session->currentPage == kQueryPage) {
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
    SQLiteMidiBrowserView* panel = pageViews->groovePanel;
    SQLMidiDataProvider* provider = grooveProvider();
    if (panel && provider)
        panel->updateKnockseekDropZone(provider->getKnockseekPattern() != nullptr);
    if (conveniencesOn())
        raiseConvenienceButtons();
    if (panel && provider)
        panel->applyBrowserHeight(provider->getBrowserHeight());
}

void Mrv2MainEditor::updateTabAreas()
{
    // The shown page's tab cannot be clicked; the others over their whole area.
    for (size_t i = 0; i < pageViews->pageTabs.size(); ++i)
        if (COnOffButton* tab = pageViews->pageTabs[i])
            tab->setMouseableArea(int32_t(i) == session->currentPage ? CRect() : tab->getViewSize());
}

void Mrv2MainEditor::createMixerView()
{
    CViewContainer* page = pageViews->pages[kMixerPage];
    if (!page || !instrument || pageViews->mixerView)
        return;
    if (!mixerHost)
        mixerHost = std::make_unique<MainMixerHost>(*this, pageViews->controllerControls, pageViews->controllerLabels);
    MixerPageSource source;
    source.mixer = &instrument->getMixer();
    source.viewMask = &instrument->mixerView().mixerChannelMask;
    source.monoBusMask = &instrument->mixerView().samePanMask;   // bus pairs of equal pan show as one strip
    source.reverseStereo = &instrument->reverseStereo;
    source.conveniences = conveniencesOn();
    source.outputChannels = Zod2Idiz::outputChannels();
    source.knobs = &instrument->presetKnobs();
    source.instrument = instrument;
    // The page container draws "mixer_bg.png"; the strips lie over all of it.
    const CRect inside(0, 0, page->getViewSize().getWidth(), page->getViewSize().getHeight());
    auto* view = new CMixer(*mixerHost, source, inside, nullptr);
    view->setTransparency(true);
    page->addView(view);
    pageViews->mixerView = view;
    refreshControllerSlots();
    readControllerValues();
}

void Mrv2MainEditor::removeMixerView()
{
    if (!pageViews->mixerView)
        return;
    CMixer* view = pageViews->mixerView;
    pageViews->mixerView = nullptr;
    view->removeBuilderControls();
    if (CViewContainer* page = pageViews->pages[kMixerPage])
        page->removeView(view);
    // The slot knobs went with the page's effect row.
    pageViews->controllerControls.fill(nullptr);
    pageViews->controllerLabels.fill(nullptr);
    if (frame)
        frame->invalid();
}

void Mrv2MainEditor::showMixerPage(bool rebuild)
{
    CViewContainer* mixer = pageViews->pages[kMixerPage];
    if (!mixer)
        return;
    if (!pageViews->mixerView || rebuild)
        createMixerView();
    mixer->setVisible(true);
    if (pageViews->mixerView)
        pageViews->mixerView->refreshStrips();
    mixer->invalid();
    setTab(pageViews->pageTabs[kMixerPage], 1.f);
    bringViewToFront(pageViews->pageTabs[kMixerPage]);
    session->currentPage = kMixerPage;
    // The mixer page covers the song area's upper edge: an open Songwright
    // panel stays over it, and what stands over the pages stays over both.
    if (savedState->songwrightOpen && songArea->songwrightPanel && songArea->songwrightPanel->isVisible()) {
        bringViewToFront(songArea->songwrightPanel);
        if (pageViews->settingsWindow && pageViews->settingsWindow->isVisible())
            bringViewToFront(pageViews->settingsWindow);
        raiseModalPage();
    }
}

void Mrv2MainEditor::hideMixerPage(bool remove)
{
    if (remove)
        removeMixerView();
    showView(pageViews->pages[kMixerPage], false);
    setTab(pageViews->pageTabs[kMixerPage], 0.f);
}

void Mrv2MainEditor::showBrowserPage()
{
    session->currentPage = kBrowserPage;
    BrowserPageViews& v = transfer->browserViews;
    if (pageViews->grooveBrowserView)
        pageViews->grooveBrowserView->setVisible(true);
    // The search page and the Songwright change the preview too: the row
    // and the info strip show it as it is now, at once.
    if (v.originalTempo) {
        v.originalTempo->setValue(previewSettings().originalTempo != 0 ? 1.f : 0.f);
        v.originalTempo->invalid();
    }
    if (v.velocity) {
        auto* player = dynamic_cast<MvMidiPlayer*>(previewPlayer());
        v.velocity->setValue(velocitySliderValueOf(player ? player->getVelocityOffset() : 0));
        v.velocity->invalid();
    }
    if (v.infoLabel) {
        v.infoLabel->setText(previewSettings().text().c_str());
        v.infoLabel->invalid();
    }
    showBrowserInfo(false);
    showView(pageViews->browserOptionsButton, true);
    showView(pageViews->userMidiToggle, true);
    showView(pageViews->browserTopSlide, true);
    setTab(pageViews->pageTabs[kBrowserPage], 1.f);
    if (CViewContainer* browser = pageViews->pages[kBrowserPage]) {
        // Its height follows the Songwright panel: the picture keeps its edges.
        auto* back = new CNinePartTiledBitmap(CResourceDescription(std::string(kBrowserPageImage)), {100, 100, 200, 100});
        browser->setBackground(back);
        back->forget();
    }
    showView(pageViews->pages[kBrowserPage], true);
    showView(pageViews->browserFrame, true);
    // The user file list is made with the panel at every opening and made
    // again at once whenever its folder changes (rebuildUserFileList), so
    // it is there; made while another page showed, it is hidden until now.
    // With "Conveniences" the tag editor takes its place.
    if (transfer->userFileList && !transfer->userFileList->getContainer() && v.files) {
        transfer->userFileList->attachTo(v.files);
        transfer->userFileList->setPlayState(isPreviewPlaying() && session->activeGrooveSource == kUserFilesSource);
    }
    showView(v.corner, true);
    if (transfer->userFileList)
        transfer->userFileList->setVisible(!conveniencesOn());
    updateHistoryButtons();
    updateDatabaseCovers();
    if (conveniencesOn())
        moveResultHolder(pageViews->pages[kBrowserPage]);
    resumeKnockseekListening();
}

void Mrv2MainEditor::hideBrowserPage()
{
    BrowserPageViews& v = transfer->browserViews;
    if (pageViews->grooveBrowserView)
        pageViews->grooveBrowserView->setVisible(false);
    showView(pageViews->browserOptionsButton, false);
    showView(pageViews->userMidiToggle, false);
    showView(pageViews->browserTopSlide, false);
    setTab(pageViews->pageTabs[kBrowserPage], 0.f);
    showView(v.corner, false);
    if (transfer->userFileList && transfer->userFileList->getContainer())
        transfer->userFileList->hideRowControls();
    showView(pageViews->pages[kBrowserPage], false);
    showView(pageViews->browserFrame, false);
    showView(v.historyBack, false);
    showView(v.historyForward, false);
}

void Mrv2MainEditor::showSearchPage()
{
    session->currentPage = kSearchPage;
    showView(pageViews->pages[kSearchPage], true);
    fitGroovePanel();
    if (pageViews->groovePanel)
        pageViews->groovePanel->pageShown(true);
    showView(pageViews->browserFrame, true);
    setTab(pageViews->pageTabs[kSearchPage], 1.f);
    updateDatabaseCovers();
    if (conveniencesOn())
        moveResultHolder(pageViews->groovePanel);
}

void Mrv2MainEditor::moveResultHolder(CViewContainer* to)
{
    // With "Conveniences" the result list serves the tag editor on the
    // browser page too: the holder goes where the page that shows is.
    SQLiteMidiBrowserView* panel = pageViews->groovePanel;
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

void Mrv2MainEditor::hideSearchPage()
{
    showView(pageViews->pages[kSearchPage], false);
    if (pageViews->groovePanel)
        pageViews->groovePanel->pageShown(false);
    setTab(pageViews->pageTabs[kSearchPage], 0.f);
}

void Mrv2MainEditor::showDrumsPage()
{
    session->currentPage = kDrumsPage;
    showView(pageViews->pages[kDrumsPage], true);
    setTab(pageViews->pageTabs[kDrumsPage], 1.f);
    pieces->refreshHihatLevels();
}

void Mrv2MainEditor::hideDrumsPage()
{
    showView(pageViews->pages[kDrumsPage], false);
    setTab(pageViews->pageTabs[kDrumsPage], 0.f);
}

void Mrv2MainEditor::showQueryPage()
{
    if (CViewContainer* query = pageViews->pages[kQueryPage]) {
        showView(query, true);
        bringViewToFront(query);
    }
}

void Mrv2MainEditor::hideQueryPage()
{
    showView(pageViews->pages[kQueryPage], false);
}

void Mrv2MainEditor::showDrumsUnderTapPanel(bool shown)
{
    if (session->currentPage == kDrumsPage || session->currentPage == kMixerPage)
        return;   // the drums are the page, or the mixer stays over them
    showView(pageViews->pages[kDrumsPage], shown);
    if (shown)
        pieces->refreshHihatLevels();
}

void Mrv2MainEditor::shrinkBrowser()
{
    CViewContainer* browser = pageViews->pages[kBrowserPage];
    if (!browser)
        return;
    // A restore still on its way ends where it was going, and the browser
    // slides out from there.
    endSlide(frame, {{browser, "Restore browser"},
                     {pageViews->pages[kSearchPage], "Restore search browser"},
                     {pageViews->browserFrame, "Restore browser BG"}});
    if (browser->getViewSize().top <= 0 || isSliding())
        return;   // out of the window, or on its way
    CRect target = browser->getViewSize();
    target.offset(0, kShrunkBrowserTop - target.top);
    slide(frame, browser, "Shrink browser", target);
    slide(frame, pageViews->browserFrame, "Shrink browser BG", target);
    slide(frame, pageViews->pages[kSearchPage], "Shrink search browser", target);
    for (int32_t page : {kDrumsPage, kMixerPage, kBrowserPage})
        showView(pageViews->pageTabs[size_t(page)], false);
    showPadOptionButtons(false);
}

void Mrv2MainEditor::restoreBrowser()
{
    CViewContainer* browser = pageViews->pages[kBrowserPage];
    if (!browser)
        return;
    // Tapping may end before the browser has slid out: that slide ends out
    // of the window and the browser comes back from there.
    endSlide(frame, {{browser, "Shrink browser"},
                     {pageViews->pages[kSearchPage], "Shrink search browser"},
                     {pageViews->browserFrame, "Shrink browser BG"}});
    if (browser->getViewSize().top >= 0 || isSliding())
        return;
    CRect target = browser->getViewSize();
    target.offset(0, kBrowserTop - target.top);
    slide(frame, browser, "Restore browser", target);
    slide(frame, pageViews->pages[kSearchPage], "Restore search browser", target);
    slide(frame, pageViews->browserFrame, "Restore browser BG", target);
    for (int32_t page : {kDrumsPage, kMixerPage, kBrowserPage})
        showView(pageViews->pageTabs[size_t(page)], true);
    showPadOptionButtons(true);
}

void Mrv2MainEditor::showPadOptionButtons(bool shown)
{
    // While the browser is out of the window the kit is the tap panel's:
    // the pieces offer no properties.
    for (int32_t piece = 0; piece < pieceCount(); ++piece)
        if (CDrumPad* view = pieces->getPieceView(piece))
            view->setPropertiesButtonEnabled(shown);
}

bool Mrv2MainEditor::isSliding() const
{
    Animation::Animator* animator = frame ? frame->getAnimator() : nullptr;
    CViewContainer* browser = pageViews->pages[kBrowserPage];
    return animator && browser &&
           (animator->hasAnimation(browser, "Shrink browser") || animator->hasAnimation(browser, "Restore browser"));
}

void Mrv2MainEditor::showUserMidiPanelHidden(bool hidden)
{
    auto* toggle = dynamic_cast<CControl*>(pageViews->userMidiToggle);
    if (!toggle)
        return;
    const float value = hidden ? 1.f : 0.f;
    if (toggle->getValue() == value)
        return;
    toggle->setValue(value);
    toggle->invalid();
}

void Mrv2MainEditor::placeUserMidiPanel(int32_t x)
{
    CViewContainer* browser = pageViews->pages[kBrowserPage];
    if (!browser || !pageViews->userMidiPanel)
        return;
    CRect panel = pageViews->userMidiPanel->getViewSize();
    panel.moveTo(CPoint(x, panel.top));
    pageViews->userMidiPanel->setViewSize(panel);
    pageViews->userMidiPanel->setMouseableArea(panel);

    // A panel minimized from outside the page ends further right still: the
    // lists stop where the expanded browser's do, at the page's width + 1.
    const int32_t split = std::min(x, int32_t(browser->getViewSize().getWidth()) + 1);
    sharedImages->userFileTreeRect.right = split + sharedImages->userFileTreeRect.left - 3;
    if (pageViews->grooveBrowserView) {
        CRect groove = pageViews->grooveBrowserView->getViewSize();
        groove.right = sharedImages->userFileTreeRect.right;
        pageViews->grooveBrowserView->setViewSize(groove);
        pageViews->grooveBrowserView->setMouseableArea(groove);
        fitLibraryBrowser();
        // Narrower by less than a column the columns stay, but the chosen one
        // must stay in sight.
        fitLibraryBrowserContent();
    }
    const int pageRight = int(browser->getViewSize().getWidth()) - 3;
    if (pageViews->userMidiToggle) {
        CRect toggle = pageViews->userMidiToggle->getViewSize();
        toggle.moveTo(CPoint(x + 2, toggle.top));
        if (toggle.right > pageRight)
            toggle.offset(pageRight - toggle.right, 0);
        pageViews->userMidiToggle->setViewSize(toggle);
        pageViews->userMidiToggle->setMouseableArea(toggle);
        if (pageViews->browserOptionsButton) {
            CRect options = pageViews->browserOptionsButton->getViewSize();
            options.offset(toggle.left - 5 - options.right, 0);
            pageViews->browserOptionsButton->setViewSize(options);
            pageViews->browserOptionsButton->setMouseableArea(options);
        }
        if (pageViews->browserTopSlide) {
            CRect top = pageViews->browserTopSlide->getViewSize();
            top.moveTo(CPoint(toggle.left - 228, top.top));
            pageViews->browserTopSlide->setViewSize(top);
            pageViews->browserTopSlide->setMouseableArea(top);
        }
    }
    browser->invalid();
    if (pageViews->browserFrame)
        pageViews->browserFrame->invalid();
}

void Mrv2MainEditor::setAllChannelOutputs(int32_t output)
{
    if (!instrument)
        return;
    if (output == -3) {
        instrument->applyRoutingSnapshot(nullptr);   // the routing the library gave
        if (pageViews->mixerView)
            pageViews->mixerView->refreshOutputs();
        return;
    }
    // Every channel a mixer strip shows: the mixer page's display channels.
    Mixer& mixer = instrument->getMixer();
    const int32_t pair = output == -2 ? 0 : output;
    for (int32_t i = 0; i < instrument->mixerView().displayChannelCount; ++i) {
        OutChannel* partner = nullptr;
        OutChannel* channel = mixer.getAnyChannel(instrument->mixerView().displayChannels[size_t(i)], &partner);
        for (OutChannel* each : {channel, partner})
            if (auto* aux = dynamic_cast<AuxChannel*>(each); aux && !aux->isRightPartner())
                aux->setPendingRoute(pair);
    }
    mixer.prepareOrder();
    if (pageViews->mixerView)
        pageViews->mixerView->refreshOutputs();
}
