// A headless editor frame holding the song view container over a drum song
// track, with a recording stand-in for the editor's services, an injected
// millisecond clock and helpers that add blocks and press the mouse.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "tests/Common/midi/ScriptedPlug.h"
#include "gui/song/SongScrollBar.h"
#include "tests/Common/songtrack/SongTestKit.h"
#include "gui/song/SongViewContainer.h"
#include "gui/song/SongViewEditor.h"

namespace songviewtest {

using namespace VSTGUI;

// Records what the views ask of the editor; the clock is set by the test.
class RecordingSongEditor : public SongViewEditor
{
public:
    void setSongPosition(double beats) override { songPositions.push_back(beats); }
    void startStopPlayback() override { ++startStops; }
    void updateLoopButton() override { ++loopButtonUpdates; }
    void stopChangerThreads() override { ++changerStops; }
    void refreshSelection() override { ++selectionRefreshes; }
    void selectionChanged(bool) override { ++selectionChanges; }
    void editPlayStyle(int index) override { playStyleEdits.push_back(index); }
    void leaveEditMode() override { ++editModeLeaves; }
    // The point is logged whether or not the drag is accepted; a test refuses it by clearing
    // acceptExternalDrag.
    bool prepareMidiDrag(const CPoint& point) override
    {
        externalDrags.push_back(point);
        return acceptExternalDrag;
    }
    void noExternalDrag() override { ++noExternalDrags; }
    void passMouseUp(const CPoint&, int32_t) override { ++passedUps; }
    std::string browserPath(const std::string& parts) override { return browserPrefix + parts; }
    bool hasBrowserPath(const LoopContainer&) override { return true; }
    void previewNote(int note, int velocity) override { previews.push_back({note, velocity}); }
    // An empty body leaves no trace, so a test cannot count these calls. The same holds for the
    // other overrides with empty bodies.
    void showTrackLengthDialog() override {}
    // Time stands still between calls until a test assigns a new value to clock.
    int32_t milliseconds() override { return clock; }
    // One flag answers this and databaseWritable(), so a database that can be read but not written
    // cannot be set up here.
    bool databaseAvailable() override { return database; }
    bool databaseWritable() override { return database; }
    bool scrubOn() override { return scrub; }
    bool songFollowsHost() override { return followsHost; }
    bool isBlockEditing() override { return false; }
    void fillRemoveNotesMenu(CIdMenu&) override { ++removeNotesFills; }
    void refreshBlockDisplay() override {}
    void refreshPiecesUsedBySelection() override {}
    void refreshBridge() override {}
    void retargetMidiEditPopUp() override { ++popupRetargets; }
    std::vector<int> selectedPieceIndices() override { return selectedPieces; }
    bool soloSelectedOn() override { return soloOn; }
    void setSoloSelectedInstruments(bool on) override { soloCalls.push_back(on); }
    void resetBlockEditing() override { ++blockEditingResets; }
    void refreshBlockEditing(bool reselect) override { blockEditingRefreshes.push_back(reselect); }
    // Keeps the address only. The entry may be compared with a block of the track, but must not be
    // followed once that block is gone; userMidiAdds and searches hold the same kind of pointer.
    void useWithSongwright(const DrumBlockQuery& block) override { songwrightSources.push_back(&block); }
    void addToUserMidi(MidiDrumContainer& block, const std::string& path, bool several) override
    {
        userMidiAdds.push_back({&block, path, several});
    }
    void searchFromBlock(int32_t entry, MidiDrumContainer& block) override { searches.push_back({entry, &block}); }
    void onBlockDragDrop(const CPoint& point, int32_t) override { blockDrops.push_back(point); }
    struct UserMidiAdd
    {
        MidiDrumContainer* block;
        std::string path;
        bool several;
    };
    std::vector<const DrumBlockQuery*> songwrightSources;
    std::vector<UserMidiAdd> userMidiAdds;
    std::vector<std::pair<int32_t, MidiDrumContainer*>> searches;

    std::vector<double> songPositions;
    int startStops = 0;
    int loopButtonUpdates = 0;
    int changerStops = 0;
    int selectionRefreshes = 0;
    int selectionChanges = 0;
    std::vector<int> playStyleEdits;
    int editModeLeaves = 0;
    std::vector<CPoint> externalDrags;
    std::vector<CPoint> blockDrops;
    bool acceptExternalDrag = true;
    int noExternalDrags = 0;
    int passedUps = 0;
    std::string browserPrefix;
    std::vector<std::pair<int, int>> previews;
    int32_t clock = 0;
    bool database = true;
    bool scrub = false;
    // Has to be cleared for tests in which the play head makes the track grow near its end, as
    // that happens only while the host is not followed.
    bool followsHost = true;
    int removeNotesFills = 0;
    int popupRetargets = 0;
    std::vector<int> selectedPieces;
    bool soloOn = false;
    std::vector<bool> soloCalls;
    int blockEditingResets = 0;
    std::vector<bool> blockEditingRefreshes;
};

// The drum song track, noting where the views ask it to record.
class RecordingTrack : public MRV2SongMidiTrack
{
public:
    using MRV2SongMidiTrack::MRV2SongMidiTrack;
    // Notes the position first and then passes the loop on unchanged, so the track still records
    // as it normally does.
    void recordLoop(const MidiLoop& loop, double position) override
    {
        recordPositions.push_back(position);
        MRV2SongMidiTrack::recordLoop(loop, position);
    }
    std::vector<double> recordPositions;
};

// The container's width that gives a scroll view of `scrollWidth` pixels.
inline int containerWidthFor(int scrollWidth)
{
    // The reverse of the container's layout: the song view starts at 5 and ends 23 pixels before
    // the container's right edge, and the scroll margin comes off what remains.
    return scrollWidth + 23 + 5 + SongTrackView::kScrollMargin;
}

// Tests derive from this to get a fresh track, editor and window each. The default scroll view of
// 650 pixels makes the numbers easy to follow: 65 visible beats give 10 pixels per beat.
class SongViewFrame : public ::testing::Test
{
protected:
    explicit SongViewFrame(int scrollWidth = 650, int frameWidth = 1000)
    {
        frame = new CFrame(CRect(0, 0, frameWidth, 700), nullptr, nullptr);
        frame->setBackgroundColor(MakeCColor(250, 250, 240));
        window = Headless::Backend::of(frame);
        // The vendor is set before the container is built, because the container and its views
        // receive this track in their constructor.
        track.setPieceVendor(gm.get());
        box = new MRV2SongViewContainer(CRect(0, kTop, containerWidthFor(scrollWidth), kTop + 140), &skin, &editor,
                                        &kit, &track);
        frame->addView(box);
        view = box->songView();
        bar = box->getScrollBar();
    }
    // Runs before the members are destroyed, so the track, editor and skin still exist while the
    // frame lets go of its views.
    ~SongViewFrame() override { frame->forget(); }

    // A block of `beats` with a kick on every beat, at a track position.
    MidiDrumContainer* addBlock(double at, double beats, int type = 1)
    {
        auto* groove = new MidiLoop(4, 4);
        // The cast drops a fraction: 2.5 beats get kicks at 0 and 1 only, and a block shorter than
        // one beat gets none, though its length stays as given.
        for (int i = 0; i < static_cast<int>(beats); ++i)
            songtest::addNote(*groove, i, 36, 100);
        groove->length = beats;
        groove->lengthFinal = 1;
        MidiDrumContainer* block = songtest::blockOf(kit, gm.get(), groove);
        block->setStartPosition(at);
        block->type = type;
        track.insertBlock(block, 0);
        // The order matters: the block is placed and typed, inserted, its loop built, and only
        // then are the rectangles made, so that rectAt() can find it as soon as this returns.
        block->rebuildLoop();
        view->createBlockViews(-1, false);
        return block;
    }
    // A point of the frame at a beat of the block row (view scrolled as it is).
    CPoint rowPoint(double beat, int y = 50) const
    {
        return CPoint(frameX(beat), kTop + y);
    }
    // The scroll offset is negative once the view is scrolled. At 50 pixels per beat and an offset
    // of -100, beat 15 lies at 5 - 100 + 750 = 655. Adding 0.5 rounds to the nearest pixel for
    // beats from 0 up; for negative beats the cast cuts towards zero, which can land a pixel
    // further right.
    int frameX(double beat) const
    {
        return view->getViewSize().left + view->scrollOffset() +
               static_cast<int>(beat * view->getPixelsPerBeat() + 0.5);
    }
    // at() throws for an index without a rectangle, and a negative index becomes a huge one and
    // throws as well.
    MidiDrumRect* rectAt(int index) const { return view->blockRects().at(static_cast<size_t>(index)); }

    // View rectangles count from the container's top while mouse points count from the frame's, so
    // each y taken from a view needs this added. The container's left is 0, so x needs no such
    // shift.
    static constexpr int kTop = 460;   // the container's top in the editor
    songtest::TestKitListener kit;
    songtest::GmVendor gm;
    ScriptedPlug plug;
    songtest::ScriptedEditor trackEditor;
    // Takes the addresses of the plug, kit and editor above. Members are built in the order of
    // declaration and destroyed in reverse, so those three must stay declared before the track.
    RecordingTrack track{&plug, &kit, &trackEditor};
    RecordingSongEditor editor;
    Headless::Backend backend;
    BitmapCache skin;
    // This pointer and the four below are set in the constructor's body and point to objects the
    // fixture does not hold by value; they are not to be used after the frame is forgotten.
    CFrame* frame;
    Headless::HeadlessFrame* window;
    MRV2SongViewContainer* box;
    MRV2SongMidiTrackView* view;
    SongScrollBar* bar;
};

}  // namespace songviewtest
