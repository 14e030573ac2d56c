// The keyboard of a frame's window, as a good guest of the host's window:
//
// - Typed text comes through the X input method (XOpenIM, an input context
//   on the window, Xutf8LookupString), so every layout, dead key, compose
//   sequence and input method server types what it shows. Without an input
//   method the key symbols alone are read.
// - A key the views leave alone goes to the host: it is sent to the window
//   above ours that the X server would have given it to had we not asked for
//   keys (the nearest ancestor some client takes key events on), with that
//   window's coordinates, so the host's own shortcuts (its transport's space
//   bar, Ctrl+S) work with the pointer over the editor. A release follows its
//   press: the views get the releases of the keys they used, the host the rest.
// - While a text field is open for typing, the window holds the keyboard
//   focus (typing reaches the field wherever the pointer is); the focus goes
//   back to the window that had it when the field closes or the window goes.
//   A top-level window of our own programs leaves the focus to the window
//   manager.
#pragma once

#include <X11/Xlib.h>

#include <set>
#include <string>
#include <vector>

#include "platform/vst2/AEffEditor.h"

namespace VSTGUI {
class IPlatformFrameCallback;
}

namespace VSTGUI::X11 {

class Connection;

class KeyboardInput
{
public:
    // window is the frame's window, hostWindow its parent (None for a
    // top-level window).
    KeyboardInput(Connection& connection, Window window, Window hostWindow);
    // The focus goes back, the input context and method are closed.
    ~KeyboardInput();
    KeyboardInput(const KeyboardInput&) = delete;
    KeyboardInput& operator=(const KeyboardInput&) = delete;

    // Events the window needs beyond its own for the input method.
    long extraEventMask() const { return filterMask; }
    // True when the input method took the event (part of a compose sequence,
    // or its own traffic): it is not handled further.
    bool filter(XEvent& event);
    // A key pressed or released in the window.
    void handleKey(XKeyEvent& event, IPlatformFrameCallback& views);

    // A text field opened (true) or closed (false) for typing; time is the
    // event that opened it.
    void setTextInput(bool active, Time time);
    bool textInputActive() const { return textInput; }
    // A press in the window while a field is open takes the focus back when
    // another window took it meanwhile.
    void pressedWhileTyping(Time time);
    // The window lost the keyboard focus to another window.
    void focusLeft(const XFocusChangeEvent& event);
    bool holdsFocus() const { return focusHeld; }
    bool hasInputMethod() const { return inputContext != nullptr; }

    // Where an unused key of the window would go: the receiving window above
    // ours and its child on the way down; None when no one above takes it.
    Window hostReceiver(long mask, Window& child);

private:
    void openInputMethod();
    void closeInputMethod();
    static void inputMethodDestroyed(XIM method, XPointer self, XPointer);
    std::vector<VstKeyCode> translatePress(XKeyEvent& event);
    void forward(XKeyEvent& event);
    void takeFocus(Time time);
    void giveFocusBack();

    Connection& conn;
    Display* display;
    Window window;
    Window host;
    XIM inputMethod = nullptr;
    XIC inputContext = nullptr;
    XIMCallback destroyedCallback {};
    long filterMask = 0;
    // Keys whose press the views used: their releases are the views' too.
    std::set<unsigned int> keysTaken;
    bool textInput = false;
    bool focusHeld = false;
    Window focusBefore = None;
    int revertBefore = RevertToParent;
};

}  // namespace VSTGUI::X11
