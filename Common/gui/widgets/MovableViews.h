// Views picked up and moved with the mouse inside their parent: containers
// (optionally following the pointer on a 50 ms timer, 100 px a tick), one
// that comes to the front when pressed, single controls and toggles; and the
// container that shows the hand while the middle button is held.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/IAnimationTargetListener.h"

namespace VSTGUI {
class CVSTGUITimer;
}

class CMovableViewContainer : public VSTGUI::CViewContainer, public VSTGUI::Animation::IAnimationTargetListener
{
public:
    static constexpr int kEdgeMargin = 5;         // px the pointer is kept inside the parent
    static constexpr uint32_t kFollowPeriod = 50; // ms
    static constexpr int kFollowStep = 100;       // px per tick at most
    static constexpr int kNoTarget = -666;

    // Axis mode 1 horizontal only, 2 vertical only, else both.
    CMovableViewContainer(const VSTGUI::CRect& size, VSTGUI::CViewContainer* parent, VSTGUI::CBitmap* background,
                          int32_t axisMode = 0);
    ~CMovableViewContainer() override;

    void setFollowMode(bool on) { followMode = on ? 1 : 0; }
    bool isDragging() const { return dragging != 0; }
    VSTGUI::CPoint getTarget() const { return target; }

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, const char* message) override;

    CLASS_METHODS_NOCOPY(CMovableViewContainer, CViewContainer)

protected:
    bool movesX() const { return axisMode != 2; }
    bool movesY() const { return axisMode != 1; }
    void moveBy(int dx, int dy);

    int32_t dragging = 0;
    int32_t axisMode;
    uint8_t followMode = 0;
    VSTGUI::CVSTGUITimer* timer;
    VSTGUI::CPoint target {kNoTarget, kNoTarget};
    VSTGUI::CPoint grab;
};

class CMovableAutoFrontViewContainer : public CMovableViewContainer
{
public:
    CMovableAutoFrontViewContainer(const VSTGUI::CRect& size, VSTGUI::CViewContainer* parent,
                                   VSTGUI::CBitmap* background);
    ~CMovableAutoFrontViewContainer() override;

    static CMovableAutoFrontViewContainer* front() { return frontContainer; }
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS_NOCOPY(CMovableAutoFrontViewContainer, CMovableViewContainer)

private:
    static CMovableAutoFrontViewContainer* frontContainer;
};

// The drag of a single control: the kit's press first; unhandled presses drag.
template <class T>
class MovableControl : public T
{
public:
    using T::T;

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override
    {
        const VSTGUI::CMouseEventResult result = T::onMouseDown(where, buttons);
        if (result == VSTGUI::kMouseEventHandled || result == VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents)
            return result;
        dragging = 1;
        last = where;
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override
    {
        if (!dragging)
            return T::onMouseMoved(where, buttons);
        this->invalid();
        VSTGUI::CPoint step = where - last;
        if (VSTGUI::CViewContainer* parent = this->getParentView()) {
            const VSTGUI::CRect bounds(0, 0, parent->getWidth(), parent->getHeight());
            const VSTGUI::CRect& now = this->getViewSize();
            step.x = std::clamp(step.x, bounds.left - now.left, bounds.right - now.right);
            step.y = std::clamp(step.y, bounds.top - now.top, bounds.bottom - now.bottom);
        }
        VSTGUI::CRect moved = this->getViewSize();
        moved.offset(step);
        this->setViewSize(moved);
        this->setMouseableArea(moved);
        this->invalid();
        last += step;
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override
    {
        if (!dragging)
            return T::onMouseUp(where, buttons);
        dragging = 0;
        return VSTGUI::kMouseEventHandled;
    }
    bool isDragging() const { return dragging != 0; }

protected:
    uint8_t dragging = 0;
    VSTGUI::CPoint last;
};

class CMovableControl : public MovableControl<VSTGUI::CControl>
{
public:
    using MovableControl<VSTGUI::CControl>::MovableControl;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
    {
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
    {
        return VSTGUI::kMouseEventHandled;
    }
    CLASS_METHODS(CMovableControl, CControl)
};

class CMovableOnOffButton : public MovableControl<VSTGUI::COnOffButton>
{
public:
    using MovableControl<VSTGUI::COnOffButton>::MovableControl;
    CLASS_METHODS(CMovableOnOffButton, COnOffButton)
};

// Shows the hand pointer while the middle button is held over it.
class CHandViewContainer : public VSTGUI::CViewContainer
{
public:
    using CViewContainer::CViewContainer;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    CLASS_METHODS(CHandViewContainer, CViewContainer)

private:
    bool handShown = false;
    VSTGUI::CPoint pressPoint;
};
