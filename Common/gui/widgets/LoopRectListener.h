// What a stretchable rectangle tells its listener about the mouse (the song
// blocks, the scroll handle and the note-range marker implement it).
#pragma once

#include "platform/vstgui/draw/CPoint.h"
#include "platform/vstgui/draw/CRect.h"
#include "platform/vstgui/view/ViewTypes.h"

class LoopRectListener
{
public:
    virtual ~LoopRectListener() = default;
    virtual void hover(bool on) = 0;
    virtual VSTGUI::CMouseEventResult press(VSTGUI::CButtonState buttons, const VSTGUI::CRect& rect,
                                            const VSTGUI::CPoint& where) = 0;
    virtual void release(VSTGUI::CButtonState buttons, const VSTGUI::CRect& rect, const VSTGUI::CPoint& where) = 0;
    virtual void move(VSTGUI::CButtonState buttons, const VSTGUI::CPoint& where, const VSTGUI::CRect& rect) = 0;
};
