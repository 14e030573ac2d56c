// The main window drawn headless on the colour-coded skin: the tap panel
// over the song area (its picture's colour where it is opaque, the song area
// seen through its clear corner, the strip two bars long with a tap where its
// beat lies, drawn while tapping goes on), and the window after a state restore (the saved tab lit, the
// song's blocks at their places).
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/Common/gui/editor/GeneratedGrooveLibrary.h"
#include "tests/Common/gui/editor/StateDatabase.h"
#include "platform/vstgui/view/CFrame.h"
#include "songtrack/DrumSongTrack.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "rhythmsearch/Knockseek.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "gui/song/MidiDrumRect.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "provider/SQLMidiDataProvider.h"
#include "tests/Common/songtrack/SongTestKit.h"
#include "gui/song/SongViewContainer.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

void useStateDatabase();

namespace {

using namespace VSTGUI;
using editortest::skinColour;

class WindowPictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editortest::usePrivateRuntimeFolder(runtime);
        Mrv2MainEditor::setDatabaseFactory(nullptr);
        ASSERT_TRUE(editortest::installThreePadKit(kit.path(), "MVX2_PictureKit", "Picture Kit"));
        ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
        ASSERT_TRUE(host.start());
    }
    void TearDown() override
    {
        const editortest::GrooveFolders folders;
        host.unload();
        editortest::forgetInstalledKit();
        editortest::removeGeneratedCoreLibrary(folders);
        useStateDatabase();
    }
    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    bool open() { return host.dispatch(effEditOpen, 0, 0, nullptr) != 0; }
    Headless::HeadlessFrame* window() const { return Headless::Backend::of(editor()->getFrame()); }

    testsupport::TempDir runtime;
    testsupport::TempDir kit;
    Headless::Backend backend;
    testhost::TestHost host;
};

}  // namespace

TEST_F(WindowPictures, TheTapPanelLiesOverTheSongAreaWithItsStripOfTwoBars)
{
    // The song's kit-piece layout: a kick and a snare (the strip draws by it).
    songtest::OwnedVendor vendor;
    vendor.add("Kick", {36});
    vendor.add("Snare", {38});
    auto* track = dynamic_cast<DrumSongTrack*>(editor()->songTrack);
    ASSERT_NE(track, nullptr);
    track->setPieceVendor(vendor.vendor);
    ASSERT_TRUE(open());
    host.dispatch(effEditIdle);
    while (editor()->getModalPage())
        editor()->closeModalPage();
    const auto before = window()->render();

    Knockseek* recorder = editor()->getDatabase()->provider()->getKnockseek();
    recorder->startTapping();
    ASSERT_TRUE(editor()->isKnockseekTapPanelOpen());
    host.dispatch(effEditIdle);
    while (editor()->getModalPage())
        editor()->closeModalPage();   // the test kit's first-opening notices
    // The strip is drawn empty first: a tap arriving later draws as it comes.
    window()->render();
    recorder->recordScreenTap(100, 36, false, 2.0);   // a kick on beat 2
    host.dispatch(effEditIdle);
    KnockseekPanel* panel = editor()->getKnockseekPanel();
    ASSERT_NE(panel->getTapDisplay(), nullptr);
    // Two bars of 4/4 across the strip: 182 pixels for 8 beats, and the
    // bar's pixel past the end, so that the strip's picture is drawn whole
    // and as it is (a rectangle of another width stretches it, and the
    // strip's own edge would cut its last column off).
    EXPECT_EQ(panel->getPattern()->getLength(), 8.0);
    EXPECT_EQ(editor()->frameRectOf(panel->getTapDisplay()), editor()->frameRectOf(panel->getLoopContainer()));
    EXPECT_EQ(panel->getTapDisplay()->getViewSize().getWidth(), 183);   // "knockseek_loop_bg.png"
    EXPECT_DOUBLE_EQ(panel->getTapDisplay()->getPixelsPerBeat(), 22.75);
    const auto shown = window()->render();
    Headless::keepIfAsked(*shown, "knockseek_panel_open");

    // The panel's picture where it is opaque; the song area through its corner.
    EXPECT_TRUE(probe::probePixels(*shown, {{450, 200, skinColour("bg_knockseek.png"), 0, "panel, opaque middle"}},
                                   "knockseek_panel_middle"));
    EXPECT_FALSE(probe::near(before->getPixel(450, 200), skinColour("bg_knockseek.png"), 0));
    EXPECT_TRUE(probe::near(shown->getPixel(14, 650), before->getPixel(14, 650), 0)) << "song area seen through";
    // The strip's picture from its left edge to its end at 8 beats (the
    // rectangle's bar leaves its note margins out of the picture).
    EXPECT_TRUE(probe::probePixels(*shown,
                                   {{302, 530, skinColour("knockseek_loop_bg.png"), 0, "strip at its start"},
                                    {477, 530, skinColour("knockseek_loop_bg.png"), 0, "strip's last column"}},
                                   "knockseek_strip"));
    // The kick's dot lies at beat 2: 295 + 2 x 22.75.
    const CColor blob = skinColour("midi_blob.png");
    int left = -1;
    for (int x = 295; x < 478 && left < 0; ++x)
        for (int y = 518; y < 555; ++y)
            if (probe::near(shown->getPixel(x, y), blob, 0)) {
                left = x;
                break;
            }
    ASSERT_GE(left, 0) << "no tap drawn";
    EXPECT_NEAR(left, 295 + 2 * 22.75, 3.0);

    recorder->stopTapping();
    EXPECT_FALSE(panel->getPanel()->isVisible());
    host.dispatch(effEditClose);
    track->setPieceVendor(nullptr);
}

TEST_F(WindowPictures, TheRestoredStateShowsItsTabAndItsBlocks)
{
    // The groove database stand-in, usable: no failure turns the page.
    host.unload();
    useStateDatabase();
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    ASSERT_TRUE(host.start());
    std::string state;
    {
        void* data = nullptr;
        const intptr_t size = host.dispatch(effGetChunk, 0, 0, &data);
        ASSERT_GT(size, 0);
        state.assign(static_cast<const char*>(data), size_t(size - 1));
    }
    const size_t at = state.find("VisibleTab ");
    ASSERT_NE(at, std::string::npos);
    state.replace(at, state.find('\n', at) - at, "VisibleTab 2");
    const size_t song = state.find("StartNumber 1\n", state.find("SongTrack {\n"));
    ASSERT_NE(song, std::string::npos);
    state.insert(song + 14, "MidiLoop 0 {\nStartTime 0\nEndTime 4\nOffset 0\nClearNotes\nEvents 6562960 0 6563472 1\n}\n"
                            "MidiLoop 1 {\nStartTime 0\nEndTime 4\nOffset 8\nClearNotes\nEvents 6562960 0\n}\n");
    ASSERT_TRUE(open());
    state.push_back('\0');
    host.dispatch(effSetChunk, 0, intptr_t(state.size()), state.data());
    // The restored page shows from the next opening on.
    host.dispatch(effEditClose);
    ASSERT_TRUE(open());
    host.dispatch(effEditIdle);
    while (editor()->getModalPage())
        editor()->closeModalPage();
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kBrowserPage);
    const auto picture = window()->render();
    EXPECT_TRUE(probe::probePixels(*picture,
                                   {{300 + 46, 9 + 18, skinColour("browser_tab.png", 1), 0, "browser tab lit"},
                                    {205 + 46, 9 + 18, skinColour("drums_tab.png", 0), 0, "drums tab out"}},
                                   "restored_state_tabs"));
    MRV2SongMidiTrackView* view = editor()->getSongArea().songView->songView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->blockRects().size(), 2u);
    const double ppb = view->getPixelsPerBeat();
    const CRect first = view->blockRects()[0]->getViewSize();
    const CRect second = view->blockRects()[1]->getViewSize();
    EXPECT_NEAR(second.left - first.left, 8 * ppb, 1.0);
    EXPECT_NEAR(first.getWidth(), 4 * ppb, 1.0);
    host.dispatch(effEditClose);
}
