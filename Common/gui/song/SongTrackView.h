// The song track views: the strip that shows the blocks of a song track as
// rectangles on a time line. Three layers carry what every block kind shares:
// SongTrackView (scroll view, one rectangle per block, current block and
// selection by index), SongMidiTrackView (block images, rectangle creation,
// the rectangles' listener) and MVSongMidiTrackView (zoom, visible area,
// track length, snapping, play head and following, loop switch, rubber band,
// wheel, drop markers, periodic update and the time bar's listener).
//
// Coordinates: a time t lies at container x = int(t x pixels per beat + 0.5);
// on the view the scroll offset (zero or negative) is added.
//
// Threads: GUI thread only. The track's play position is written by the
// audio thread and read here only through SongTrack::getPlayHeadPosition.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/song/MidiDrumRect.h"
#include "midi/SongLimits.h"
#include "midi/SongTrack.h"
#include "gui/song/TimeBar.h"

class SkinImageSource;
class MidiLoop;
class MVSongMidiTrack;
class SongScrollBar;
class SongViewEditor;
class StretchableRect;
class DragSymbol;

class SongTrackView : public VSTGUI::CViewContainer, public VSTGUI::CControlListener, public SongTrackViewInterface
{
public:
    static constexpr double kDefaultPixelsPerBeat = 10.0;
    static constexpr int32_t kScrollMargin = 5;   // pixels between the scroll view and the right edge

    SongTrackView(const VSTGUI::CRect& size, int32_t topMargin, int32_t leftMargin);
    ~SongTrackView() override;

    virtual void setTrack(MVSongMidiTrack* newTrack);
    MVSongMidiTrack* getTrack() const { return track; }
    virtual void removeAllBlockViews();
    virtual void removeBlockView(MidiContainer* /*block*/) {}
    virtual void selectBlock(int32_t index, bool extend);
    virtual void layoutContainer();
    virtual double snapTime(double /*time*/, int /*mode*/) { return 0.0; }

    // SongTrackViewInterface (the track's hooks)
    void clearRects() override { removeAllBlockViews(); }
    void addRect(MidiContainer* block, int index, const std::string& name) override;
    void removeRect(MidiContainer* block) override { removeBlockView(block); }
    void renameRects() override;
    double snapToGrid(double time, int mode) override { return snapTime(time, mode); }

    void valueChanged(VSTGUI::CControl*) override {}

    // The container's scroll offset: view x = container x + offset (<= 0).
    int32_t scrollOffset() const;
    VSTGUI::CScrollView* getScrollView() const { return scrollView; }
    VSTGUI::CScrollContainer* container() const { return scrollView->getScrollContainer(); }
    double getPixelsPerBeat() const { return beatPixels; }
    int32_t getCurrentBlockIndex() const { return currentBlockIndex; }
    int32_t getBlockOffset() const { return blockOffset; }
    const std::vector<MidiDrumRect*>& blockRects() const { return rects; }
    MidiDrumRect* rectOf(const MidiContainer* block) const;

    CLASS_METHODS_NOCOPY(SongTrackView, CViewContainer)

protected:
    MVSongMidiTrack* track = nullptr;
    std::vector<MidiDrumRect*> rects;   // in block order; the scroll container owns them
    VSTGUI::CScrollView* scrollView = nullptr;
    int32_t currentBlockIndex = -1;
    int32_t topMargin;
    int32_t leftMargin;
    int32_t blockOffset = 0;
    double beatPixels = kDefaultPixelsPerBeat;   // zoom
};

class SongMidiTrackView : public SongTrackView, public BlockRectListener
{
public:
    SongMidiTrackView(const VSTGUI::CRect& size, int32_t topMargin, int32_t leftMargin, SkinImageSource* images);
    ~SongMidiTrackView() override;

    void removeAllBlockViews() override;
    // A block joined the track: the rectangles are made again.
    void addRect(MidiContainer*, int, const std::string&) override { createBlockViews(-1, false); }
    virtual void attachTrack(MVSongMidiTrack* newTrack);
    // Rectangles for every block (-1) or one.
    virtual void createBlockViews(int32_t index, bool animate);
    void setDropOntoBlock(bool on);
    bool getDropOntoBlock() const { return dropOntoBlock; }
    SkinImageSource* imageSource() const { return images; }

    // BlockRectListener: nothing in this layer.
    void onRectHover(MidiDrumRect&, bool) override {}
    VSTGUI::CMouseEventResult onRectMouseDown(const VSTGUI::CButtonState&, MidiDrumRect&,
                                              VSTGUI::CPoint&) override
    {
        return VSTGUI::kMouseEventNotHandled;
    }
    void onRectMouseUp(const VSTGUI::CButtonState&, MidiDrumRect&, VSTGUI::CPoint&) override {}
    void onRectMouseMoved(const VSTGUI::CButtonState&, MidiDrumRect&, VSTGUI::CPoint&) override {}

protected:
    using MakeRect = std::function<MidiDrumRect*(MidiDrumContainer& block)>;
    using UpdateRect = std::function<void(MidiDrumRect& rect, bool created)>;

    void placeRect(MidiDrumRect& rect, bool animate);
    // The walk of createBlockViews: every block (-1: the rectangle list is
    // emptied and refilled in block order) or only the one at index. A block
    // without a rectangle gets one from make, added to the scroll container;
    // every rectangle takes its index, then goes through update.
    void forEachBlockRect(int32_t index, const MakeRect& make, const UpdateRect& update);

    SkinImageSource* images;
    bool dropOntoBlock = false;
    MidiDrumRect* draggedRect = nullptr;   // the rectangle being dragged by the created view
    VSTGUI::CBitmap* blockImages[4] = {};  // start, middle, end, selected
    MidiDrumRect* recordingRects[2] = {};
};

class MVSongMidiTrackView : public SongMidiTrackView, public TimeBarListener
{
public:
    static constexpr int32_t kAutoScrollMargin = 30;   // pixels
    static constexpr int32_t kAutoScrollPeriodMs = 50;
    static constexpr double kAutoScrollStep = 0.018;   // of the visible length per step
    static constexpr double kMinTrackLength = 200.0;   // beats
    static constexpr double kMaxTrackLength = songlimits::kMaxSongBeats;
    static constexpr double kTrackGrowth = 200.0;
    static constexpr double kTrackTail = 40.0;         // beats kept after the last block
    static constexpr float kWheelPixelsPerStep = 30.f;

    MVSongMidiTrackView(const VSTGUI::CRect& size, int32_t topMargin, int32_t leftMargin, SkinImageSource* images,
                        SongViewEditor* editor);
    ~MVSongMidiTrackView() override;

    // VSTGUI
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;
    // The wheel in steps (the kit's events): steps x 30 pixels, then wheelBy.
    bool onMouseWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, float steps,
                      const VSTGUI::CButtonState& buttons);
    // Vertical: zoom around the pointer; horizontal: scroll by distance pixels.
    bool wheelBy(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, float distance,
                 const VSTGUI::CButtonState& buttons);

    void removeBlockView(MidiContainer* block) override;
    void layoutContainer() override;
    double snapTime(double time, int mode) override;
    void attachTrack(MVSongMidiTrack* newTrack) override;
    virtual void idle();
    virtual void setLoopOn(bool on);
    virtual void setGridResolution(int32_t grid);
    virtual void setPixelsPerBeat(double value);
    // Negative (nothing changed) when the range ends after the track.
    virtual int32_t setVisibleArea(double start, double end);
    virtual void onFollowScrolled() {}
    virtual bool allowsWheelZoom() const { return true; }
    virtual void updateTimeSignature();
    virtual void updateBlockImages() {}
    virtual void onBlockViewsCreated() {}
    virtual void showEmptyHint();
    virtual void showContextMenu(const VSTGUI::CPoint& /*where*/) {}
    // The time bar's menu, opened at a point of the frame by a right click.
    virtual void showTimeBarMenu(const VSTGUI::CPoint& /*framePoint*/) {}

    // Drop markers and groove drags.
    virtual void hideDropMarkers();
    virtual bool dropMarkersShown() const;
    virtual void raiseDropMarkers();
    virtual void outlineSelection();
    virtual bool placeDropMarkers(const VSTGUI::CPoint& where);
    void dragMidiLoop(const VSTGUI::CPoint& where, MidiLoop* loop, bool autoScroll);
    void dragBrowserGroove(const std::string& groove, const VSTGUI::CPoint& where, MidiLoop* sharedLoop);
    void hideSplitLine();
    // The loop a drop carries (not owned), for the snapping of timeAtPixel.
    void setDraggedLoop(MidiLoop* loop) { draggedLoop = loop; }
    double timeAtPixel(int32_t x);   // x in this view's own coordinates
    // timeAtPixel for a point of the frame. frameToLocal alone gives the point
    // in the parent's coordinates, this view's left edge too far right.
    double timeAtFramePoint(const VSTGUI::CPoint& framePoint);

    // TimeBarListener (this layer's part)
    VSTGUI::CMouseEventResult onTimeBarMouseDown(VSTGUI::CPoint& where, double time,
                                                 const VSTGUI::CButtonState& buttons, int32_t tag) override;
    void onTimeBarMouseMoved(double, const VSTGUI::CButtonState&, int32_t) override {}
    void onTimeBarMouseUp(double time, const VSTGUI::CButtonState& buttons, int32_t tag) override;
    void onTimeBarExit(VSTGUI::CPoint&, const VSTGUI::CButtonState&) override {}

    void setTrackLength(double beats);
    bool ensureTrackLength(int32_t pixel);
    void setPlayMarker(double time);
    void raisePlayMarker();
    void onPlayStateChanged(bool playing);
    void returnToStart(bool defer);
    void setStartNumber(int32_t n);
    void startAutoScrollLeft();
    void startAutoScrollRight();
    void stopAutoScroll() { autoScrollDirection = 0.f; }
    void setRubberBand(const VSTGUI::CPoint& anchor, const VSTGUI::CPoint& point);
    void selectInRect(const VSTGUI::CRect& area, bool exclusive);
    int32_t countSelectedBlocks() const;
    int32_t firstSelectedBlockIndex() const;
    // The rectangles of the first and the last selected block; false when none.
    bool selectedRange(MidiDrumRect*& first, MidiDrumRect*& last) const;
    int32_t lastSelectedBlockIndex() const;
    MidiDrumContainer* currentBlock() const;
    MidiDrumRect* currentBlockRect() const;
    void loopSelection();
    void deleteSelectedBlocks();
    void setPartTypeOfSelection(int type);
    void recordUndoForSelectedBlocks(int selector, const std::string& description);
    void hideInsertMarkers();
    double snapBlockTime(double start, double length);
    void setEditTool(int32_t tool);
    void setScrollBar(SongScrollBar* bar) { scrollBar = bar; }
    SongScrollBar* getScrollBar() const { return scrollBar; }

    TimeBar* getTimeBar() const { return timeBar; }
    TimeMarker* getPlayMarker() const { return playMarker; }
    double visibleStart() const;
    double visibleEnd() const;
    double trackLength() const;
    double currentPlayHead() const { return currentPlayHeadPosition; }
    double playStart() const { return playStartPosition; }
    bool isFollowing() const { return followPlayHead; }
    void setFollowing(bool on) { followPlayHead = on; }
    float autoScrollDirectionNow() const { return autoScrollDirection; }
    int32_t markerHalfWidth() const { return playMarker ? playMarker->halfWidth() : 0; }
    void requestRelayout() { relayoutRequested = true; }
    void requestRebuild() { rebuildRequested = true; }
    SongViewEditor* getEditor() const { return editor; }
    bool hasRubberBand() const { return rubberBandActive; }
    StretchableRect* dropMarker(int i) const { return dropMarkers[i]; }
    StretchableRect* insertLine() const { return insertMarker; }
    // The two rectangles that show the recorded range while the track records.
    MidiDrumRect* recordingRect(int i) const { return recordingRects[i]; }

protected:
    double gridStepBeats() const;
    void stepAutoScroll();
    void placeRecordingRects();

    SongViewEditor* editor;
    SongScrollBar* scrollBar = nullptr;
    TimeMarker* playMarker = nullptr;
    TimeBar* timeBar = nullptr;
    StretchableRect* dropMarkers[2] = {};
    StretchableRect* insertMarker = nullptr;
    VSTGUI::CView* leftArrow = nullptr;
    VSTGUI::CView* rightArrow = nullptr;
    VSTGUI::CView* splitLine = nullptr;
    MarkerRect* rubberBand = nullptr;
    VSTGUI::CView* emptyHint = nullptr;
    std::vector<VSTGUI::CBitmap*> blockImageTable;   // looks x part types (filled by the created view)
    int32_t typesPerLook = 8;
    MidiLoop* draggedLoop = nullptr;                 // not owned
    std::string draggedGroove;
    MidiLoop* draggedGrooveLoop = nullptr;           // retained
    int32_t grabOffset = 0;

    bool updatePlayHeadNow = false;
    bool followPlayHead = true;
    bool draggingBrowserGroove = false;
    bool childHandledMouse = false;
    bool rubberBandActive = false;
    bool relayoutRequested = false;
    bool rebuildRequested = false;
    bool recordingSeen = false;   // the track recorded at the last idle
    bool draggingLoopStart = false;
    bool draggingLoopEnd = false;
    bool draggingWholeLoop = false;
    bool resizingStart = false;
    bool resizingEnd = false;
    bool draggingPlayHead = false;
    int32_t lastAutoScrollMs = 0;
    float autoScrollDirection = 0.f;
    double playStartPosition = 0.0;
    double currentPlayHeadPosition = 0.0;
    double dragAnchorTime = 0.0;
    double savedVisibleStart = -1.0;
    double savedVisibleEnd = -1.0;
    VSTGUI::CPoint mouseDownPoint;
    VSTGUI::CPoint rubberBandAnchor;
    VSTGUI::CPoint lastPointer;
    double rubberBandAnchorTime = 0.0;
};
