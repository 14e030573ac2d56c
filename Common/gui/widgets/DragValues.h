// Values set by dragging inside a box: a handle that slides along a track
// carrying a value control with it, a vertical strip set by a press, and
// points that move inside their own rectangles, with a four-point envelope
// and a line through a growing list of points built on them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CViewContainer.h"

class CDragValue : public VSTGUI::CViewContainer
{
public:
    // track: the handle's top-left moves along it (vertical when left equals
    // right); handle: the moving picture view; value: the control it carries
    // (may be null). Both views become children.
    CDragValue(const VSTGUI::CRect& size, const VSTGUI::CRect& track, VSTGUI::CView* handle, VSTGUI::CControl* value);

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    void setValue(float x);
    float getValue() const { return value; }
    bool isVertical() const { return track.left == track.right; }

    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }

private:
    void moveHandleTo(const VSTGUI::CPoint& topLeft);
    float valueOfHandle() const;

    VSTGUI::CRect track;
    VSTGUI::CView* handle;
    VSTGUI::CControl* linked;
    bool dragging = false;
    VSTGUI::CPoint lastPoint;
    float value = 0.f;
};

// A vertical strip: a press at height y sets the value (1 at the top, 0 at
// the bottom) and tells the listener.
class CVerticalDragStrip : public VSTGUI::CControl
{
public:
    using CControl::CControl;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    CLASS_METHODS(CVerticalDragStrip, CControl)
};

class CMultiXYSlider : public VSTGUI::CControl
{
public:
    struct Point
    {
        VSTGUI::CRect range;          // relative to the control
        int offsetX = 0;              // drawn position inside the range
        int offsetY = 0;
        float positionX = 0.f;        // exact position inside the range
        float positionY = 0.f;
        float normalisedX = 0.f;      // the defaults
        float normalisedY = 0.f;
    };
    // Half the side of a point's hit square (pixels).
    static constexpr int kHitRadius = 4;

    CMultiXYSlider(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                   VSTGUI::CBitmap* handle);
    ~CMultiXYSlider() override;
    CMultiXYSlider(const CMultiXYSlider&) = delete;

    void addPoint(const VSTGUI::CRect& range, float normalisedX, float normalisedY);
    size_t pointCount() const { return points.size(); }
    Point& point(size_t i) { return *points.at(i); }
    const Point& point(size_t i) const { return *points.at(i); }
    // The point's drawn position in the control's coordinates.
    VSTGUI::CPoint pointAt(size_t i) const;
    void setPointPosition(size_t i, float x, float y);
    int32_t getSelected() const { return selected; }
    void setRightClickReports(bool state) { rightClickReports = state; }
    void setLineColours(const VSTGUI::CColor& line, const VSTGUI::CColor& second)
    {
        lineColour = line;
        secondColour = second;
    }

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    void draw(VSTGUI::CDrawContext* context) override;

    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }

protected:
    virtual void pointMoved(size_t /*index*/) {}
    virtual VSTGUI::CMouseEventResult pressOnEmptyGround(const VSTGUI::CPoint& /*where*/,
                                                         const VSTGUI::CButtonState& /*buttons*/)
    {
        return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    void drawHandles(VSTGUI::CDrawContext* context);
    void drawPolyline(VSTGUI::CDrawContext* context, const std::vector<VSTGUI::CPoint>& line);
    void startDrag(const VSTGUI::CPoint& where);

    std::vector<std::unique_ptr<Point>> points;
    VSTGUI::CBitmap* handleImage = nullptr;   // one reference
    int32_t selected = -1;
    bool dragging = false;
    bool rightClickReports = false;
    VSTGUI::CPoint lastPoint;
    VSTGUI::CColor lineColour = VSTGUI::MakeCColor(50, 170, 255, 255);
    VSTGUI::CColor secondColour = VSTGUI::MakeCColor(51, 51, 51, 255);
};

class CEnvelopeEdit : public CMultiXYSlider
{
public:
    enum PointIndex : size_t { kAttack = 0, kDecay = 1, kSustainEnd = 2, kReleaseEnd = 3 };

    CEnvelopeEdit(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, VSTGUI::CBitmap* handle);
    void draw(VSTGUI::CDrawContext* context) override;
    void setSelectedSegment(int32_t segment, float marker)
    {
        selectedSegment = segment;
        markerPosition = marker;
    }

protected:
    void pointMoved(size_t index) override;

private:
    int32_t selectedSegment = -1;
    float markerPosition = 0.f;
};

class CLinesPoints : public CMultiXYSlider
{
public:
    // A click this close to the line (vertically, pixels) adds a point.
    static constexpr int kLineGrab = 4;

    CLinesPoints(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, VSTGUI::CBitmap* handle,
                 size_t maximumPoints);
    void draw(VSTGUI::CDrawContext* context) override;
    // The line's height at x (control coordinates).
    float lineYAt(int x) const;

protected:
    void pointMoved(size_t index) override;
    VSTGUI::CMouseEventResult pressOnEmptyGround(const VSTGUI::CPoint& where,
                                                 const VSTGUI::CButtonState& buttons) override;

private:
    size_t maximumPoints;
    int32_t selectedIndex = -1;
    VSTGUI::CRect inner;
};
