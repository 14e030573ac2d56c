// The frame's window as a drop target of the XDND protocol (version 5): it
// takes text/uri-list (file URIs become file items, see DropData.h) and plain
// text, fetches the data when the drag first moves over it, and reports
// enter, move, leave and drop with frame positions to the frame.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "CPoint.h"

namespace VSTGUI {
class CDragContainer;
}

namespace VSTGUI::X11 {

class X11Frame;

class XdndTarget
{
public:
    static constexpr long kVersion = 5;

    // Marks the frame's window XdndAware.
    explicit XdndTarget(X11Frame& frame);
    // A drag still over the window is left.
    ~XdndTarget();
    XdndTarget(const XdndTarget&) = delete;
    XdndTarget& operator=(const XdndTarget&) = delete;

    // True when the message belonged to the protocol (and was handled).
    bool handleClientMessage(const XClientMessageEvent& message);

private:
    void onEnter(const XClientMessageEvent& message);
    void onPosition(const XClientMessageEvent& message);
    void onLeave();
    void onDrop(const XClientMessageEvent& message);
    // Reads the offered data into a new drag container (empty when it cannot).
    void fetch(Time time);
    void sendStatus(bool accept);
    void sendFinished(bool accepted);
    // Ends the drag; the frame hears the leave when it had the enter.
    void reset(bool tellFrame);

    X11Frame& frame;
    Window source = None;
    long sourceVersion = 0;
    Atom chosenType = None;
    CDragContainer* drag = nullptr;
    bool entered = false;             // the frame got the enter
    CPoint lastPoint;
    std::string hostName;
};

}  // namespace VSTGUI::X11
