// The X11 frame's selections: the clipboard it owns and reads, the file it
// offers while a drag out runs, values too large for one request (INCR),
// MULTIPLE requests, and the hand-over of the copied text to the clipboard
// manager when the window closes (the freedesktop clipboard manager
// convention: SAVE_TARGETS asked of the CLIPBOARD_MANAGER selection).
#include <X11/Xatom.h>

#include <algorithm>

#include "platform/vstgui/x11/DropData.h"
#include "foundation/Log.h"
#include "platform/vstgui/x11/SelectionTransfer.h"
#include "platform/vstgui/x11/X11Backend.h"
#include "platform/vstgui/x11/X11Connection.h"
#include "platform/vstgui/x11/X11Frame.h"

namespace VSTGUI::X11 {

namespace {
// Most bytes read from another program's clipboard.
constexpr size_t kMaxClipboardBytes = 64u << 20;
}  // namespace

bool X11Frame::ownedClipboardText(std::string& text) const
{
    std::lock_guard<std::mutex> lock(clipboardLock);
    if (!clipboardOwned)
        return false;
    text = clipboardText;
    return true;
}

bool X11Frame::ownsClipboard() const
{
    std::lock_guard<std::mutex> lock(clipboardLock);
    return clipboardOwned;
}

bool X11Frame::setClipboardText(std::string_view text)
{
    if (!conn->alive())
        return false;
    Display* display = conn->display();
    const Atom clipboard = conn->atom("CLIPBOARD");
    {
        std::lock_guard<std::mutex> lock(clipboardLock);
        clipboardText.assign(text.data(), text.size());
    }
    // The server's time now: the last input the window saw may be older than
    // the time another program took the clipboard, and the server would
    // refuse the older claim.
    const Time now = serverTime();
    XSetSelectionOwner(display, clipboard, win, now);
    const bool owned = XGetSelectionOwner(display, clipboard) == win;
    std::lock_guard<std::mutex> lock(clipboardLock);
    clipboardOwned = owned;
    clipboardTime = now;
    if (!owned) {
        clipboardText.clear();
        logError("The clipboard could not be taken\n");
    }
    return owned;
}

Time X11Frame::serverTime()
{
    // Appending nothing to a property of our window is a change the server
    // stamps with its time.
    const Atom stamp = conn->atom("MAROVIA_TIME");
    XChangeProperty(conn->display(), win, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    const Window window = win;
    if (conn->waitForEvent(
            event,
            [window, stamp](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == stamp;
            },
            kSelectionTimeoutMs))
        return event.xproperty.time;
    return lastEventTime;
}

std::string X11Frame::getClipboardText()
{
    // Ours, or another frame's of this program: its text, without a round
    // trip that this thread could not answer.
    if (std::string text; ownedClipboardText(text) || (backend && backend->ownedClipboardText(text)))
        return text;
    return readClipboard();
}

std::string X11Frame::readClipboard()
{
    if (!conn->alive())
        return {};
    const Atom property = conn->atom("MAROVIA_SELECTION");
    for (const char* typeName : {"UTF8_STRING", "STRING"}) {
        const SelectionValue value = convertSelection(*conn, win, conn->atom("CLIPBOARD"), conn->atom(typeName), property,
                                                      lastEventTime, kMaxClipboardBytes, kSelectionTimeoutMs);
        if (!value.received || value.format != 8)
            continue;
        if (value.cut)
            logError("The clipboard's text was cut at %zu bytes\n", kMaxClipboardBytes);
        return std::string(typeName) == "STRING" ? latin1ToUtf8(value.bytes) : value.bytes;
    }
    return {};
}

// --- serving ------------------------------------------------------------------------------------

void X11Frame::handleSelectionEvent(XEvent& event)
{
    switch (event.type) {
    case SelectionRequest:
        answerSelectionRequest(event.xselectionrequest);
        break;
    case SelectionClear:
        if (event.xselectionclear.window == win && event.xselectionclear.selection == conn->atom("CLIPBOARD")) {
            std::lock_guard<std::mutex> lock(clipboardLock);
            clipboardOwned = false;
            clipboardText.clear();
        }
        break;
    case PropertyNotify:
        if (sender)
            sender->handlePropertyNotify(event.xproperty);
        break;
    default:
        break;
    }
}

bool X11Frame::serveTarget(Atom selection, Atom target, Window requestor, Atom property)
{
    Display* display = conn->display();
    const bool clipboard = selection == conn->atom("CLIPBOARD");
    const bool drag = selection == conn->atom("XdndSelection") && !dragOutPath.empty();
    std::string text;
    if ((!clipboard || !ownedClipboardText(text)) && !drag)
        return false;
    const Atom utf8 = conn->atom("UTF8_STRING");
    const Atom plainUtf8 = conn->atom("text/plain;charset=utf-8");
    const Atom uriList = conn->atom("text/uri-list");
    const Atom plain = conn->atom("text/plain");
    if (target == conn->atom("TARGETS")) {
        std::vector<long> targets = {static_cast<long>(conn->atom("TARGETS")), static_cast<long>(conn->atom("MULTIPLE"))};
        if (clipboard)
            targets.insert(targets.end(), {static_cast<long>(conn->atom("TIMESTAMP")), static_cast<long>(utf8),
                                           static_cast<long>(plainUtf8)});
        else
            targets.insert(targets.end(), {static_cast<long>(uriList), static_cast<long>(plain), static_cast<long>(utf8)});
        XChangeProperty(display, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets.data()), static_cast<int>(targets.size()));
        return true;
    }
    if (target == conn->atom("TIMESTAMP") && clipboard) {
        long time;
        {
            std::lock_guard<std::mutex> lock(clipboardLock);
            time = static_cast<long>(clipboardTime);
        }
        XChangeProperty(display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&time), 1);
        return true;
    }
    if (clipboard && target != utf8 && target != plainUtf8)
        return false;
    if (drag) {
        if (target == uriList)
            text = fileUri(dragOutPath) + "\r\n";
        else if (target == plain || target == utf8)
            text = dragOutPath;
        else
            return false;
    }
    if (text.size() > sender->pieceBytes()) {
        sender->start(requestor, property, target, std::move(text));
        return true;
    }
    XChangeProperty(display, requestor, property, target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    return true;
}

void X11Frame::answerSelectionRequest(const XSelectionRequestEvent& request)
{
    if (!conn->alive())
        return;
    Display* display = conn->display();
    XEvent reply {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    // Clients of the old protocol name no property: the target stands for it.
    const Atom property = request.property != None ? request.property : request.target;
    const bool ours = request.owner == win;
    conn->beginErrorTrap();
    if (ours && request.target == conn->atom("MULTIPLE") && request.property != None) {
        // Pairs of target and property: each is served, a target without a
        // value is set to None in the list.
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, request.requestor, property, 0, 1 << 16, False, conn->atom("ATOM_PAIR"), &type,
                           &format, &count, &after, &data);
        if (data && format == 32 && count % 2 == 0) {
            std::vector<long> pairs(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
            for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
                if (pairs[i + 1] == None || !serveTarget(request.selection, static_cast<Atom>(pairs[i]), request.requestor,
                                                         static_cast<Atom>(pairs[i + 1])))
                    pairs[i] = None;
            }
            XChangeProperty(display, request.requestor, property, conn->atom("ATOM_PAIR"), 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
            reply.xselection.property = property;
        }
        if (data)
            XFree(data);
    } else if (ours && serveTarget(request.selection, request.target, request.requestor, property)) {
        reply.xselection.property = property;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    conn->endErrorTrap();
}

// --- the clipboard manager ----------------------------------------------------------------------

void X11Frame::handClipboardToManager()
{
    if (!ownsClipboard())
        return;
    Display* display = conn->display();
    const Atom manager = conn->atom("CLIPBOARD_MANAGER");
    if (XGetSelectionOwner(display, manager) == None)
        return;   // none runs: the text goes with the window
    // The targets worth keeping, in our window's property the request names.
    const Atom property = conn->atom("MAROVIA_SAVE_TARGETS");
    const long keep[] = {static_cast<long>(conn->atom("UTF8_STRING")),
                         static_cast<long>(conn->atom("text/plain;charset=utf-8"))};
    XChangeProperty(display, win, property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(keep), 2);
    XConvertSelection(display, manager, conn->atom("SAVE_TARGETS"), property, win, lastEventTime);
    XFlush(display);
    // The manager asks us for the text meanwhile; only selection traffic is
    // handled here, the views are going away.
    const int64_t until = Connection::nowMs() + kSelectionTimeoutMs;
    while (conn->alive()) {
        const int64_t left = until - Connection::nowMs();
        if (left <= 0) {
            logError("The clipboard manager did not take the copied text in time\n");
            return;
        }
        if (!conn->waitReadable(static_cast<int>(left)))
            continue;
        while (conn->alive() && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionNotify && event.xselection.requestor == win
                && event.xselection.selection == manager) {
                if (event.xselection.property == None)
                    logError("The clipboard manager refused the copied text\n");
                return;
            }
            handleSelectionEvent(event);
        }
    }
}

}  // namespace VSTGUI::X11
