// Drag values and point editors.
#include "gui/widgets/DragValues.h"

#include <algorithm>
#include <cmath>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"

using namespace VSTGUI;

namespace {

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int nearestInt(float x)
{
    return static_cast<int>(std::lround(x));
}

}  // namespace

// --- CDragValue ------------------------------------------------------------------------

CDragValue::CDragValue(const CRect& rect, const CRect& track, CView* handle, CControl* value)
    : CViewContainer(rect), track(track), handle(handle), linked(value)
{
    setTransparency(true);
    if (handle) {
        CRect r(0, 0, handle->getWidth(), handle->getHeight());
        r.offset(track.left, track.top);
        handle->setViewSize(r);
        // The handle takes no mouse itself, so a press on it is left to the container, which does
        // the dragging. The linked control below does get a mouse area and can take a press first.
        handle->setMouseableArea(CRect());
        addView(handle);
    }
    if (linked) {
        CRect r = linked->getViewSize();
        r.offset(track.left - r.left, track.top - r.top);
        linked->setViewSize(r);
        linked->setMouseableArea(r);
        addView(linked);
    }
}

// The inverse of setValue(), read from the handle's pixel position. On a vertical track from 0 to
// 100 with a handle 20 high the span is 80, and a top at 20 gives 1 - 20/80 = 0.75. A handle that
// fills the track or is longer gives 0.
float CDragValue::valueOfHandle() const
{
    if (!handle)
        return 0.f;
    const CRect& h = handle->getViewSize();
    if (isVertical()) {
        const int span = track.bottom - h.height() - track.top;
        return span > 0 ? 1.f - static_cast<float>(h.top - track.top) / static_cast<float>(span) : 0.f;
    }
    const int span = track.right - h.width() - track.left;
    return span > 0 ? static_cast<float>(h.left - track.left) / static_cast<float>(span) : 0.f;
}

void CDragValue::moveHandleTo(const CPoint& topLeft)
{
    if (!handle)
        return;
    const CRect& h = handle->getViewSize();
    CPoint p = topLeft;
    if (isVertical()) {
        p.x = track.left;
        // std::clamp needs an upper bound not below the lower one. With a track of 10 and a handle
        // of 20 the bound would be 10 above the track's start; std::max brings it back to the
        // start.
        p.y = std::clamp(p.y, track.top, std::max(track.top, track.bottom - h.height()));
    } else {
        p.y = track.top;
        p.x = std::clamp(p.x, track.left, std::max(track.left, track.right - h.width()));
    }
    // Called before and after the move, so that both the area left behind and the new one are
    // redrawn.
    handle->invalid();
    CRect moved(p.x, p.y, p.x + h.width(), p.y + h.height());
    handle->setViewSize(moved);
    handle->invalid();
    // The linked control travels with the handle, and its mouse area has to be moved too or
    // presses would still be taken at the old place.
    if (linked) {
        CRect r = linked->getViewSize();
        r.offset(p.x - r.left, p.y - r.top);
        linked->setViewSize(r);
        linked->setMouseableArea(r);
    }
}

CMouseEventResult CDragValue::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // The children are asked first; a drag starts only when none of them took the press.
    const CMouseEventResult result = CViewContainer::onMouseDown(where, buttons);
    if (result != kMouseEventNotHandled && result != kMouseEventNotImplemented)
        return result;
    dragging = true;
    lastPoint = where;
    return kMouseEventHandled;
}

CMouseEventResult CDragValue::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging || !handle)
        return CViewContainer::onMouseMoved(where, buttons);
    const CPoint step = where - lastPoint;
    lastPoint = where;
    CPoint topLeft = handle->getViewSize().getTopLeft();
    // The step is added to the handle's clamped position, so travel beyond the end is not stored:
    // after going 30 px too far, moving 10 px back moves the handle 10 px at once.
    topLeft.offset(step.x, step.y);
    moveHandleTo(topLeft);
    value = valueOfHandle();
    if (linked) {
        linked->setValue(value);
        // The listener is told only when setValue() left the control dirty.
        if (linked->isDirty()) {
            linked->invalid();
            linked->valueChanged();
        }
    }
    return kMouseEventHandled;
}

CMouseEventResult CDragValue::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (!dragging)
        return CViewContainer::onMouseUp(where, buttons);
    dragging = false;
    return kMouseEventHandled;
}

// Keeps the exact value and rounds only the handle's place: on a horizontal track with 80 px of
// travel, 0.33 puts the handle at 26 px, which valueOfHandle() would read as 0.325. The linked
// control is set without valueChanged(), so this method makes no report of its own.
void CDragValue::setValue(float x)
{
    value = std::clamp(x, 0.f, 1.f);
    if (!handle)
        return;
    const CRect& h = handle->getViewSize();
    if (isVertical()) {
        const int length = track.bottom - track.top - h.height();
        moveHandleTo(CPoint(track.left, track.top + nearestInt(static_cast<float>(length) * (1.f - value))));
    } else {
        const int length = track.right - track.left - h.width();
        moveHandleTo(CPoint(track.left + nearestInt(static_cast<float>(length) * value), track.top));
    }
    if (linked && linked->getValue() != value)
        linked->setValue(value);
}

CMouseEventResult CVerticalDragStrip::onMouseDown(CPoint& where, const CButtonState&)
{
    const int height = size.height();
    if (height <= 0)
        return kMouseEventHandled;
    // The value counts upwards from the bottom edge: in a strip 200 high, a press 50 px below the
    // top gives 150/200 = 0.75. A height of 0 has already returned, as it could not be divided by.
    value = std::clamp(static_cast<float>(height - (where.y - size.top)) / static_cast<float>(height), 0.f, 1.f);
    valueChanged();
    invalid();
    return kMouseEventHandled;
}

// --- CMultiXYSlider ---------------------------------------------------------------------

CMultiXYSlider::CMultiXYSlider(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* handle)
    : CControl(rect, listener, tag)
{
    points.reserve(8);
    replaceShared(handleImage, handle);
}

CMultiXYSlider::~CMultiXYSlider()
{
    if (handleImage)
        handleImage->forget();
}

// The range is relative to the slider's top left corner. The normalised pair is where a
// control-click puts the point, with y counted upwards; it does not place the point now. Each
// point has its own heap object, so a Point reference stays valid when the list grows.
void CMultiXYSlider::addPoint(const CRect& range, float normalisedX, float normalisedY)
{
    auto p = std::make_unique<Point>();
    p->range = range;
    p->normalisedX = normalisedX;
    p->normalisedY = normalisedY;
    points.push_back(std::move(p));
}

CPoint CMultiXYSlider::pointAt(size_t i) const
{
    const Point& p = point(i);
    return CPoint(size.left + p.range.left + p.offsetX, size.top + p.range.top + p.offsetY);
}

// Keeps the fractional position for further dragging and a rounded offset for drawing. In a range
// 50 wide, x 12.6 is kept and drawn at 13, while 61.4 becomes 50. A range of zero width or height
// pins the point on that axis.
void CMultiXYSlider::setPointPosition(size_t i, float x, float y)
{
    Point& p = point(i);
    p.positionX = std::clamp(x, 0.f, static_cast<float>(p.range.width()));
    p.positionY = std::clamp(y, 0.f, static_cast<float>(p.range.height()));
    p.offsetX = nearestInt(p.positionX);
    p.offsetY = nearestInt(p.positionY);
}

void CMultiXYSlider::startDrag(const CPoint& where)
{
    dragging = true;
    lastPoint = where;
}

CMouseEventResult CMultiXYSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Where points overlap, the one with the lowest index takes the press.
    for (size_t i = 0; i < points.size(); ++i) {
        const CPoint at = pointAt(i);
        if (std::abs(where.x - at.x) > kHitRadius || std::abs(where.y - at.y) > kHitRadius)
            continue;
        selected = static_cast<int32_t>(i);
        if ((buttons & (kLButton | kRButton)) == kRButton && rightClickReports) {
            const float saved = value;
            // The listener has to read the -1 during the call, since the former value is back
            // right after it. No drag starts on this path.
            value = -1.f;
            if (listener)
                listener->valueChanged(this);
            value = saved;
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        if ((buttons & (kLButton | kControl)) == (kLButton | kControl)) {
            Point& p = point(i);
            // In a range 100 by 50 the normalised pair (0, 1) gives position (0, 0), the top left
            // corner, because screen y grows downwards.
            setPointPosition(i, static_cast<float>(p.range.width()) * p.normalisedX,
                             static_cast<float>(p.range.height()) * (1.f - p.normalisedY));
            pointMoved(i);
            valueChanged();
            invalid();
            return kMouseEventHandled;
        }
        // A plain press reports as well, before anything has moved, so the listener learns of the
        // new selection.
        startDrag(where);
        valueChanged();
        return kMouseEventHandled;
    }
    return pressOnEmptyGround(where, buttons);
}

CMouseEventResult CMultiXYSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging || selected < 0 || static_cast<size_t>(selected) >= points.size())
        return kMouseEventHandled;
    float dx = static_cast<float>(where.x - lastPoint.x);
    float dy = static_cast<float>(where.y - lastPoint.y);
    // Shift slows the drag to a tenth: a 5 px move adds 0.5 px. Such parts add up because
    // setPointPosition() keeps the fraction.
    if (buttons & kShift) {
        dx *= 0.1f;
        dy *= 0.1f;
    }
    lastPoint = where;
    Point& p = point(static_cast<size_t>(selected));
    setPointPosition(static_cast<size_t>(selected), p.positionX + dx, p.positionY + dy);
    // Comes after the new position is set and before the report: it adjusts the point or its
    // neighbours from that position, and the listener should see the finished state.
    pointMoved(static_cast<size_t>(selected));
    valueChanged();
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CMultiXYSlider::onMouseUp(CPoint&, const CButtonState&)
{
    dragging = false;
    return kMouseEventHandled;
}

void CMultiXYSlider::drawHandles(CDrawContext* context)
{
    for (size_t i = 0; i < points.size(); ++i) {
        const CPoint at = pointAt(i);
        if (handleImage && handleImage->getWidth() > 0) {
            CRect r(0, 0, handleImage->getWidth(), handleImage->getHeight());
            // Centres the image on the point: one 12 px wide starts 6 px to its left. Without a
            // usable image a small outlined square stands in.
            r.offset(at.x - r.width() / 2, at.y - r.height() / 2);
            handleImage->draw(context, r);
        } else {
            context->setFrameColor(kWhiteCColor);
            context->setLineWidth(1);
            context->drawRect(CRect(at.x - 2, at.y - 2, at.x + 3, at.y + 3), kDrawStroked);
        }
    }
}

void CMultiXYSlider::drawPolyline(CDrawContext* context, const std::vector<CPoint>& line)
{
    // The whole line is drawn wide first and thin in white second; doing both per segment would
    // let the next wide stroke cover the white at the joints.
    for (int pass = 0; pass < 2; ++pass) {
        context->setFrameColor(pass == 0 ? lineColour : kWhiteCColor);
        context->setLineWidth(pass == 0 ? 3 : 1);
        for (size_t i = 1; i < line.size(); ++i)
            context->drawLine(line[i - 1], line[i]);
    }
}

void CMultiXYSlider::draw(CDrawContext* context)
{
    drawHandles(context);
    setDirty(false);
}

// --- CEnvelopeEdit ---------------------------------------------------------------------------

CEnvelopeEdit::CEnvelopeEdit(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* handle)
    : CMultiXYSlider(rect, listener, tag, handle)
{
    // For a rectangle of 206 by 106, w is 200 and h is 100: attack runs over x 3 to 53, decay over
    // x 9 to 59 and y 3 to 70, and the sustain and release ends over x 106 to 153. Attack, sustain
    // end and release end have ranges of zero height, so they move only sideways.
    const int w = rect.width() - 6;
    const int h = rect.height() - 6;
    const int m = 3;   // the inner area starts 3 px in
    addPoint(CRect(m, m, m + w / 4, m), 0.f, 1.f);                               // attack, on the top line
    addPoint(CRect(m + 6, m, m + 6 + w / 4, m + h - h / 3), 0.f, 1.f);           // decay
    addPoint(CRect(m + w / 2 + 3, m, m + w - w / 4, m), 0.f, 1.f);              // sustain end, decay's level
    addPoint(CRect(m + w / 2 + 3, m + h, m + w - w / 4, m + h), 0.f, 0.f);      // release end, bottom line
    setLineColours(MakeCColor(50, 170, 255, 255), MakeCColor(51, 51, 51, 255));
}

// Moves the range of the point that depends on the dragged one; offsets are relative to the range,
// so the dependent point shifts along.
void CEnvelopeEdit::pointMoved(size_t index)
{
    Point& attack = point(kAttack);
    Point& decay = point(kDecay);
    Point& sustain = point(kSustainEnd);
    Point& release = point(kReleaseEnd);
    if (index == kAttack) {
        const int width = decay.range.width();
        // With the attack range at 3 and an offset of 20, decay's range starts at 29. Its width is
        // kept, so decay stays to the right of attack.
        decay.range.left = attack.range.left + attack.offsetX + 6;
        decay.range.right = decay.range.left + width;
    } else if (index == kDecay) {
        const int y = decay.range.top + decay.offsetY;
        // The sustain end takes decay's height as a range without height; its own vertical offset
        // must be 0 or it would be added on top.
        sustain.range.top = sustain.range.bottom = y;
        sustain.positionY = 0.f;
        sustain.offsetY = 0;
    } else if (index == kSustainEnd) {
        const int width = release.range.width();
        release.range.left = sustain.range.left + sustain.offsetX;
        release.range.right = release.range.left + width;
        setPointPosition(kReleaseEnd, release.positionX, release.positionY);
    }
}

void CEnvelopeEdit::draw(CDrawContext* context)
{
    // The line starts in the bottom left corner, before the first point, so segment i runs from
    // line[i] to line[i + 1] and segment 0 is the attack.
    std::vector<CPoint> line {CPoint(size.left + 3, size.bottom - 3)};
    for (size_t i = 0; i < pointCount(); ++i)
        line.push_back(pointAt(i));
    drawPolyline(context, line);
    if (selectedSegment >= 0 && static_cast<size_t>(selectedSegment) + 1 < line.size()) {
        const CPoint a = line[static_cast<size_t>(selectedSegment)];
        const CPoint b = line[static_cast<size_t>(selectedSegment) + 1];
        // The marker lies at a share of the segment: between x 20 and 60 a markerPosition of 0.25
        // gives 30.
        const int x = a.x + nearestInt(static_cast<float>(b.x - a.x) * markerPosition);
        const int y = a.y + nearestInt(static_cast<float>(b.y - a.y) * markerPosition);
        context->setFillColor(secondColour);
        context->drawRect(CRect(x - 2, y - 2, x + 3, y + 3), kDrawFilled);
    }
    drawHandles(context);
    setDirty(false);
}

// --- CLinesPoints -----------------------------------------------------------------------------

CLinesPoints::CLinesPoints(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* handle,
                           size_t maximumPoints)
    : CMultiXYSlider(rect, listener, tag, handle), maximumPoints(maximumPoints),
      inner(3, 3, rect.width() - 3, rect.height() - 3)
{
    addPoint(inner, 0.f, 0.5f);
    // addPoint() stores only the reset place, so the first point is put at the left edge and half
    // height here. pressOnEmptyGround() relies on this point being there.
    setPointPosition(0, 0.f, static_cast<float>(inner.height()) / 2.f);
}

float CLinesPoints::lineYAt(int x) const
{
    // From the left edge at half height through the points, level after the last.
    float px = static_cast<float>(size.left + inner.left);
    float py = static_cast<float>(size.top + inner.top) + static_cast<float>(inner.height()) / 2.f;
    for (size_t i = 0; i < pointCount(); ++i) {
        const CPoint at = pointAt(i);
        if (x <= at.x) {
            // A point straight below or above the previous one would make the division below
            // divide by zero; its own height is the answer.
            if (at.x == static_cast<int>(px))
                return static_cast<float>(at.y);
            // Between (100, 50) and (140, 70), x 110 gives t 0.25 and a height of 55.
            const float t = (static_cast<float>(x) - px) / (static_cast<float>(at.x) - px);
            return py + (static_cast<float>(at.y) - py) * t;
        }
        px = static_cast<float>(at.x);
        py = static_cast<float>(at.y);
    }
    return py;
}

// Keeps the points in order with 1 px between neighbours: a point between positions 10 and 20 that
// is dragged to 25 ends at 19. Comparing positions directly works because the points share one
// range.
void CLinesPoints::pointMoved(size_t index)
{
    Point& p = point(index);
    float x = p.positionX;
    if (index > 0)
        x = std::max(x, point(index - 1).positionX + 1.f);
    if (index + 1 < pointCount())
        x = std::min(x, point(index + 1).positionX - 1.f);
    setPointPosition(index, x, p.positionY);
}

CMouseEventResult CLinesPoints::pressOnEmptyGround(const CPoint& where, const CButtonState& buttons)
{
    // Only a left press without any of these modifiers can add a point, and only below the
    // maximum.
    if ((buttons & (kLButton | kRButton | kShift | kControl | kAlt | kApple)) != kLButton
        || pointCount() >= maximumPoints)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // The distance is measured straight up or down, not at a right angle to the line.
    if (std::fabs(lineYAt(where.x) - static_cast<float>(where.y)) > static_cast<float>(kLineGrab))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // Finds the index that keeps the list sorted by x, which lineYAt() and pointMoved() rely on:
    // with points at 20 and 50, a press at 30 inserts at index 1.
    size_t at = 0;
    while (at < pointCount() && pointAt(at).x < where.x)
        ++at;
    auto p = std::make_unique<Point>();
    p->range = point(0).range;
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), std::move(p));
    setPointPosition(at, static_cast<float>(where.x - size.left - inner.left),
                     static_cast<float>(where.y - size.top - inner.top));
    selected = static_cast<int32_t>(at);
    selectedIndex = selected;
    // The same press goes on as a drag of the new point, so selected must already name it.
    startDrag(where);
    valueChanged();
    invalid();
    return kMouseEventHandled;
}

void CLinesPoints::draw(CDrawContext* context)
{
    // The same course as in lineYAt(): half height at the left edge, through the points, then
    // level to the right edge. Both must agree, or presses on the visible line would miss it.
    std::vector<CPoint> line {CPoint(size.left + inner.left, size.top + inner.top + inner.height() / 2)};
    for (size_t i = 0; i < pointCount(); ++i)
        line.push_back(pointAt(i));
    line.push_back(CPoint(size.left + inner.right, line.back().y));
    drawPolyline(context, line);
    drawHandles(context);
    setDirty(false);
}
