/*
 * Carries the receiving side of XDND through one drag at a time. An enter records the source and
 * picks one data type, a position decides whether the frame or the host's own drop window has the
 * drag and then answers or relays, and a leave or drop ends it through reset. The data is fetched
 * at most once per drag and kept in a container that later moves and the drop share. Apart from
 * that, updateProxies marks the windows above ours so that sources find the frame, and
 * clearProxies takes the marks back at destruction. Requests on other clients' windows run inside
 * an error trap, as those windows can vanish at any time.
 */
#include "platform/vstgui/x11/XdndTarget.h"

#include <X11/Xatom.h>

#include <algorithm>

#include "platform/vstgui/view/CDragContainer.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/x11/DropData.h"
#include "foundation/Log.h"
#include "platform/vstgui/x11/SelectionTransfer.h"
#include "platform/vstgui/x11/X11Connection.h"
#include "platform/vstgui/x11/X11Frame.h"

namespace VSTGUI::X11 {

namespace {
constexpr int kFetchTimeoutMs = 1000;
// In order of preference: onEnter takes the first one offered, so the UTF-8 forms win over STRING,
// which fetch has to convert from Latin-1.
constexpr const char* kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "STRING"};
}  // namespace

XdndTarget::XdndTarget(X11Frame& frame) : frame(frame), hostName(localHostName())
{
    Connection& connection = frame.connection();
    Display* display = connection.display();
    // Xlib takes format-32 property data as an array of long, also where long has 64 bits, so a
    // 32-bit integer would be read past its end here.
    const long version = kVersion;
    const Window own = frame.window();
    XChangeProperty(display, own, connection.atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    if (frame.getParentWindow()) {
        // A proxy names itself, so that sources know it is no leftover.
        XChangeProperty(display, own, connection.atom("XdndProxy"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&own), 1);
        updateProxies();
    }
}

XdndTarget::~XdndTarget()
{
    // A host window that holds the drag still gets its XdndLeave from this call, as long as the
    // connection is alive.
    reset(false);   // the frame is going away: it hears nothing more
    if (frame.connection().alive())
        clearProxies();
}

// --- proxies in the host's windows ---------------------------------------------------------------

Window XdndTarget::proxyOf(Window window)
{
    // Both callers hold an error trap, because the window may already be destroyed. A failed read
    // leaves data null and counts as no proxy.
    Connection& connection = frame.connection();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(connection.display(), window, connection.atom("XdndProxy"), 0, 1, False, XA_WINDOW, &type,
                       &format, &count, &after, &data);
    Window proxy = None;
    // A format-32 item comes back as a whole unsigned long, hence the cast. A property of another
    // type or without content gives None.
    if (data && type == XA_WINDOW && format == 32 && count == 1)
        proxy = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return proxy;
}

// Works in three passes: collect the ancestors, take our mark off windows that are no longer among
// them, then mark the ancestors from the inside out. Running it again on an unchanged chain gives
// the same result.
void XdndTarget::updateProxies()
{
    Connection& connection = frame.connection();
    Display* display = connection.display();
    const Window own = frame.window();
    const Atom aware = connection.atom("XdndAware");
    const Atom proxyAtom = connection.atom("XdndProxy");
    connection.beginErrorTrap();
    // The windows above ours, up to the root's child (the host's top-level
    // window or its window manager's frame).
    std::vector<Window> above;
    Window at = own;
    for (int depth = 0; depth < 32; ++depth) {
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, at, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        // The root itself is left out: with our window in B, B in A and A in the root, above
        // becomes {B, A}.
        if (parent == None || parent == root)
            break;
        above.push_back(parent);
        at = parent;
    }
    // The property is read again before it is deleted, since another client may have replaced it;
    // only a value that still names our window is ours to remove.
    for (const Window window : proxied) {
        if (std::find(above.begin(), above.end(), window) == above.end() && proxyOf(window) == own)
            XDeleteProperty(display, window, proxyAtom);
    }
    // Both are built anew below. The watched list stays, so a window that left the chain is still
    // listened to until clearProxies.
    proxied.clear();
    hostDropWindow = None;
    for (const Window window : above) {
        if (std::find(watched.begin(), watched.end(), window) == watched.end()) {
            // Brings the ReparentNotify that onReparent acts on. It comes before the proxy check,
            // so the window that ends the loop is watched too.
            XSelectInput(display, window, StructureNotifyMask);
            watched.push_back(window);
        }
        // A window that names another proxy is the host's own arrangement
        // (or another guest's): neither it nor what is above it changes.
        const Window proxy = proxyOf(window);
        if (proxy != None && proxy != own) {
            logDebug("The host's window 0x%lx names another drop proxy: none above it\n", static_cast<unsigned long>(window));
            break;
        }
        // One that takes drops itself gets those outside our window from us.
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Only the presence of a value counts here; its type and the version in it are not looked
        // at.
        XGetWindowProperty(display, window, aware, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data);
        if (data && count > 0)
            hostDropWindow = window;   // the outermost: the one sources would have found
        if (data)
            XFree(data);
        XChangeProperty(display, window, proxyAtom, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&own), 1);
        proxied.push_back(window);
    }
    connection.endErrorTrap();
}

void XdndTarget::clearProxies()
{
    Connection& connection = frame.connection();
    Display* display = connection.display();
    connection.beginErrorTrap();
    for (const Window window : proxied) {
        if (proxyOf(window) == frame.window())
            XDeleteProperty(display, window, connection.atom("XdndProxy"));
    }
    // An event mask belongs to one client, so this ends our own selection and leaves the host's
    // untouched.
    for (const Window window : watched)
        XSelectInput(display, window, NoEventMask);
    connection.endErrorTrap();   // the host may have destroyed its windows first
    proxied.clear();
    watched.clear();
}

void XdndTarget::relay(const XClientMessageEvent& message)
{
    Connection& connection = frame.connection();
    if (!connection.alive())
        return;
    // Only the window field changes. The message still names the source in l[0], so the host's
    // window can answer it directly.
    XEvent event {};
    event.xclient = message;
    event.xclient.window = hostDropWindow;
    connection.beginErrorTrap();
    XSendEvent(connection.display(), hostDropWindow, False, NoEventMask, &event);
    connection.endErrorTrap();
}

void XdndTarget::relayLeave()
{
    if (!hostHasDrag || hostDropWindow == None)
        return;
    hostHasDrag = false;
    XClientMessageEvent leave {};
    leave.type = ClientMessage;
    leave.display = frame.connection().display();
    leave.message_type = frame.connection().atom("XdndLeave");
    leave.format = 32;
    // The leave has to name the source, so reset calls this before it clears that field.
    leave.data.l[0] = static_cast<long>(source);
    relay(leave);
}

void XdndTarget::onReparent(const XReparentEvent& event)
{
    // The watched list is asked rather than proxied, because a window that names another proxy is
    // watched without being marked.
    if (event.window == frame.window() || std::find(watched.begin(), watched.end(), event.window) != watched.end())
        updateProxies();
}

// Works from any state and does nothing harmful without a drag. The order matters: the frame's
// leave still needs the container, and the relayed leave still needs the source.
void XdndTarget::reset(bool tellFrame)
{
    if (drag && entered && tellFrame) {
        if (CFrame* owner = frame.getFrame())
            owner->platformOnDragLeave(drag, lastPoint);
    }
    relayLeave();
    if (drag)
        drag->forget();
    drag = nullptr;
    entered = false;
    source = None;
    dropWindow = None;
    chosenType = None;
}

// Also returns true for a position or drop that its handler ignores because it comes from another
// source than the current one.
bool XdndTarget::handleClientMessage(const XClientMessageEvent& message)
{
    Connection& connection = frame.connection();
    if (message.message_type == connection.atom("XdndEnter"))
        onEnter(message);
    else if (message.message_type == connection.atom("XdndPosition"))
        onPosition(message);
    else if (message.message_type == connection.atom("XdndLeave"))
        onLeave();
    else if (message.message_type == connection.atom("XdndDrop"))
        onDrop(message);
    else
        return false;
    return true;
}

void XdndTarget::onEnter(const XClientMessageEvent& message)
{
    // A new enter may come without a leave or drop before it; the earlier drag then ends here, and
    // the frame hears of it.
    reset(true);
    Connection& connection = frame.connection();
    source = static_cast<Window>(message.data.l[0]);
    dropWindow = message.window;   // ours, or the host's window that named us its proxy
    enterMessage = message;        // for the host's drop window, should the drag go there
    // The top byte of l[1] is the source's version and bit 0 says that there are more than three
    // types: 0x05000001 means version 5 with a type list.
    sourceVersion = (message.data.l[1] >> 24) & 0xFF;
    std::vector<Atom> offered;
    if (message.data.l[1] & 1) {
        // More than three types: the list is a property of the source window.
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        connection.beginErrorTrap();
        // The length counts 32-bit units, so at most 256 atoms are read and types listed after
        // them are not considered.
        XGetWindowProperty(connection.display(), source, connection.atom("XdndTypeList"), 0, 256, False, XA_ATOM,
                           &type, &format, &count, &after, &data);
        connection.endErrorTrap();
        if (data && type == XA_ATOM && format == 32)
            offered.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
        if (data)
            XFree(data);
    } else {
        // Up to three types stand in l[2] to l[4]; a zero is an unused slot.
        for (int i = 2; i < 5; ++i)
            if (message.data.l[i])
                offered.push_back(static_cast<Atom>(message.data.l[i]));
    }
    auto offers = [&](const char* name) {
        const Atom wanted = connection.atom(name);
        for (Atom a : offered)
            if (a == wanted)
                return true;
        return false;
    };
    // Files win over text when both are offered. With neither, chosenType stays None from reset,
    // fetch makes an empty container and the drag is refused.
    if (offers("text/uri-list")) {
        chosenType = connection.atom("text/uri-list");
    } else {
        for (const char* name : kTextTypes) {
            if (offers(name)) {
                chosenType = connection.atom(name);
                break;
            }
        }
    }
}

void XdndTarget::fetch(Time time)
{
    // An empty container counts as an answer too: it is created before the early returns below, so
    // a source that gave nothing is not asked again with every move.
    if (drag)
        return;
    drag = new CDragContainer();
    if (chosenType == None)
        return;
    Connection& connection = frame.connection();
    const SelectionValue value = convertSelection(connection, frame.window(), connection.atom("XdndSelection"), chosenType,
                                                  connection.atom("MAROVIA_XDND_DATA"), time, kMaxDropBytes, kFetchTimeoutMs);
    if (!value.received) {
        logDebug("The drag source gave no data\n");
        return;
    }
    if (value.cut)
        logError("Dragged data beyond %zu bytes was cut\n", kMaxDropBytes);
    // Only data in 8-bit units is read; any other format is treated as empty and adds no item.
    std::string bytes = value.format == 8 ? value.bytes : std::string();
    if (chosenType == connection.atom("text/uri-list")) {
        for (const DroppedItem& item : readUriList(bytes, hostName))
            drag->addItem(item.type, item.data);
    } else if (!bytes.empty()) {
        if (chosenType == connection.atom("STRING"))
            bytes = latin1ToUtf8(bytes);
        // A source may count a terminator as part of the text: "abc" followed by a zero byte
        // becomes "abc".
        if (bytes.find('\0') != std::string::npos)
            bytes.resize(bytes.find('\0'));
        drag->addItem(kDragText, bytes);
    }
}

void XdndTarget::onPosition(const XClientMessageEvent& message)
{
    if (source == None || static_cast<Window>(message.data.l[0]) != source)
        return;
    // Both root coordinates are packed into l[2], x in the upper half: 0x01F400C8 gives x 500 and
    // y 200.
    const int rootX = static_cast<int>((message.data.l[2] >> 16) & 0xFFFF);
    const int rootY = static_cast<int>(message.data.l[2] & 0xFFFF);
    int x = 0, y = 0;
    Window child = None;
    Connection& connection = frame.connection();
    XTranslateCoordinates(connection.display(), frame.rootWindow(), frame.window(), rootX, rootY, &x, &y, &child);
    // Kept beyond this message, because XdndDrop carries no position and onDrop uses this one.
    lastPoint = CPoint(x, y);
    const Time time = sourceVersion >= 1 ? static_cast<Time>(message.data.l[3]) : CurrentTime;
    CFrame* owner = frame.getFrame();
    // Over the host's part of a window that sends its drags here: not ours.
    const bool over = owner && owner->getViewSize().pointInside(lastPoint);
    // The pointer went from the frame to the host's part. The container is kept, so coming back
    // gives a new enter without a second fetch.
    if (!over && entered && drag && owner) {
        ViewCallGuard keep(owner);
        owner->platformOnDragLeave(drag, lastPoint);
        entered = false;
    }
    if (!over && hostDropWindow != None) {
        // The host's drop window takes it from here and answers the source.
        if (!hostHasDrag) {
            // The host's window has to see the enter before its first position, and only once
            // until it gets a leave.
            relay(enterMessage);
            hostHasDrag = true;
        }
        relay(message);
        return;
    }
    if (over)
        relayLeave();
    // The data is requested only when the frame takes drops, so a drag refused for that reason
    // costs no transfer.
    const bool dropsOn = over && owner->isDropActive();
    if (dropsOn)
        fetch(time);
    const bool accept = dropsOn && drag && drag->getCount() > 0;
    if (accept && owner) {
        ViewCallGuard keep(owner);
        // The first accepted move gives the frame an enter and then a move at the same point.
        if (!entered) {
            entered = true;
            owner->platformOnDragEnter(drag, lastPoint);
        }
        owner->platformOnDragMove(drag, lastPoint);
    }
    // A refusal is sent as well, since a source waits for the status before it sends its next
    // position.
    sendStatus(accept);
}

void XdndTarget::onLeave()
{
    reset(true);
}

void XdndTarget::onDrop(const XClientMessageEvent& message)
{
    if (source == None || static_cast<Window>(message.data.l[0]) != source)
        return;
    if (hostHasDrag) {
        // Dropped on the host's part: its drop window finishes it with the source.
        hostHasDrag = false;
        // The flag is already down, so the reset below sends no XdndLeave after the drop.
        relay(message);
        reset(true);
        return;
    }
    CFrame* owner = frame.getFrame();
    bool taken = false;
    if (owner && owner->isDropActive() && owner->getViewSize().pointInside(lastPoint)) {
        // A drop has its time in l[2], where a position has it in l[3]. After an accepted move the
        // container exists and this returns at once.
        fetch(sourceVersion >= 1 ? static_cast<Time>(message.data.l[2]) : CurrentTime);
        if (drag && drag->getCount() > 0) {
            ViewCallGuard keep(owner);
            if (!entered) {
                entered = true;
                owner->platformOnDragEnter(drag, lastPoint);
            }
            taken = owner->platformOnDrop(drag, lastPoint);
            entered = false;   // a drop ends the drag: no leave after it
        }
    }
    // Sent for a refused drop too, because the source waits for it. It must come before reset,
    // which clears the source and dropWindow it uses.
    sendFinished(taken);
    reset(true);
}

void XdndTarget::sendStatus(bool accept)
{
    Connection& connection = frame.connection();
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = connection.display();
    event.xclient.window = source;
    event.xclient.message_type = connection.atom("XdndStatus");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(dropWindow != None ? dropWindow : frame.window());
    event.xclient.data.l[1] = (accept ? 1 : 0) | 2;   // 2: send every move, there is no quiet rectangle
    // Copy is the one action ever named, whatever the source asked for. The rectangle in l[2] and
    // l[3] stays zero, that is, empty.
    event.xclient.data.l[4] = accept ? static_cast<long>(connection.atom("XdndActionCopy")) : None;
    connection.beginErrorTrap();
    XSendEvent(connection.display(), source, False, NoEventMask, &event);
    connection.endErrorTrap();
}

void XdndTarget::sendFinished(bool accepted)
{
    Connection& connection = frame.connection();
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = connection.display();
    event.xclient.window = source;
    event.xclient.message_type = connection.atom("XdndFinished");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(dropWindow != None ? dropWindow : frame.window());
    // An accepted drop reports 1 with XdndActionCopy, a refused one 0 with None.
    event.xclient.data.l[1] = accepted ? 1 : 0;
    event.xclient.data.l[2] = accepted ? static_cast<long>(connection.atom("XdndActionCopy")) : None;
    connection.beginErrorTrap();
    XSendEvent(connection.display(), source, False, NoEventMask, &event);
    connection.endErrorTrap();
}

}  // namespace VSTGUI::X11
