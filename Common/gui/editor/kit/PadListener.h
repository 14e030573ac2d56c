// How kit pads report to their owner (the editor): presses and releases of a
// drum, selection and properties requests, hovering.
#pragma once

#include <cstdint>

#include "platform/vstgui/draw/CPoint.h"
#include "platform/vstgui/view/ViewTypes.h"

class CPad;

class PadListener
{
public:
    // A press on the pad. articulation: the index of the pressed region, or -1
    // when the owner shall choose (a hi-hat with trigger lists). contextClick
    // asks for the pad's context menu at where. The answer is the mouse result
    // of the press (3: handled, no moves or release follow).
    virtual VSTGUI::CMouseEventResult padHit(CPad* pad, int32_t articulation, bool contextClick,
                                             const VSTGUI::CPoint& where) = 0;
    // The press ended.
    virtual void padReleased(CPad* pad, int32_t articulation) = 0;
    // The mouse was released outside the pad.
    virtual void padReleasedOutside(CPad* /*pad*/, const VSTGUI::CPoint& /*where*/) {}
    // A selection (toggle: a control-click) or properties request
    // (contextClick: a right click, or the properties button switched on).
    virtual void padSelect(CPad* pad, bool toggle, bool contextClick) = 0;
    virtual void octaveUp(CPad* /*pad*/) {}
    virtual void octaveDown(CPad* /*pad*/) {}
    // A control-double-click: select every pad that was played.
    virtual void selectAllPlayedPads() = 0;
    // The mouse is over the pad's drum while its properties button is hidden.
    virtual void padHovered(CPad* pad) = 0;

protected:
    ~PadListener() = default;
};
