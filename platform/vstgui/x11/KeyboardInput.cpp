#include "platform/vstgui/x11/KeyboardInput.h"

#include <X11/Xutil.h>

#include <cstring>

#include "platform/vstgui/view/IPlatformFrame.h"
#include "platform/vstgui/x11/KeyMapping.h"
#include "foundation/Log.h"
#include "platform/vstgui/x11/X11Connection.h"

namespace VSTGUI::X11 {

namespace {
// Ancestors looked at for the host's key receiver: deeper trees are not windows of a host.
constexpr int kMostAncestors = 32;
}  // namespace

KeyboardInput::KeyboardInput(Connection& connection, Window window, Window hostWindow)
    : conn(connection), display(connection.display()), window(window), host(hostWindow)
{
    openInputMethod();
}

KeyboardInput::~KeyboardInput()
{
    if (conn.alive()) {
        giveFocusBack();
        closeInputMethod();
    }
}

// --- the input method --------------------------------------------------------------------------

void KeyboardInput::openInputMethod()
{
    if (!XSupportsLocale()) {
        logDebug("Xlib does not support the locale: keys are read without an input method\n");
        return;
    }
    // The user's input method server (XMODIFIERS) unless the host chose one already.
    const char* modifiers = XSetLocaleModifiers(nullptr);
    const std::string chosen = modifiers ? modifiers : "";
    if (chosen.empty())
        XSetLocaleModifiers("");
    inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    if (!inputMethod) {
        // A server named there that does not run: the built-in method still
        // types every layout and compose sequence. The host's choice stays.
        const char* now = XSetLocaleModifiers(nullptr);
        const std::string named = now ? now : "";
        XSetLocaleModifiers("@im=none");
        inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
        XSetLocaleModifiers(named.c_str());
        logDebug("The input method server of '%s' does not answer: the built-in one types\n", named.c_str());
    }
    if (!inputMethod) {
        logError("No X input method: keys are read without one\n");
        return;
    }
    XIMStyles* styles = nullptr;
    XIMStyle style = 0;
    if (!XGetIMValues(inputMethod, XNQueryInputStyle, &styles, nullptr) && styles) {
        // The method shows what is being composed in its own window, or
        // nothing is shown: the field shows the text once it is typed.
        for (const XIMStyle wanted : {XIMStyle(XIMPreeditNothing | XIMStatusNothing), XIMStyle(XIMPreeditNone | XIMStatusNone)}) {
            for (unsigned short i = 0; i < styles->count_styles && !style; ++i)
                if (styles->supported_styles[i] == wanted)
                    style = wanted;
        }
        XFree(styles);
    }
    if (style)
        inputContext = XCreateIC(inputMethod, XNInputStyle, style, XNClientWindow, window, XNFocusWindow, window, nullptr);
    if (!inputContext) {
        logError("The X input method gives no input context: keys are read without it\n");
        XCloseIM(inputMethod);
        inputMethod = nullptr;
        return;
    }
    XGetICValues(inputContext, XNFilterEvents, &filterMask, nullptr);
    XUnsetICFocus(inputContext);
    destroyedCallback = {reinterpret_cast<XPointer>(this), &KeyboardInput::inputMethodDestroyed};
    XSetIMValues(inputMethod, XNDestroyCallback, &destroyedCallback, nullptr);
}

void KeyboardInput::inputMethodDestroyed(XIM, XPointer self, XPointer)
{
    // The server went away and took its context with it.
    auto* keyboard = reinterpret_cast<KeyboardInput*>(self);
    keyboard->inputContext = nullptr;
    keyboard->inputMethod = nullptr;
    logError("The X input method server went away: keys are read without it\n");
}

void KeyboardInput::closeInputMethod()
{
    if (inputContext)
        XDestroyIC(inputContext);
    if (inputMethod)
        XCloseIM(inputMethod);
    inputContext = nullptr;
    inputMethod = nullptr;
}

bool KeyboardInput::filter(XEvent& event)
{
    if (!inputContext)
        return false;
    // The built-in method clears the key code of a press it takes.
    const bool press = event.type == KeyPress;
    const unsigned int keycode = press ? event.xkey.keycode : 0;
    if (!XFilterEvent(&event, None))
        return false;
    // A key the input method used (a dead key, a letter of a sequence):
    // its release is not the host's either.
    if (press && keycode != 0)
        keysTaken.insert(keycode);
    return true;
}

// --- keys ----------------------------------------------------------------------------------------------

std::vector<VstKeyCode> KeyboardInput::translatePress(XKeyEvent& event)
{
    KeySym keysym = NoSymbol;
    std::string text;
    if (inputContext) {
        char buffer[64];
        Status status = 0;
        int length = Xutf8LookupString(inputContext, &event, buffer, sizeof(buffer), &keysym, &status);
        if (status == XBufferOverflow) {
            // A long text committed at once (an input method's phrase).
            text.resize(static_cast<size_t>(length));
            length = Xutf8LookupString(inputContext, &event, text.data(), length, &keysym, &status);
            text.resize(status == XLookupChars || status == XLookupBoth ? static_cast<size_t>(length) : 0);
        } else if (status == XLookupChars || status == XLookupBoth) {
            text.assign(buffer, static_cast<size_t>(length));
        }
        if (status != XLookupKeySym && status != XLookupBoth)
            keysym = NoSymbol;
    } else {
        char buffer[32];
        XLookupString(&event, buffer, sizeof(buffer), &keysym, nullptr);   // Latin-1 text: the key symbol says more
    }
    return keyCodesOfPress(keysym, text, event.state);
}

void KeyboardInput::handleKey(XKeyEvent& event, IPlatformFrameCallback& views)
{
    if (event.type == KeyPress) {
        std::vector<VstKeyCode> codes = translatePress(event);
        bool used = false;
        for (VstKeyCode& code : codes)
            used = views.platformOnKeyDown(code) || used;
        // Key code 0: text the input method composed, which is never the host's.
        if (event.keycode == 0)
            return;
        if (used)
            keysTaken.insert(event.keycode);
        else
            forward(event);
        return;
    }
    if (keysTaken.erase(event.keycode) > 0) {
        KeySym keysym = NoSymbol;
        char buffer[32];
        XLookupString(&event, buffer, sizeof(buffer), &keysym, nullptr);
        VstKeyCode code {};
        if (keyCodeFromKeySym(keysym, event.state, code))
            views.platformOnKeyUp(code);
        return;
    }
    if (event.keycode != 0)
        forward(event);
}

Window KeyboardInput::hostReceiver(long mask, Window& child)
{
    child = window;
    if (host == None || !conn.alive())
        return None;
    Window at = host;
    conn.beginErrorTrap();
    Window found = None;
    for (int depth = 0; at != None && depth < kMostAncestors; ++depth) {
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(display, at, &attributes) || at == attributes.root)
            break;
        if (attributes.all_event_masks & mask) {
            found = at;
            break;
        }
        if (attributes.do_not_propagate_mask & mask)
            break;
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, at, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        child = at;
        at = parent;
    }
    conn.endErrorTrap();
    return found;
}

void KeyboardInput::forward(XKeyEvent& event)
{
    const long mask = event.type == KeyPress ? KeyPressMask : KeyReleaseMask;
    Window child = None;
    const Window receiver = hostReceiver(mask, child);
    if (receiver == None)
        return;
    XEvent out {};
    out.xkey = event;
    out.xkey.window = receiver;
    out.xkey.subwindow = child;
    out.xkey.send_event = True;
    Window ignored = None;
    conn.beginErrorTrap();
    XTranslateCoordinates(display, window, receiver, event.x, event.y, &out.xkey.x, &out.xkey.y, &ignored);
    XSendEvent(display, receiver, False, mask, &out);
    if (const int error = conn.endErrorTrap())
        logDebug("A key for the host's window 0x%lx did not go (X error %d)\n", static_cast<unsigned long>(receiver), error);
}

// --- the focus --------------------------------------------------------------------------------------

void KeyboardInput::setTextInput(bool active, Time time)
{
    if (active == textInput || !conn.alive())
        return;
    textInput = active;
    if (inputContext) {
        if (active) {
            XSetICFocus(inputContext);
        } else {
            // A composition left open is dropped with the field.
            if (char* pending = Xutf8ResetIC(inputContext))
                XFree(pending);
            XUnsetICFocus(inputContext);
        }
    }
    if (active)
        takeFocus(time);
    else
        giveFocusBack();
}

void KeyboardInput::pressedWhileTyping(Time time)
{
    if (textInput && !focusHeld)
        takeFocus(time);
}

void KeyboardInput::takeFocus(Time time)
{
    if (host == None || !conn.alive())
        return;
    Window current = None;
    int revert = RevertToParent;
    XGetInputFocus(display, &current, &revert);
    if (current != window) {
        focusBefore = current;
        revertBefore = revert;
    }
    // Reverting to the parent: a window that closes without a word leaves
    // the keyboard with the host.
    conn.beginErrorTrap();
    XSetInputFocus(display, window, RevertToParent, time);
    const int error = conn.endErrorTrap();
    XGetInputFocus(display, &current, &revert);
    focusHeld = current == window;
    if (!focusHeld)
        logDebug("The editor could not take the keyboard focus (X error %d)\n", error);
}

void KeyboardInput::giveFocusBack()
{
    if (!focusHeld || !conn.alive())
        return;
    focusHeld = false;
    Window current = None;
    int revert = RevertToParent;
    XGetInputFocus(display, &current, &revert);
    if (current != window)
        return;   // another window took it meanwhile: it is theirs
    conn.beginErrorTrap();
    XSetInputFocus(display, focusBefore, revertBefore, CurrentTime);
    if (conn.endErrorTrap() != 0) {
        // That window is gone or hidden: the host's window takes it.
        conn.beginErrorTrap();
        XSetInputFocus(display, host, RevertToParent, CurrentTime);
        conn.endErrorTrap();
    }
}

void KeyboardInput::focusLeft(const XFocusChangeEvent& event)
{
    // Grabs (our own menus, the window manager's) lend the keyboard for a while.
    if (event.mode == NotifyGrab || event.mode == NotifyUngrab || event.detail == NotifyInferior
        || event.detail == NotifyPointer)
        return;
    focusHeld = false;
}

}  // namespace VSTGUI::X11
