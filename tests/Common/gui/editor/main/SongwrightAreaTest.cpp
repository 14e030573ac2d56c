// The Songwright in the main editor hosted by the test host on the headless
// backend: the panel at the song area's top, opened and closed by the
// Songwright button, made again at every opening of the window, and the
// editor's Songwright answering the panel.
#include <gtest/gtest.h>

#include <memory>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/songwright/SongwrightGUI.h"
#include "gui/songwright/SongwrightLists.h"
#include "tools/testhost/TestHost.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"
#include "midi/MidiLoop.h"

namespace {

using namespace VSTGUI;

class SongwrightInHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.loadEntry(&editortest::instrumentEntryWith<&createMrv2Editor>)) << host.error();
        host.dispatch(effOpen);
    }
    void TearDown() override
    {
        host.dispatch(effEditClose);
        host.unload();
    }
    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    const SongArea& area() const { return editor()->getSongArea(); }
    void open() { ASSERT_TRUE(host.dispatch(effEditOpen, 0, 0, nullptr) != 0); }
    void clickSongwrightButton()
    {
        CRect r = area().songwrightButton->getViewSize();
        Headless::Backend::of(editor()->getFrame())->click(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }

    Headless::Backend backend;
    testhost::TestHost host;
};

TEST_F(SongwrightInHost, TheSongwrightButtonOpensAndClosesThePanel)
{
    open();
    auto* panel = dynamic_cast<SongwrightGUI*>(area().songwrightPanel);
    ASSERT_NE(panel, nullptr) << "the song area holds the Songwright panel";
    ASSERT_NE(editor()->getSongwright(), nullptr);
    EXPECT_EQ(editor()->getSongwright()->getPanel(), panel);
    EXPECT_FALSE(panel->isExpanded());
    EXPECT_EQ(panel->getViewSize(), editor()->getArrangerRectClosed());

    clickSongwrightButton();
    backend.advance(400);   // the browser collapses and the panel opens, animated
    EXPECT_TRUE(editor()->isSongwrightOpen());
    EXPECT_TRUE(panel->isExpanded());
    EXPECT_EQ(panel->getViewSize(), editor()->getArrangerRect());
    EXPECT_EQ(area().songwrightButton->getValue(), 1.f);
    // The hide button lies in the title band, clear of the lists, whose last
    // column's names it would cover.
    const auto inFrame = [](CView* view) {
        CRect r = view->getViewSize();
        CPoint corner = r.getTopLeft();
        view->localToFrame(corner);
        return CRect(corner.x, corner.y, corner.x + r.width(), corner.y + r.height());
    };
    const CRect hideButton = inFrame(panel->hideButton());
    const CRect band = inFrame(panel->topArea());
    EXPECT_TRUE(band.rectOverlap(hideButton) && hideButton.top >= band.top && hideButton.bottom <= band.bottom)
        << "the hide button at y " << hideButton.top << " to " << hideButton.bottom;
    EXPECT_FALSE(inFrame(panel->suggestionArea()).rectOverlap(hideButton)) << "the hide button covers the lists";

    // The window opens again with the panel open; its close button hides it.
    host.dispatch(effEditClose);
    EXPECT_EQ(editor()->getSongwright()->getPanel(), nullptr);
    open();
    panel = dynamic_cast<SongwrightGUI*>(area().songwrightPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(editor()->getSongwright()->getPanel(), panel);
    EXPECT_EQ(panel->getViewSize(), editor()->getArrangerRect());
    CRect hide = panel->hideButton()->getViewSize();
    CPoint corner = hide.getTopLeft();
    panel->hideButton()->localToFrame(corner);
    Headless::Backend::of(editor()->getFrame())->click(CPoint(corner.x + hide.width() / 2, corner.y + hide.height() / 2));
    backend.advance(400);
    EXPECT_FALSE(editor()->isSongwrightOpen());
    EXPECT_EQ(panel->getViewSize(), editor()->getArrangerRectClosed());
    EXPECT_EQ(area().songwrightButton->getValue(), 0.f);
}

TEST_F(SongwrightInHost, TheEditorsSongwrightAnswersFromItsTracksAndFolders)
{
    Mrv2Songwright* songwright = editor()->getSongwright();
    ASSERT_NE(songwright, nullptr);
    EXPECT_EQ(songwright->structureTrack(), editor()->getSongwrightTrack());
    EXPECT_EQ(songwright->songBlockCount(), 0);
    EXPECT_EQ(Mrv2Songwright::factoryFolderOf("C:\\Common"), "C:/Common/Database/01_@MAROVIA_2_GROOVES/Songs");
    EXPECT_NE(songwright->getStructures().userFolder().find("/UserSongStructures"), std::string::npos);
    // Without a database nothing loads, and a source is refused.
    EXPECT_FALSE(songwright->isDatabaseUsable());
    std::unique_ptr<MidiLoop> groove(new MidiLoop(4, 4));
    EXPECT_FALSE(songwright->getModel().setSourceGroove(groove.get(), 120.0, "x.mid", "x", true));
}

}  // namespace
