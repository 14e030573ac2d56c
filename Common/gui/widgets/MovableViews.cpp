/*
 * Containers that handle mouse drags themselves. In the movable ones a press goes to the children
 * first, and a drag starts only when none takes it. The drag shifts the container with each mouse
 * move or, in follow mode, records a target that timer ticks approach in limited steps until the
 * release. One variant raises itself before handling the press; a separate container keeps
 * middle-button presses and shows a hand cursor until the release.
 */
#include "gui/widgets/MovableViews.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CVSTGUITimer.h"

using namespace VSTGUI;

// --- CMovableViewContainer -------------------------------------------------------------------------

CMovableViewContainer::CMovableViewContainer(const CRect& size, CViewContainer*, CBitmap* background, int32_t axisMode)
    : CViewContainer(size, background), axisMode(axisMode), timer(new CVSTGUITimer(this, kFollowPeriod))
{
}

CMovableViewContainer::~CMovableViewContainer()
{
    // The timer was given this container as its target, so it is stopped before its reference is
    // dropped.
    timer->stop();
    timer->forget();
}

void CMovableViewContainer::moveBy(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    invalid();
    CRect moved = size;
    moved.offset(dx, dy);
    setViewSize(moved);
    // The mouse area is set apart from the view's rectangle; left behind, it would still take
    // presses at the old place.
    setMouseableArea(moved);
    invalid();
}

CMouseEventResult CMovableViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    dragging = 0;
    const CMouseEventResult children = CViewContainer::onMouseDown(where, buttons);
    if (children == kMouseEventHandled || children == kMouseDownEventHandledButDontNeedMovedOrUpEvents)
        return children;
    dragging = 1;
    grab = where;
    // grab is the last mouse point in a direct drag, but the offset inside the container in follow
    // mode: pressed at x 130 with the left edge at 100, it holds 130 or 30.
    if (followMode) {
        grab = where - size.getTopLeft();
        timer->start();
    }
    return kMouseEventHandled;
}

CMouseEventResult CMovableViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging)
        return CViewContainer::onMouseMoved(where, buttons);
    invalid();
    if (followMode) {
        target = where - grab;
        if (!movesX())
            target.x = size.left;
        if (!movesY())
            target.y = size.top;
        return kMouseEventHandled;
    }
    // The pointer is limited, not the container, whose edges may pass the parent's. With the
    // limited point kept in grab, moving further beyond the margin shifts nothing.
    CPoint kept = where;
    if (CViewContainer* parent = getParentView()) {
        if (movesX())
            kept.x = std::clamp(kept.x, kEdgeMargin, parent->getWidth() - kEdgeMargin);
        if (movesY())
            kept.y = std::clamp(kept.y, kEdgeMargin, parent->getHeight() - kEdgeMargin);
    }
    moveBy(movesX() ? kept.x - grab.x : 0, movesY() ? kept.y - grab.y : 0);
    grab = kept;
    return kMouseEventHandled;
}

CMouseEventResult CMovableViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    timer->stop();
    if (!dragging)
        return CViewContainer::onMouseUp(where, buttons);
    dragging = 0;
    // Without this reset, ticks between the next press and its first move would pull towards the
    // old target.
    target = CPoint(kNoTarget, kNoTarget);
    return kMouseEventHandled;
}

CMessageResult CMovableViewContainer::notify(CBaseObject* sender, const char* message)
{
    if (sender == timer && message && std::strcmp(message, CVSTGUITimer::kMsgTimer) == 0) {
        if (dragging && followMode && target != CPoint(kNoTarget, kNoTarget)) {
            // Near the target the step is the remaining distance, then 0, which moveBy ignores.
            const int dx = movesX() ? std::clamp(target.x - size.left, -kFollowStep, kFollowStep) : 0;
            const int dy = movesY() ? std::clamp(target.y - size.top, -kFollowStep, kFollowStep) : 0;
            moveBy(dx, dy);
        }
        return kMessageNotified;
    }
    return CViewContainer::notify(sender, message);
}

CMovableAutoFrontViewContainer* CMovableAutoFrontViewContainer::frontContainer = nullptr;

CMovableAutoFrontViewContainer::CMovableAutoFrontViewContainer(const CRect& size, CViewContainer* parent,
                                                               CBitmap* background)
    : CMovableViewContainer(size, parent, background, 3)
{
}

CMovableAutoFrontViewContainer::~CMovableAutoFrontViewContainer()
{
    // A stale pointer could match a new container at the same address, whose press would then not
    // raise it.
    if (frontContainer == this)
        frontContainer = nullptr;
}

CMouseEventResult CMovableAutoFrontViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (frontContainer != this) {
        if (CViewContainer* parent = getParentView())
            parent->bringToFront(this);
        frontContainer = this;
    }
    return CMovableViewContainer::onMouseDown(where, buttons);
}

// --- CHandViewContainer ---------------------------------------------------------------------------------

CMouseEventResult CHandViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    CFrame* frame = getFrame();
    if (handShown) {
        handShown = false;
        if (frame)
            frame->setCursor(kCursorDefault);
    }
    // Modifier keys are masked out, so Shift with the middle button counts, while left and middle
    // together go to the children.
    if ((buttons & kAllMouseButtons) == kMButton) {
        pressPoint = where;
        handShown = true;
        if (frame)
            frame->setCursor(kCursorHand);
        return kMouseEventHandled;
    }
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CHandViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (handShown) {
        handShown = false;
        if (CFrame* frame = getFrame())
            frame->setCursor(kCursorDefault);
        return kMouseEventHandled;
    }
    return CViewContainer::onMouseUp(where, buttons);
}
