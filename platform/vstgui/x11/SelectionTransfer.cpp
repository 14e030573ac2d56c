#include "platform/vstgui/x11/SelectionTransfer.h"

#include <X11/Xatom.h>

#include <algorithm>

#include "foundation/Log.h"
#include "platform/vstgui/x11/X11Connection.h"

namespace VSTGUI::X11 {

namespace {

// Largest piece handed over at once: what one request can carry, and no
// more than 256 KiB (the size other toolkits send in pieces above).
constexpr size_t kLargestPiece = 256 * 1024;

size_t itemBytes(int format)
{
    return format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
}

// One read of the whole property (it is deleted); false when it is not there.
bool readProperty(Connection& conn, Window window, Atom property, Atom& type, int& format, std::string& bytes)
{
    Display* display = conn.display();
    type = None;
    format = 0;
    bytes.clear();
    long offset = 0;   // in 32-bit units
    for (;;) {
        Atom actual = None;
        int actualFormat = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        conn.beginErrorTrap();
        const int status = XGetWindowProperty(display, window, property, offset, 1 << 18, False, AnyPropertyType, &actual,
                                              &actualFormat, &count, &after, &data);
        conn.endErrorTrap();
        if (status != Success || actual == None) {
            if (data)
                XFree(data);
            return offset > 0;
        }
        type = actual;
        format = actualFormat;
        const size_t got = count * itemBytes(actualFormat);
        if (data)
            bytes.append(reinterpret_cast<const char*>(data), got);
        if (data)
            XFree(data);
        if (after == 0)
            break;
        // The offset counts 32-bit units of the server's data, whatever the format.
        offset += static_cast<long>(count * static_cast<unsigned long>(actualFormat) / 32);
    }
    XDeleteProperty(display, window, property);
    return true;
}

void keep(SelectionValue& value, const std::string& piece, size_t maxBytes)
{
    const size_t room = maxBytes > value.bytes.size() ? maxBytes - value.bytes.size() : 0;
    if (piece.size() > room)
        value.cut = true;
    value.bytes.append(piece, 0, std::min(room, piece.size()));
}

}  // namespace

SelectionValue readSelectionProperty(Connection& conn, Window window, Atom property, size_t maxBytes, int timeoutMs)
{
    SelectionValue value;
    if (!conn.alive())
        return value;
    std::string piece;
    if (!readProperty(conn, window, property, value.type, value.format, piece))
        return value;
    if (value.type != conn.atom("INCR")) {
        value.received = true;
        keep(value, piece, maxBytes);
        return value;
    }
    // In pieces: each new value of the property is the next one, an empty one the end.
    value.type = None;
    for (;;) {
        XEvent event;
        if (!conn.waitForEvent(
                event,
                [window, property](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == property
                        && e.xproperty.state == PropertyNewValue;
                },
                timeoutMs)) {
            logError("A selection sent in pieces stopped after %zu bytes\n", value.bytes.size());
            return value;
        }
        Atom type = None;
        int format = 0;
        if (!readProperty(conn, window, property, type, format, piece))
            continue;   // an old notice of a property already read
        if (piece.empty()) {
            value.received = true;
            return value;
        }
        value.type = type;
        value.format = format;
        keep(value, piece, maxBytes);
    }
}

SelectionValue convertSelection(Connection& conn, Window window, Atom selection, Atom target, Atom property, Time time,
                                size_t maxBytes, int timeoutMs)
{
    if (!conn.alive())
        return {};
    XDeleteProperty(conn.display(), window, property);
    XConvertSelection(conn.display(), selection, target, property, window, time);
    XEvent reply;
    if (!conn.waitForEvent(
            reply,
            [window, selection](const XEvent& e) {
                return e.type == SelectionNotify && e.xselection.requestor == window && e.xselection.selection == selection;
            },
            timeoutMs)) {
        logDebug("The selection's owner did not answer\n");
        return {};
    }
    if (reply.xselection.property == None)
        return {};
    return readSelectionProperty(conn, window, reply.xselection.property, maxBytes, timeoutMs);
}

// --- sending in pieces ----------------------------------------------------------------------------

IncrementalSender::~IncrementalSender()
{
    if (!conn.alive())
        return;
    for (const Transfer& transfer : transfers)
        stopWatching(transfer.requestor);
}

size_t IncrementalSender::pieceBytes() const
{
    if (!conn.alive())
        return kLargestPiece;
    const long units = XMaxRequestSize(conn.display());   // the request limit without BIG-REQUESTS
    const size_t request = units > 64 ? static_cast<size_t>(units) * 4 - 256 : kLargestPiece;
    return std::min(kLargestPiece, request);
}

void IncrementalSender::start(Window requestor, Atom property, Atom type, std::string value)
{
    Display* display = conn.display();
    // Our connection hears the requestor's property deletions from now on.
    XSelectInput(display, requestor, PropertyChangeMask);
    const long size = static_cast<long>(value.size());
    XChangeProperty(display, requestor, property, conn.atom("INCR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    transfers.push_back({requestor, property, type, std::move(value), 0, false, Connection::nowMs()});
}

bool IncrementalSender::handlePropertyNotify(const XPropertyEvent& event)
{
    if (event.state != PropertyDelete)
        return false;
    for (auto it = transfers.begin(); it != transfers.end(); ++it) {
        if (it->requestor != event.window || it->property != event.atom)
            continue;
        Display* display = conn.display();
        conn.beginErrorTrap();
        if (it->finished) {
            // The empty piece was taken: done.
            const Window requestor = it->requestor;
            transfers.erase(it);
            stopWatching(requestor);
        } else {
            const size_t piece = std::min(pieceBytes(), it->value.size() - it->sent);
            XChangeProperty(display, it->requestor, it->property, it->type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(it->value.data() + it->sent), static_cast<int>(piece));
            it->sent += piece;
            it->finished = piece == 0;
            it->lastActivityMs = Connection::nowMs();
        }
        if (conn.endErrorTrap() != 0) {
            // The requestor's window is gone.
            for (auto gone = transfers.begin(); gone != transfers.end();) {
                if (gone->requestor == event.window)
                    gone = transfers.erase(gone);
                else
                    ++gone;
            }
        }
        return true;
    }
    return false;
}

void IncrementalSender::dropStale(int timeoutMs)
{
    const int64_t now = Connection::nowMs();
    for (auto it = transfers.begin(); it != transfers.end();) {
        if (now - it->lastActivityMs > timeoutMs) {
            logError("A selection handed over in pieces was left after %zu of %zu bytes\n", it->sent, it->value.size());
            const Window requestor = it->requestor;
            it = transfers.erase(it);
            stopWatching(requestor);
        } else {
            ++it;
        }
    }
}

void IncrementalSender::stopWatching(Window requestor)
{
    for (const Transfer& transfer : transfers)
        if (transfer.requestor == requestor)
            return;   // another transfer to that window goes on
    conn.beginErrorTrap();
    XSelectInput(conn.display(), requestor, NoEventMask);
    conn.endErrorTrap();
}

}  // namespace VSTGUI::X11
