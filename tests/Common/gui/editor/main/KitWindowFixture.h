// The main editor's window on the test library with its kit picture, as a
// user meets it: the instrument started in the test host, the window open
// on the headless backend, the groove database usable (the state database
// of the editor tests), "Conveniences" as the test asks; song blocks put on
// the song track and the pointer's presses and releases on the window.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "gui/editor/main/KitNoteListener.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "gui/song/SongViewContainer.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiLoop.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "plugin/Mrv2Editor.h"
#include "plugin/Zod2Idiz.h"
#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/Common/gui/editor/StateDatabase.h"
#include "tests/support/TestSupport.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"

StateDatabase* stateDatabaseOf(const Mrv2MainEditor* editor);

namespace kitwindow {

// Four beats of kick, snare and hi-hat at a beat of the window's song track;
// null without a song view.
inline MidiDrumContainer* addDrumBlock(Mrv2MainEditor& editor, double at)
{
    const SongArea& area = editor.getSongArea();
    MRV2SongMidiTrackView* view = area.songView ? area.songView->songView() : nullptr;
    auto* track = dynamic_cast<MRV2SongMidiTrack*>(editor.songTrack);
    if (!view || !track)
        return nullptr;
    auto* groove = new MidiLoop(4, 4);
    for (int beat = 0; beat < 4; ++beat) {
        groove->addNote(beat, 36, 100, 0.1, 0);
        groove->addNote(beat + 0.5, 42, 80, 0.1, 0);
        if (beat % 2 == 1)
            groove->addNote(beat, 38, 110, 0.1, 0);
    }
    groove->sortEvents();
    groove->length = 4.0;
    groove->lengthFinal = 1;
    auto* playing = new MidiLoop(4, 4);
    playing->copyFrom(*groove);
    auto* block = new MidiDrumContainer(&editor.songBlockListener(), playing, groove, view->drumTrack()->getPieceVendor());
    block->setStartPosition(at);
    track->insertBlock(block, 0);
    block->rebuildLoop();
    view->createBlockViews(-1, false);
    return block;
}

class KitWindow : public ::testing::Test
{
protected:
    // The instrument with the editor the entry makes, "Conveniences" set
    // before it opens (the setting is read once, at the opening).
    void start(bool conveniences, AEffect* (*entry)(audioMasterCallback) = editortest::mainEditorEntry)
    {
        testkit::KitSpec spec;
        spec.graphics = true;
        ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), spec, "MVX2_TestKit", "Test Kit"));
        ASSERT_TRUE(host.loadEntry(entry)) << host.error();
        instrument()->setSetting("Conveniences", conveniences ? "1" : "0");
        ASSERT_TRUE(host.start()) << host.error();
        ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
        ASSERT_NE(editor(), nullptr);
        if (StateDatabase* database = stateDatabaseOf(editor()))
            database->setState(StateDatabase::State::kUsable);
        idle();
    }
    void TearDown() override
    {
        if (host.effect()) {
            instrument()->setSetting("Conveniences", "0");   // settings outlive the instrument
            if (editor() && editor()->isEditorOpen())
                host.dispatch(effEditClose);
        }
        host.unload();
    }

    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    VSTGUI::Headless::HeadlessFrame* window() const { return VSTGUI::Headless::Backend::of(editor()->getFrame()); }
    MRV2SongMidiTrackView* trackView() const
    {
        const SongArea& area = editor()->getSongArea();
        return area.songView ? area.songView->songView() : nullptr;
    }
    void idle(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            backend.advance(20);
    }
    // A press and release of the left (or another) button in the middle of a view.
    void clickOn(VSTGUI::CView* view, VSTGUI::CButtonState buttons = VSTGUI::kLButton)
    {
        ASSERT_NE(view, nullptr);
        const VSTGUI::CRect r = editor()->frameRectOf(view);
        clickAt(VSTGUI::CPoint(r.left + r.getWidth() / 2, r.top + r.getHeight() / 2), buttons);
    }
    void clickAt(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons = VSTGUI::kLButton)
    {
        window()->mouseDown(where, buttons);
        window()->mouseUp(where, buttons & ~VSTGUI::kDoubleClick);
        idle();
    }
    // Four beats of kick, snare and hi-hat at a beat of the song track.
    MidiDrumContainer* addBlock(double at) { return addDrumBlock(*editor(), at); }
    // A double click on the song track's first block: Edit Play Style.
    void doubleClickFirstBlock()
    {
        MRV2SongMidiTrackView* view = trackView();
        ASSERT_NE(view, nullptr);
        ASSERT_FALSE(view->blockRects().empty());
        const VSTGUI::CRect r = editor()->frameRectOf(view->blockRects().front());
        const VSTGUI::CPoint where(r.left + 10, r.top + r.getHeight() / 2);
        clickAt(where);
        clickAt(where, VSTGUI::kLButton | VSTGUI::kDoubleClick);
    }

    testsupport::TempDir root;
    VSTGUI::Headless::Backend backend;
    testhost::TestHost host;
};

}  // namespace kitwindow
