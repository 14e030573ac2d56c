// The song track view for drum blocks: block rectangles with the look of each
// block's part type and state (a table of 6 looks x 8 types), grooves dropped
// as new blocks, the clipboard's paste menu, the edits the editor's commands
// apply to the selected blocks, the per-instrument snapshot for the MIDI edit
// popup, the loop switch with selected blocks and the time-bar handling.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "midi/KitPieceTransform.h"
#include "gui/song/SongTrackView.h"
#include "foundation/StringList.h"

class DrumSongTrack;
class MidiDrumContainerListener;

class DrumSongTrackView : public MVSongMidiTrackView
{
public:
    // Looks of the block image table (times the number of part types).
    enum Look
    {
        kLookNormal = 0,
        kLookSelected = 1,
        kLookDimmed = 2,
        kLookDimmedMuted = 3,
        kLookSelectedMuted = 4,
        kLookMuted = 5,
        kLookCount = 6,
    };

    DrumSongTrackView(const VSTGUI::CRect& size, SkinImageSource* images, SongViewEditor* editor,
                      MidiDrumContainerListener* blockListener);
    ~DrumSongTrackView() override;

    void createBlockViews(int32_t index, bool animate) override;
    void idle() override;
    void setLoopOn(bool on) override;
    void updateBlockImages() override;
    virtual void onClipboardFilled() {}

    // TimeBarListener
    VSTGUI::CMouseEventResult onTimeBarMouseDown(VSTGUI::CPoint& where, double time,
                                                 const VSTGUI::CButtonState& buttons, int32_t tag) override;
    void onTimeBarMouseMoved(double time, const VSTGUI::CButtonState& buttons, int32_t tag) override;
    void onTimeBarMouseUp(double time, const VSTGUI::CButtonState& buttons, int32_t tag) override;
    void onTimeBarExit(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    // Grooves dropped as blocks. type 8: the part type from the browser path.
    void insertLoopAt(MidiLoop* loop, double x, const std::string& name, const std::string& fileName,
                      const StringList& pathParts, bool selectNew, int type);
    void insertLoopAtPlayHead(MidiLoop* loop, const std::string& fileName, const std::string& name);

    // Edits on the selection.
    void copySelectedBlocks();
    void removeKitPieceFromSelection(int piece);
    void changeTempoOfSelection(double factor);
    void changeArticulationOfSelection(int piece, int articulationNote);
    // The powerhand of every selected block moves to note; with
    // throughMapping a note of the same kit piece that the block's own
    // transforms already use is kept. articulation: the chosen entry (0 the
    // whole piece, which maps articulations by name; otherwise the exact note).
    void replaceNoteInSelection(int note, int articulation, bool throughMapping, const std::string& articulationName);
    void setAccentNoteOfSelection(int note);
    void moveAccentOfCurrent(double time);
    int commonPartTypeOfSelection() const;
    void refreshAllBlocks();
    // Selected blocks play only the given kit pieces (an empty list: all).
    void applyPieceSettingToSelection(const std::vector<int>& pieces);
    // The solo of selected instruments as the selection stands: selected
    // blocks play exactly these pieces (everything for an empty list), all
    // others everything; only blocks whose setting changes are rebuilt.
    void soloPiecesOfSelection(const std::vector<int>& pieces);
    void refreshBlockPieceNames();
    void saveTransforms();
    void restoreTransforms();
    void snapshotSelection();
    void restoreSnapshot(int exceptPiece);
    bool pieceSettingUnused(int piece, double blockStart) const;
    void setMidiEditMode(bool on);
    bool isMidiEditMode() const { return midiEditMode; }
    // In MIDI edit mode a press on the track hands the editor's current
    // target to the MIDI edit popup again.
    void setPopupTargetOnPress(bool on) { popupTargetOnPress = on; }

    DrumSongTrack* drumTrack() const;
    VSTGUI::CBitmap* blockImage(int type, int look) const;
    // The look a rectangle made or rebuilt now shows for its block.
    int lookOf(const MidiContainer& block, bool selected) const;
    int32_t getTypesPerLook() const { return typesPerLook; }
    void setNoteHighlights(std::vector<VSTGUI::CBitmap*> table) { noteHighlights = std::move(table); }

protected:
    struct Snapshot
    {
        double start = 0.0;
        int leadingPiece = -1;
        std::unique_ptr<MidiLoop> moreLess;
        float moreLessValue = 0.5f;
        std::vector<KitPieceTransform> transforms;
        std::vector<double> amounts;
        std::vector<double> velocities;
    };

    bool pointerInLoopStrip() const;

    MidiDrumContainerListener* blockListener;
    std::vector<Snapshot> snapshot;
    std::vector<VSTGUI::CBitmap*> noteHighlights;   // per MIDI note; empty: default dots
    VSTGUI::CBitmap* noteDotImage = nullptr;
    bool midiEditMode = false;
    bool popupTargetOnPress = false;
    bool loopDisplayDirty = false;
};
