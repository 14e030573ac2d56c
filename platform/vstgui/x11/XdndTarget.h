// The frame's window as a drop target of the XDND protocol (version 5): it
// takes text/uri-list (file URIs become file items, see DropData.h) and plain
// text, fetches the data when the drag first moves over it, and reports
// enter, move, leave and drop with frame positions to the frame.
//
// Inside a host's window, drag sources (GTK, Qt) look for the top-level
// window under the pointer and never down into its children: the host's
// windows above ours point them to ours with XdndProxy, again after the host
// moves our window into other windows of its own, until our window closes.
// The answers name the window the source thinks it talks to. Outside our
// window the drag is the host's: when its window takes drops itself, the
// messages go on to it (it answers the source), else they are refused.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/vstgui/draw/CPoint.h"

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

    // A window above ours was moved into another: the proxies follow.
    void onReparent(const XReparentEvent& event);

private:
    // Points the host's windows above ours to ours, and forgets those that
    // are no longer above it.
    void updateProxies();
    void clearProxies();
    Window proxyOf(Window window);
    // Sends a message of the source on to the host's drop window.
    void relay(const XClientMessageEvent& message);
    void relayLeave();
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
    std::vector<Window> proxied;   // host windows whose XdndProxy names ours
    std::vector<Window> watched;   // host windows whose reparenting we hear
    Window hostDropWindow = None;  // the host's window above ours that takes drops itself
    Window source = None;
    Window dropWindow = None;      // the window the source drops on (ours or a proxied one)
    XClientMessageEvent enterMessage {};
    bool hostHasDrag = false;      // the host's drop window has the drag (it had the enter)
    long sourceVersion = 0;
    Atom chosenType = None;
    CDragContainer* drag = nullptr;
    bool entered = false;             // the frame got the enter
    CPoint lastPoint;
    std::string hostName;
};

}  // namespace VSTGUI::X11
