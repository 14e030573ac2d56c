// The steps the window takes as a user moves through it: the layout tools
// of "Conveniences", the mixer page under an open Songwright panel, the
// output menus of the strips, and what Edit Play Style changes around it
// (the Songwright button's look, the question of the searchable libraries,
// the live pictures while the edited block plays).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Registry.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/editor/kit/CDrumPad.h"
#include "gui/editor/EditorPages.h"
#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KitPieceViews.h"
#include "gui/editor/main/EditorProviderBridge.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/mixer/CMixer.h"
#include "gui/widgets/CHoverOnOffButton.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/widgets/CPict.h"
#include "platform/vstgui/view/CFrame.h"
#include "midi/SongMidiTrack.h"
#include "tests/Common/gui/editor/ModalPageControls.h"
#include "tests/Common/gui/editor/main/KitWindowFixture.h"
#include "tests/Common/gui/editor/main/ReadyProvider.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"

namespace {

using namespace VSTGUI;

class EditorPageSteps : public kitwindow::KitWindow
{
protected:
    // The window with the test library's notice closed.
    void open(bool conveniences)
    {
        start(conveniences);
        if (editor()->getModalPage())
            editor()->closeModalPage();
        idle(3);
        songwrightWasOpen = editor()->isSongwrightOpen();
    }
    // The Songwright as it was: its state outlives the instrument, and the
    // next test's window opens with it.
    void TearDown() override
    {
        if (host.effect() && editor() && editor()->isEditorOpen() && editor()->isSongwrightOpen() != songwrightWasOpen) {
            if (editor()->getModalPage())
                editor()->closeModalPage();
            clickOn(editor()->getSongArea().songwrightButton);
            idle(40);
            EXPECT_EQ(editor()->isSongwrightOpen(), songwrightWasOpen);
        }
        KitWindow::TearDown();
    }
    bool songwrightWasOpen = false;
    // The visible control with the tag, anywhere in the window.
    CControl* visibleControl(int32_t tag) const
    {
        std::vector<CView*> stack {editor()->getFrame()};
        while (!stack.empty()) {
            CView* view = stack.back();
            stack.pop_back();
            if (auto* control = dynamic_cast<CControl*>(view);
                control && control->getTag() == tag && control->isVisible())
                return control;
            if (auto* container = dynamic_cast<CViewContainer*>(view); container && container->isVisible())
                for (int32_t i = 0; i < container->getNbViews(); ++i)
                    stack.push_back(container->getView(i));
        }
        return nullptr;
    }
    // Where a view of the frame stands in its drawing order; -1 when it is not the frame's.
    int32_t frameIndexOf(const CView* view) const
    {
        CFrame* frame = editor()->getFrame();
        for (int32_t i = 0; i < frame->getNbViews(); ++i)
            if (frame->getView(i) == view)
                return i;
        return -1;
    }
    // A choice in a strip's output menu, as the pop-up makes it.
    void chooseOutput(const MixerStrip& strip, int32_t id)
    {
        int32_t index = -1;
        for (int32_t i = 0; i < strip.outputMenu->getNbEntries(); ++i)
            if (strip.outputMenu->getId(i) == id)
                index = i;
        ASSERT_GE(index, 0) << "no entry " << id;
        backend.answerPopup(index);
        clickOn(strip.outputMenu);
    }
};

TEST_F(EditorPageSteps, TheLayoutToolsOfConveniencesStandWhereTheyAreGivenAndAct)
{
    open(true);
    struct Tool
    {
        int32_t tag;
        const char* tooltip;
    };
    for (const Tool& tool : {Tool {Mrv2MainEditor::kTagReloadLibrary, "Reload the library"},
                             Tool {Mrv2MainEditor::kTagSaveKitLayout, "Save kit layout"},
                             Tool {Mrv2MainEditor::kTagAudiencePerspective,
                                   "Work in audience perspective (stereo reversed) mode"}}) {
        CControl* control = visibleControl(tool.tag);
        ASSERT_NE(control, nullptr) << tool.tag;
        EXPECT_EQ(control->getTooltipText(), std::string(tool.tooltip));
        EXPECT_TRUE(control->getMouseEnabled()) << tool.tag;
    }
    EXPECT_EQ(editor()->frameRectOf(visibleControl(Mrv2MainEditor::kTagReloadLibrary)).getTopLeft(), CPoint(12, 0));

    // The switch reverses the stereo image and back.
    CControl* perspective = visibleControl(Mrv2MainEditor::kTagAudiencePerspective);
    const bool before = instrument()->reverseStereo;
    clickOn(perspective);
    EXPECT_NE(instrument()->reverseStereo, before);
    clickOn(perspective);
    EXPECT_EQ(instrument()->reverseStereo, before);

    // The missing-files search waits on the browser page.
    clickOn(editor()->getPageTab(Mrv2MainEditor::kBrowserPage));
    CControl* missing = visibleControl(Mrv2MainEditor::kTagSearchMissingFiles);
    ASSERT_NE(missing, nullptr);
    const CRect page = editor()->frameRectOf(editor()->getPageView(Mrv2MainEditor::kBrowserPage));
    EXPECT_EQ(editor()->frameRectOf(missing).getTopLeft() - page.getTopLeft(), CPoint(516, 7));
}

TEST_F(EditorPageSteps, WithoutConveniencesTheLayoutToolsAreNotBuilt)
{
    open(false);
    for (int32_t tag : {Mrv2MainEditor::kTagReloadLibrary, Mrv2MainEditor::kTagSaveKitLayout,
                        Mrv2MainEditor::kTagAudiencePerspective})
        EXPECT_EQ(visibleControl(tag), nullptr) << tag;
}

// The memory warning sign, as the window shows it once the samples went
// over their limit: a click on it opens the memory page at the next update.
TEST_F(EditorPageSteps, AClickOnTheMemoryWarningSignOpensTheMemoryPage)
{
    open(false);
    ASSERT_EQ(editor()->getModalPage(), nullptr);
    CView* sign = editor()->getMemoryIcon();
    ASSERT_NE(sign, nullptr);
    sign->setVisible(true);
    const int32_t before = editor()->memoryPageOpenings();
    clickOn(sign);
    idle(3);
    EXPECT_EQ(editor()->memoryPageOpenings(), before + 1);
    EXPECT_NE(dynamic_cast<MemLimitPage*>(editor()->getModalPage()), nullptr);
    editor()->closeModalPage();
}

TEST_F(EditorPageSteps, AnOpenSongwrightPanelStaysOverTheMixerPage)
{
    open(false);
    // Opened from the mixer page, the panel slides in under it.
    clickOn(editor()->getPageTab(Mrv2MainEditor::kMixerPage));
    if (editor()->isSongwrightOpen())
        clickOn(editor()->getSongArea().songwrightButton);   // closed first
    idle(40);
    clickOn(editor()->getSongArea().songwrightButton);
    idle(40);
    CView* panel = editor()->getSongArea().songwrightPanel;
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(editor()->isSongwrightOpen());
    ASSERT_TRUE(panel->isVisible());
    CView* mixer = editor()->getPageView(Mrv2MainEditor::kMixerPage);
    ASSERT_GE(frameIndexOf(mixer), 0);
    // The mixer page shown again comes under the open panel.
    clickOn(editor()->getPageTab(Mrv2MainEditor::kDrumsPage));
    clickOn(editor()->getPageTab(Mrv2MainEditor::kMixerPage));
    EXPECT_GT(frameIndexOf(panel), frameIndexOf(mixer));
}

TEST_F(EditorPageSteps, StereoFromOneStripsOutputMenuRelabelsEveryStrip)
{
    open(false);
    clickOn(editor()->getPageTab(Mrv2MainEditor::kMixerPage));
    CMixer* mixer = editor()->getMixerView();
    ASSERT_NE(mixer, nullptr);
    ASSERT_GE(mixer->strips().size(), 2u);
    const MixerStrip& first = mixer->strips()[0];
    const MixerStrip& second = mixer->strips()[1];
    chooseOutput(second, 2);   // "Output 3", this strip alone
    ASSERT_EQ(second.outputText, "3");
    chooseOutput(first, 100);   // "Stereo": every channel to the main output
    for (const MixerStrip& strip : mixer->strips()) {
        EXPECT_EQ(strip.outputText, "1");
        EXPECT_STREQ(strip.outputMenu->getDisplayText(), "1");
    }
}

TEST_F(EditorPageSteps, EditPlayStyleDisablesTheSongwrightButtonAndAsksAboutTheSearchableLibraries)
{
    open(false);
    registryWrite(5, Mrv2MainEditor::kAskMountsSetting, "");   // the question is due
    addBlock(0.0);
    CControl* button = editor()->getSongArea().songwrightButton;
    ASSERT_NE(button, nullptr);
    const CRect r = editor()->frameRectOf(button);
    const CPoint middle(r.left + r.getWidth() / 2, r.top + r.getHeight() / 2);
    const CColor usable = window()->render()->getPixel(int(middle.x), int(middle.y));
    doubleClickFirstBlock();
    ASSERT_TRUE(editor()->isBlockEditing());

    // The question of the searchable libraries, with its two answers.
    EXPECT_NE(editortest::modalPageControl(*editor(), 179), nullptr);
    EXPECT_NE(editortest::modalPageControl(*editor(), 180), nullptr);
    if (editor()->getModalPage())
        editor()->closeModalPage();
    idle();

    SharedPointer<CBitmap> picture = window()->render();
    ASSERT_TRUE(picture);
    const std::vector<Headless::PixelExpect> disabled = {
        {int(middle.x), int(middle.y), editortest::skinColour("songwright_butt_disabled.png"), 1, "disabled look"}};
    Headless::ProbeReport report = Headless::checkPixels(*picture, disabled, "songwright-disabled");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;

    editor()->resetBlockEditing();
    idle();
    picture = window()->render();
    const std::vector<Headless::PixelExpect> enabled = {
        {int(middle.x), int(middle.y), usable, 1, "its look before"}};
    report = Headless::checkPixels(*picture, enabled, "songwright-enabled");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
}

TEST_F(EditorPageSteps, WhileTheEditedBlockPlaysTheLivePicturesShowOverThePanel)
{
    open(false);
    addBlock(0.0);
    doubleClickFirstBlock();
    ASSERT_TRUE(editor()->isBlockEditing());
    if (editor()->getModalPage())
        editor()->closeModalPage();
    BlockEditing& editing = editor()->blockEditing();
    ASSERT_NE(editing.liveKitPicture(), nullptr);
    EXPECT_FALSE(editing.liveKitPicture()->isVisible());

    SongMidiTrack* song = editor()->songTrack;
    song->setPlayHeadPosition(1.0);
    song->setPlaying(true);
    host.dispatch(effEditIdle);
    EXPECT_TRUE(editing.liveKitPicture()->isVisible());
    // Over the panel it marks.
    EXPECT_GT(frameIndexOf(editing.liveKitPicture()), frameIndexOf(editing.popup()));
    // (The colour-coded skin paints the wash see-through: the designed skin's screenshot shows it.)

    song->setPlaying(false);
    host.dispatch(effEditIdle);
    EXPECT_FALSE(editing.liveKitPicture()->isVisible());
}

}  // namespace

namespace {

// With a groove provider, which the search panel is made for.
class EditorPageStepsWithProvider : public EditorPageSteps
{
protected:
    void openWithProvider(bool conveniences)
    {
        open(conveniences);
        bridge = std::make_unique<EditorProviderBridge>(editortest::bridgePartsOf(instrument()),
                                                        "MaroviaEditorPageStepsTest", false);
        provider = std::make_unique<editortest::ReadyProvider>(bridge.get());
        stateDatabaseOf(editor())->grooveProvider = provider.get();
        stateDatabaseOf(editor())->bridge = bridge.get();
        host.dispatch(effEditIdle);   // the window makes its groove panel with them
    }
    std::unique_ptr<EditorProviderBridge> bridge;
    std::unique_ptr<editortest::ReadyProvider> provider;
};

TEST_F(EditorPageStepsWithProvider, WithConveniencesTheResultListGoesToThePageThatShows)
{
    openWithProvider(true);
    SQLiteMidiBrowserView* panel = editor()->getGroovePanel();
    ASSERT_NE(panel, nullptr);
    CViewContainer* holder = panel->getResultHolder();
    ASSERT_NE(holder, nullptr);
    clickOn(editor()->getPageTab(Mrv2MainEditor::kBrowserPage));
    EXPECT_EQ(holder->getParentView(), editor()->getPageView(Mrv2MainEditor::kBrowserPage));
    clickOn(editor()->getPageTab(Mrv2MainEditor::kSearchPage));
    EXPECT_EQ(holder->getParentView(), static_cast<CViewContainer*>(panel));
}

}  // namespace

namespace {

// While the tap panel holds the window the pieces are for tapping: the
// pointer over one brings up no properties button; once it closed, it does.
TEST_F(EditorPageStepsWithProvider, ThePiecesOfferNoPropertiesWhileTheTapPanelIsOpen)
{
    openWithProvider(false);
    CDrumPad* pad = editor()->kitPieces().pieceViews().getPieceView(0);
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(pad->propertiesButton(), nullptr);
    const CPoint middle = editor()->frameRectOf(pad).getCenter();
    auto hover = [&] {
        window()->mouseLeave();
        idle();
        window()->mouseMove(middle);
        idle();
        return pad->propertiesButton()->isVisible();
    };
    ASSERT_TRUE(hover()) << "the button comes up over a piece";

    MidiLoop taps(4, 4);
    editor()->showKnockseekTapPanel(&taps);
    ASSERT_TRUE(editor()->isKnockseekTapPanelOpen());
    idle(40);
    EXPECT_FALSE(hover());

    editor()->showKnockseekTapPanel(nullptr);
    idle(40);
    EXPECT_TRUE(hover());
}

}  // namespace
