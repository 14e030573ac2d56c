// What the song track views ask of the editor: song position, transport,
// the loop button, selection refreshes, play-style editing, drags to the
// host, browser paths, note preview, the clock, the database's state and
// the MIDI edit popup's target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vstgui/draw/CPoint.h"

class CIdMenu;
class DrumBlockQuery;
class LoopContainer;
class MidiDrumContainer;

class SongViewEditor
{
public:
    virtual ~SongViewEditor() = default;

    virtual void setSongPosition(double beats) = 0;
    // Starts playback when stopped, stops it when playing.
    virtual void startStopPlayback() = 0;
    virtual void updateLoopButton() = 0;
    virtual void stopChangerThreads() = 0;
    virtual void refreshSelection() = 0;
    // The editor's change notification after a selection by rubber band.
    virtual void selectionChanged(bool byUser) = 0;
    virtual void editPlayStyle(int blockIndex) = 0;
    // Leaves block editing when it is on, else opens play-style editing.
    virtual void leaveEditMode() = 0;
    // An external drag of the selected blocks from a frame point; true when
    // the editor took it.
    virtual bool prepareMidiDrag(const VSTGUI::CPoint& framePoint) = 0;
    virtual void noExternalDrag() = 0;
    // A release on a block not used by the view (frame coordinates).
    virtual void passMouseUp(const VSTGUI::CPoint& framePoint, int32_t buttons) = 0;
    // The browser path of a groove path ("a/b/c").
    virtual std::string browserPath(const std::string& grooveParts) = 0;
    virtual bool hasBrowserPath(const LoopContainer& block) = 0;
    virtual void previewNote(int note, int velocity) = 0;
    virtual void showTrackLengthDialog() = 0;
    virtual int32_t milliseconds() = 0;
    virtual bool databaseAvailable() = 0;
    virtual bool databaseWritable() = 0;
    virtual bool scrubOn() = 0;
    // Whether the song transport follows the host's.
    virtual bool songFollowsHost() = 0;
    virtual bool isBlockEditing() = 0;
    virtual void fillRemoveNotesMenu(CIdMenu& menu) = 0;
    virtual void refreshBlockDisplay() = 0;
    virtual void refreshPiecesUsedBySelection() = 0;
    virtual void refreshBridge() = 0;
    // The MIDI edit popup takes the editor's current target piece again.
    virtual void retargetMidiEditPopUp() = 0;

    // Block editing's kit-piece selection and the solo of selected pieces.
    // Instrument numbers of the selected kit-piece views, drums first.
    virtual std::vector<int> selectedPieceIndices() { return {}; }
    virtual bool soloSelectedOn() { return false; }
    virtual void setSoloSelectedInstruments(bool /*on*/) {}
    // The editor leaves the Edit Play Style mode.
    virtual void resetBlockEditing() {}
    // After a selection change in block editing (reselect: pick the pieces again).
    virtual void refreshBlockEditing(bool /*reselect*/) {}
    // The MIDI edit popup shows the selected pieces' hit count again.
    virtual void refreshPopupHits() {}
    // The song changed (blocks merged or stretched).
    virtual void songChanged(bool /*byUser*/) {}
    // The block menu's hand-overs to the other panels: the block becomes the
    // Songwright's source; the block's groove (with severalBlocks every
    // selected block) goes into the user MIDI folders; a search starts from
    // the block (0 tags, 1 Knockseek, 2 show in the browser).
    virtual void useWithSongwright(const DrumBlockQuery& /*block*/) {}
    virtual void addToUserMidi(MidiDrumContainer& /*block*/, const std::string& /*browserPath*/,
                               bool /*severalBlocks*/) {}
    virtual void searchFromBlock(int32_t /*entry*/, MidiDrumContainer& /*block*/) {}
    // The selected blocks dragged out of the track were released at a frame point.
    virtual void onBlockDragDrop(const VSTGUI::CPoint& /*framePoint*/, int32_t /*buttons*/) {}
};
