// The song track view the editor creates: the block row below the 24-pixel
// time bar, the play-position and selection markers, the accent sign, drag
// shades, drop markers, recording rectangles, the split line, the rubber band,
// the empty-track hint and the ten menus of the track and its blocks; and the
// mouse on blocks: selection by click, control, shift and rubber band, move
// and copy drags, start and end resizes, the split tool, context menus and
// the hand-over to an external drag when the pointer leaves the track.
#pragma once

#include <vector>

#include "gui/song/AccentSignHost.h"
#include "gui/song/DrumSongTrackView.h"

class CIdMenu;
class MidiTrackAccentSign;
class MRV2SongMidiTrack;

class MRV2SongMidiTrackView : public DrumSongTrackView, public AccentSignHost
{
public:
    static constexpr int32_t kBlockOffset = 25;       // pixels: the block row begins below the time bar
    static constexpr int32_t kTimeBarHeight = 24;
    static constexpr int32_t kTimeBarTag = 1018;
    static constexpr int32_t kFirstBlockImage = 600;  // 8 part types x 6 looks
    static constexpr int32_t kPartTypes = 8;
    static constexpr double kShortestBlock = 0.125;   // beats
    static constexpr int32_t kExternalDragLeft = 5;   // pixels left of the view before a drag leaves
    static constexpr int32_t kRubberBandSlack = 2;    // pixels before a press counts as a band
    static constexpr int32_t kHintX = 303;
    static constexpr int32_t kHintY = 42;
    // Menu tags.
    enum MenuTag : int32_t
    {
        kTagBlockMenu = 1000,
        kTagRemoveNotes = 101,
        kTagTrackMenu = 1017,
        kTagEmptyAreaMenu = 1021,
        kTagQuantize = 1022,
        kTagPaste = 1023,
        kTagEmptyAreaPaste = 1024,
        kTagFind = 1025,
        kTagSongPart = 1026,
        kTagTempo = 1027,
    };
    // Pointer images.
    enum Pointer : int32_t
    {
        kPointerStartGrowOnly = 1005,
        kPointerEndShrinkOnly = 1006,
        kPointerStartBoth = 1007,
        kPointerEndBoth = 1008,
        kPointerStartShrinkOnly = 1009,
        kPointerEndShortest = 1010,
    };

    MRV2SongMidiTrackView(const VSTGUI::CRect& size, SkinImageSource* images, SongViewEditor* editor,
                          MidiDrumContainerListener* blockListener, MVSongMidiTrack* track);
    ~MRV2SongMidiTrackView() override;

    // Selection.
    void selectBlock(int32_t index, bool extend) override { selectBlockKeeping(index, extend, false); }
    void selectBlockKeeping(int32_t index, bool extend, bool keepMarked);
    // Beats past a start that selectBlocksStartingAt still takes for it.
    static constexpr double kBlockStartSlack = 1e-9;
    // Selects the blocks that start at these beats, the first alone and the
    // others with it, in the order given; a start without a block is passed over.
    void selectBlocksStartingAt(const std::vector<double>& starts);
    void placeSelectionMarker();

    // The view's own mouse (empty block strip, rubber band).
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    // Block rectangles.
    void onRectHover(MidiDrumRect& rect, bool entered) override;
    VSTGUI::CMouseEventResult onRectMouseDown(const VSTGUI::CButtonState& buttons, MidiDrumRect& rect,
                                              VSTGUI::CPoint& where) override;
    void onRectMouseUp(const VSTGUI::CButtonState& buttons, MidiDrumRect& rect, VSTGUI::CPoint& where) override;
    void onRectMouseMoved(const VSTGUI::CButtonState& buttons, MidiDrumRect& rect, VSTGUI::CPoint& where) override;

    void attachTrack(MVSongMidiTrack* newTrack) override;
    void showContextMenu(const VSTGUI::CPoint& where) override;
    void showTimeBarMenu(const VSTGUI::CPoint& framePoint) override;

    // Menu commands of the track and its blocks (tags above; 1014 the record switch).
    static constexpr int32_t kTagRecordSwitch = 1014;
    void valueChanged(VSTGUI::CControl* control) override;
    // Quantize grid (beats) and length factor of a menu id; 0 for another id.
    static double quantizeGrid(int32_t id);
    static double tempoFactor(int32_t id);
    void quantizeSelection(double grid, bool onlySelectedPieces);
    void mergeSelection();
    // GUI thread: the velocity of the selected pieces at once, after the
    // changers stopped (the editor's velocity changer edits copies instead).
    void applyVelocityToSelection(double factor);
    void setAccentsOnSelection(bool on, bool withUndo);
    bool removeAccentsOfSelectedPieces();
    int32_t countHitsOfSelectedPieces(bool includeAccent);
    void setNoteHighlight(bool on);
    const std::vector<VSTGUI::CBitmap*>& noteHighlightTable() const { return noteHighlights; }
    bool isNoteTableChanged() const { return noteTableChanged; }
    void selectAllBlocks();
    void pasteIntoSelectedBlocks(int32_t entry);
    // The empty-area menu's paste: the clipboard at the menu's place.
    void pasteAtEmptyArea(const VSTGUI::CControl* menu, int32_t entry);
    // "Add to User MIDI" writes every selected block while this is set.
    bool isSeveralBlocksExport() const { return severalBlocksExport; }
    // Blocks whose rectangle is selected or that report themselves selected, in track order.
    std::vector<MidiDrumContainer*> selectedBlocks() const;
    bool dropMarkersShown() const override;
    void onClipboardFilled() override { rebuildPasteMenus(); }
    void rebuildPasteMenus();
    void hideShades();
    bool anyShadeVisible() const;
    void showDragShades(const VSTGUI::CPoint& where);

    // Edge zone of a rectangle: 20 percent of its width, 1..8 pixels.
    static int32_t edgeZone(int32_t width);
    // Whether a point (view coordinates) has left the track for an external drag.
    bool leftTheTrack(const VSTGUI::CPoint& where) const;
    // Selected blocks are being dragged (inside the track or out of it).
    bool isDraggingBlocks() const { return dragUnderWay; }
    // The dragged blocks are outside the track (their release is a drop on another panel).
    bool isDraggingOut() const { return dragUnderWay && draggedOut; }
    // "Add to User MIDI" of several blocks: the writer takes the whole selection.
    void setSelectionExport(bool on) { severalBlocksExport = on; }

    // AccentSignHost
    int scrollOriginX() override { return scrollOffset(); }
    double pixelsPerBeat() override { return getPixelsPerBeat(); }
    double snapToGrid(double beats) override { return snapTime(beats, 0); }
    double snapDownToGrid(double beats) override { return snapTime(beats, 1); }
    VSTGUI::CRect currentBlockRect() override;
    double currentBlockEnd() override;
    void setAccentSignGrab(double offset) override { accentGrab = offset; }
    void accentSignReleased() override;

    CIdMenu* menu(MenuTag tag) const;
    int64_t getContextBlockIndex() const { return contextBlockIndex; }
    int32_t getSelectionAnchor() const { return selectionAnchor; }
    StretchableRect* getSelectionMarker() const { return selectionMarker; }
    StretchableRect* shade(int i) const { return shades[i]; }
    int32_t lastPointerImage() const { return pointerImage; }
    const std::vector<VSTGUI::CBitmap*>& noteImageList() const { return noteImages; }

    CLASS_METHODS_NOCOPY(MRV2SongMidiTrackView, DrumSongTrackView)

private:
    void buildMenus();
    // The track menu chose id: the grid and start number entries keep their
    // check marks, the length entry none.
    void trackMenuChosen(VSTGUI::CControl* control, int32_t id);
    void setPointer(int32_t id);
    void loopFollowsSelection();
    double pointerTime(const VSTGUI::CPoint& containerPoint) const;
    CIdMenu* addMenu(int32_t tag, int32_t style);
    void moveBlocks(MidiDrumRect& rect, const VSTGUI::CPoint& where);
    void finishResize(MidiDrumRect& rect);
    // A neighbour changed by a resize: its loop and rectangle follow.
    void rebuildAndShow(MidiDrumContainer& block);
    void waitForChanger();
    void reapplySolo();
    void quantizeLoop(MidiLoop& loop, double grid);

    std::vector<CIdMenu*> menus;   // owned by the view as hidden children
    std::vector<VSTGUI::CBitmap*> noteImages;
    std::vector<VSTGUI::CBitmap*> numberedImages;
    StretchableRect* selectionMarker = nullptr;
    MidiTrackAccentSign* accentSign = nullptr;
    StretchableRect* shades[4] = {};   // plain, copy, single, single copy
    bool shadesPlaced = false;
    int64_t contextBlockIndex = -1;
    int32_t selectionAnchor = -1;
    // Drag state.
    bool pressed = false;
    bool blockPress = false;
    bool dragUnderWay = false;
    bool copyDrag = false;
    bool singleBlockDrag = false;
    bool draggedOut = false;
    bool noteHit = false;
    VSTGUI::CPoint clickPoint;
    double savedEdge = 0.0;
    int32_t dragOffset = 0;
    int32_t pointerImage = 0;
    double accentGrab = 0.0;
    bool noteTableChanged = false;
    bool severalBlocksExport = false;
};
