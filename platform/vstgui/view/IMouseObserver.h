// A listener of the mouse in a whole frame: told of every press before any
// view, and of the views the pointer enters and leaves.
#pragma once

#include "platform/vstgui/view/ViewTypes.h"

namespace VSTGUI {

class CFrame;
struct CPoint;
class CView;

class IMouseObserver
{
public:
    virtual void onMouseEntered(CView* /*view*/, CFrame* /*frame*/) {}
    virtual void onMouseExited(CView* /*view*/, CFrame* /*frame*/) {}
    // A press anywhere in the frame (frame space). Answering handled (1) or 3
    // ends the press there: no view sees it.
    virtual CMouseEventResult onMouseDown(CFrame* /*frame*/, const CPoint& /*where*/, const CButtonState& /*buttons*/)
    {
        return kMouseEventNotHandled;
    }

protected:
    ~IMouseObserver() = default;
};

}  // namespace VSTGUI
