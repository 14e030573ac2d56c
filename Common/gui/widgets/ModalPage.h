// A page the editor shows modally over its window, one at a time: it builds
// its view and answers the changes of the controls on it. The editor owns the
// page while it is shown and deletes it when the page closes.
#pragma once

#include <cstdint>

namespace VSTGUI {
class CControl;
class CControlListener;
class CFrame;
class CView;
struct CRect;
}

class ModalPage
{
public:
    // What onControl answers, as bits.
    enum Answer : int32_t
    {
        kKeepOpen = 0,
        kPassOn = 1,   // the change goes on to the editor's controlChanged
        kClose = 2,    // the editor closes the page
    };

    // The page's view over rect (editor space), its controls reporting to
    // listener; the editor shows it as the frame's modal view.
    virtual VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                                      VSTGUI::CControlListener* listener) = 0;
    virtual int32_t onControl(VSTGUI::CControl* /*control*/) { return kClose; }
    virtual ~ModalPage() = default;
};
