#include "platform/vstgui/x11/XdndSource.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <algorithm>

#include "platform/vstgui/view/IPlatformFrame.h"
#include "foundation/Log.h"
#include "platform/vstgui/x11/X11Connection.h"
#include "platform/vstgui/x11/X11Frame.h"

namespace VSTGUI::X11 {

namespace {

constexpr long kOurVersion = 5;
constexpr int kStatusWaitMs = 1000;    // after the release, for the last position's answer
constexpr int kFinishWaitMs = 5000;    // for the target to take the data

class DragSession
{
public:
    explicit DragSession(X11Frame& frame) : frame(frame), conn(frame.connection()), display(conn.display()) {}

    ~DragSession()
    {
        if (!conn.alive())
            return;
        if (grabbed)
            XUngrabPointer(display, CurrentTime);
        if (keyboard)
            XUngrabKeyboard(display, CurrentTime);
        if (cursor != None)
            XFreeCursor(display, cursor);
        if (XGetSelectionOwner(display, conn.atom("XdndSelection")) == frame.window())
            XSetSelectionOwner(display, conn.atom("XdndSelection"), None, CurrentTime);
        XFlush(display);
    }

    int32_t run()
    {
        Window rootReturn = None, childReturn = None;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        XQueryPointer(display, frame.rootWindow(), &rootReturn, &childReturn, &rx, &ry, &wx, &wy, &mask);
        if (!(mask & (Button1Mask | Button2Mask | Button3Mask))) {
            logDebug("A file drag needs a held button: none\n");
            return kDragEffectNone;
        }
        XSetSelectionOwner(display, conn.atom("XdndSelection"), frame.window(), CurrentTime);
        cursor = XCreateFontCursor(display, XC_hand2);
        if (XGrabPointer(display, frame.window(), False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, None, cursor, CurrentTime)
            != GrabSuccess) {
            logError("The file drag could not take the pointer\n");
            return kDragEffectNone;
        }
        grabbed = true;
        keyboard = XGrabKeyboard(display, frame.window(), False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        moveTo(rx, ry, CurrentTime);
        while (!done && conn.alive()) {
            if (deadline > 0 && Connection::nowMs() > deadline) {
                logError("The drop target did not answer in time\n");
                leave();
                break;
            }
            if (!conn.waitReadable(50))
                continue;
            while (!done && conn.alive() && XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                handle(event);
            }
        }
        return effect;
    }

private:
    struct Target
    {
        Window window = None;   // the XdndAware window
        Window deliver = None;  // where messages go (its proxy, or itself)
        long version = 0;
    };

    long awareVersion(Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        conn.beginErrorTrap();
        XGetWindowProperty(display, window, conn.atom("XdndAware"), 0, 1, False, AnyPropertyType, &type, &format,
                           &count, &after, &data);
        const int error = conn.endErrorTrap();
        long version = 0;
        if (!error && data && count == 1 && format == 32)
            version = *reinterpret_cast<long*>(data);
        if (data)
            XFree(data);
        return version;
    }

    Window proxyOf(Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        conn.beginErrorTrap();
        XGetWindowProperty(display, window, conn.atom("XdndProxy"), 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data);
        conn.endErrorTrap();
        Window proxy = None;
        if (data && count == 1 && format == 32)
            proxy = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return proxy;
    }

    // The deepest XdndAware window under the root point.
    Target targetAt(int x, int y)
    {
        Target found;
        Window window = frame.rootWindow();
        for (int depth = 0; depth < 64 && window != None; ++depth) {
            int wx = 0, wy = 0;
            Window child = None;
            conn.beginErrorTrap();
            XTranslateCoordinates(display, frame.rootWindow(), window, x, y, &wx, &wy, &child);
            if (conn.endErrorTrap())
                break;
            if (child == None)
                break;
            if (child == frame.window())
                return {};   // our own window takes no drops from itself
            window = child;
            if (const long version = awareVersion(window); version >= 3) {
                found.window = window;
                found.version = std::min(version, kOurVersion);
                const Window proxy = proxyOf(window);
                found.deliver = proxy != None && proxyOf(proxy) == proxy ? proxy : window;
            }
        }
        return found;
    }

    void send(const char* type, long l1, long l2, long l3, long l4)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = target.window;
        event.xclient.message_type = conn.atom(type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(frame.window());
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        conn.beginErrorTrap();
        XSendEvent(display, target.deliver, False, NoEventMask, &event);
        conn.endErrorTrap();
    }

    void leave()
    {
        if (target.window != None)
            send("XdndLeave", 0, 0, 0, 0);
        target = {};
        accepted = false;
        waitingStatus = false;
    }

    void sendPosition()
    {
        send("XdndPosition", 0, (static_cast<long>(lastX) << 16) | (lastY & 0xFFFF), static_cast<long>(lastTime),
             static_cast<long>(conn.atom("XdndActionCopy")));
        waitingStatus = true;
        positionPending = false;
    }

    void moveTo(int x, int y, Time time)
    {
        lastX = x;
        lastY = y;
        lastTime = time;
        const Target now = targetAt(x, y);
        if (now.window != target.window) {
            leave();
            target = now;
            if (target.window != None)
                send("XdndEnter", target.version << 24, static_cast<long>(conn.atom("text/uri-list")),
                     static_cast<long>(conn.atom("text/plain")), static_cast<long>(conn.atom("UTF8_STRING")));
        }
        if (target.window == None)
            return;
        if (waitingStatus)
            positionPending = true;   // one position in flight at a time
        else
            sendPosition();
    }

    void drop()
    {
        if (target.window == None || !accepted) {
            leave();
            done = true;
            return;
        }
        send("XdndDrop", 0, static_cast<long>(lastTime), 0, 0);
        dropping = true;
        deadline = Connection::nowMs() + kFinishWaitMs;
    }

    void handle(XEvent& event)
    {
        switch (event.type) {
        case MotionNotify:
            if (dropping || releasePending)
                break;
            while (XCheckTypedEvent(display, MotionNotify, &event)) {
            }
            moveTo(event.xmotion.x_root, event.xmotion.y_root, event.xmotion.time);
            break;
        case ButtonRelease:
            if (dropping || releasePending)
                break;
            lastTime = event.xbutton.time;
            if (waitingStatus) {
                releasePending = true;   // the answer to the last position decides
                deadline = Connection::nowMs() + kStatusWaitMs;
            } else {
                drop();
            }
            break;
        case KeyPress: {
            char text[8];
            KeySym keysym = NoSymbol;
            XLookupString(&event.xkey, text, sizeof(text), &keysym, nullptr);
            if (keysym == XK_Escape && !dropping) {
                leave();
                done = true;
            }
            break;
        }
        case ClientMessage:
            if (event.xclient.window == frame.window() && handleMessage(event.xclient))
                break;
            frame.handleBackgroundEvent(event);
            break;
        default:
            frame.handleBackgroundEvent(event);
            break;
        }
    }

    bool handleMessage(const XClientMessageEvent& message)
    {
        if (message.message_type == conn.atom("XdndStatus")) {
            if (static_cast<Window>(message.data.l[0]) != target.window)
                return true;
            waitingStatus = false;
            accepted = (message.data.l[1] & 1) != 0;
            action = static_cast<Atom>(message.data.l[4]);
            if (releasePending) {
                releasePending = false;
                deadline = 0;
                drop();
            } else if (positionPending) {
                sendPosition();
            }
            return true;
        }
        if (message.message_type == conn.atom("XdndFinished")) {
            if (!dropping || static_cast<Window>(message.data.l[0]) != target.window)
                return true;
            bool taken = true;
            Atom finalAction = action;
            if (target.version >= 5) {
                taken = (message.data.l[1] & 1) != 0;
                finalAction = static_cast<Atom>(message.data.l[2]);
            }
            effect = !taken ? kDragEffectNone
                : finalAction == conn.atom("XdndActionMove") ? kDragEffectMove
                                                              : kDragEffectCopy;
            done = true;
            return true;
        }
        return false;
    }

    X11Frame& frame;
    Connection& conn;
    Display* display;
    Cursor cursor = None;
    bool grabbed = false;
    bool keyboard = false;
    Target target;
    bool accepted = false;
    Atom action = None;
    bool waitingStatus = false;
    bool positionPending = false;
    bool releasePending = false;
    bool dropping = false;
    bool done = false;
    int64_t deadline = 0;
    int lastX = 0;
    int lastY = 0;
    Time lastTime = CurrentTime;
    int32_t effect = kDragEffectNone;
};

}  // namespace

int32_t runFileDrag(X11Frame& frame, const std::string& path)
{
    if (path.empty())
        return kDragEffectNone;
    DragSession session(frame);
    return session.run();
}

}  // namespace VSTGUI::X11
