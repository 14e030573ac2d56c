// The song in miniature below the track view: one small bar per block,
// coloured by part type, a play-head marker, and a handle that frames the part
// of the song the track view shows. Dragging the handle scrolls the view,
// dragging its ends zooms, a click beside it jumps there, the wheel scrolls
// or zooms. When the handle would be narrower than 20 pixels (a long song
// zoomed in) it is drawn at that width and the range is kept apart (narrow
// mode).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/LoopRectListener.h"
#include "gui/widgets/StretchableRect.h"

class SkinImageSource;
class MVSongMidiTrackView;
class TimeMarker;

class SongScrollHandle : public StretchableRect
{
public:
    SongScrollHandle(const VSTGUI::CRect& size, VSTGUI::CBitmap* start, VSTGUI::CBitmap* middle, VSTGUI::CBitmap* end,
                     VSTGUI::CBitmap* grip);
    SongScrollHandle(const SongScrollHandle& other);
    ~SongScrollHandle() override;
    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(SongScrollHandle, StretchableRect)

private:
    VSTGUI::CBitmap* grip;
};

class SongScrollBar : public VSTGUI::CViewContainer, public VSTGUI::CControlListener, public LoopRectListener
{
public:
    static constexpr int32_t kMinHandleWidth = 20;   // pixels
    static constexpr int32_t kEndZoneOutside = 3;    // pixels of an end zone outside the handle
    static constexpr int32_t kEndZoneInside = 5;     // and inside it
    static constexpr int32_t kMiniTop = 8;
    static constexpr int32_t kMinMiniWidth = 3;

    SongScrollBar(const VSTGUI::CRect& size, MVSongMidiTrackView* view, SkinImageSource* images);
    ~SongScrollBar() override;

    void rebuild();
    // (-1, -1): the range under the handle. Negative when the view refused.
    int32_t setVisibleArea(double start, double end);
    void placeHandle(double start, double q, double end);
    void setPlayMarker(double time);
    void scrollTo(double start);
    // Zooms around centre (negative: the visible middle) by amount beats
    // (0: a fifth of half the visible length).
    void zoom(bool in, double centre, double amount);
    void setMargins(int32_t left, int32_t right);

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;

    // LoopRectListener (the handle reports here)
    void hover(bool inside) override { onHandleHover(inside); }
    VSTGUI::CMouseEventResult press(VSTGUI::CButtonState buttons, const VSTGUI::CRect&,
                                    const VSTGUI::CPoint& where) override
    {
        return onHandleMouseDown(buttons, where);
    }
    void release(VSTGUI::CButtonState buttons, const VSTGUI::CRect&, const VSTGUI::CPoint& where) override
    {
        onHandleMouseUp(buttons, where);
    }
    void move(VSTGUI::CButtonState buttons, const VSTGUI::CPoint& where, const VSTGUI::CRect&) override
    {
        onHandleMouseMoved(buttons, where);
    }
    void onHandleHover(bool inside);
    VSTGUI::CMouseEventResult onHandleMouseDown(const VSTGUI::CButtonState& buttons, const VSTGUI::CPoint& where);
    void onHandleMouseUp(const VSTGUI::CButtonState& buttons, const VSTGUI::CPoint& where);
    void onHandleMouseMoved(const VSTGUI::CButtonState& buttons, const VSTGUI::CPoint& where);
    void valueChanged(VSTGUI::CControl*) override {}

    SongScrollHandle* getHandle() const { return handle; }
    const std::vector<StretchableRect*>& miniBars() const { return minis; }
    bool isNarrow() const { return narrow; }
    double narrowStartTime() const { return narrowStart; }
    double narrowEndTime() const { return narrowEnd; }
    double getSongLength() const { return songLength; }
    TimeMarker* getPlayMarker() const { return playMarker; }
    // Pixels per beat of the bar.
    double scale() const;

    CLASS_METHODS_NOCOPY(SongScrollBar, CViewContainer)

private:
    void setHandleRect(VSTGUI::CRect r);
    void clampHandle(VSTGUI::CRect& r) const;
    void placeShades();
    void showRange();
    int32_t width() const { return static_cast<int32_t>(size.getWidth()); }

    MVSongMidiTrackView* view;
    SkinImageSource* images;
    std::vector<StretchableRect*> minis;
    VSTGUI::CBitmap* miniImages[8] = {};
    SongScrollHandle* handle = nullptr;
    StretchableRect* leftShade = nullptr;
    StretchableRect* rightShade = nullptr;
    TimeMarker* playMarker = nullptr;
    // What a drag of the handle holds: the whole handle or one of its ends.
    enum class HandleDrag : uint8_t { none, middle, left, right };
    HandleDrag dragging = HandleDrag::none;
    bool narrow = false;
    double narrowStart = 0.0;
    double narrowEnd = 0.0;
    int32_t lastMouseX = 0;
    int32_t leftMargin = 0;
    int32_t rightMargin = 0;
    double songLength = 1.0;
};
