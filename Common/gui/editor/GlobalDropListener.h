// Hears of drops on the editor window that no view took.
#pragma once

namespace VSTGUI {
class CDragContainer;
struct CPoint;
}

class GlobalDropListener
{
public:
    virtual ~GlobalDropListener() = default;
    // Answers whether the drop was used (read it with readDropItems).
    virtual bool onGlobalDrop(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) = 0;
    virtual void onGlobalDragMove(VSTGUI::CDragContainer* /*drag*/, const VSTGUI::CPoint& /*where*/) {}
    virtual void onGlobalDragEnter(VSTGUI::CDragContainer* /*drag*/, const VSTGUI::CPoint& /*where*/) {}
};
