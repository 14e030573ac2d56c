// Selection data between X clients, both ways, as the ICCCM has it: a value
// that fits one request is one property; a larger one goes in pieces (INCR),
// the receiver deleting each piece and the owner writing the next until an
// empty piece ends it. The clipboard and drag and drop share this.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace VSTGUI::X11 {

class Connection;

struct SelectionValue
{
    bool received = false;   // the owner gave a value (an empty one counts)
    Atom type = None;
    int format = 0;
    std::string bytes;       // 32-bit items as the longs Xlib hands over
    bool cut = false;        // longer than the caller takes: the rest was dropped
};

// Reads the value an owner put into `property` of `window` (our window, which
// takes PropertyChangeMask) after its SelectionNotify named that property;
// the property is deleted. A value in pieces is read to its end, each piece
// waited for at most timeoutMs; at most maxBytes are kept.
SelectionValue readSelectionProperty(Connection& connection, Window window, Atom property, size_t maxBytes,
                                     int timeoutMs);

// Asks the selection's owner for the target into `property` of `window` and
// reads the answer; not received when the owner refuses or does not answer.
SelectionValue convertSelection(Connection& connection, Window window, Atom selection, Atom target, Atom property,
                                Time time, size_t maxBytes, int timeoutMs);

// The owner's side of values too large for one request: started by the
// answer to a request, carried on by the requestor's property deletions.
class IncrementalSender
{
public:
    explicit IncrementalSender(Connection& connection) : conn(connection) {}
    ~IncrementalSender();
    IncrementalSender(const IncrementalSender&) = delete;
    IncrementalSender& operator=(const IncrementalSender&) = delete;

    // Bytes above which a value goes in pieces, and the size of each piece.
    size_t pieceBytes() const;
    // Writes the INCR announcement into the requestor's property and keeps
    // the value to hand over piece by piece (the caller then sends the
    // SelectionNotify).
    void start(Window requestor, Atom property, Atom type, std::string value);
    // A property event of our connection: true when it moved a transfer on.
    bool handlePropertyNotify(const XPropertyEvent& event);
    // Transfers whose requestor went quiet for timeoutMs are dropped.
    void dropStale(int timeoutMs);
    bool busy() const { return !transfers.empty(); }

private:
    struct Transfer
    {
        Window requestor;
        Atom property;
        Atom type;
        std::string value;
        size_t sent = 0;
        bool finished = false;   // the empty piece is written
        int64_t lastActivityMs = 0;
    };
    void stopWatching(Window requestor);

    Connection& conn;
    std::vector<Transfer> transfers;
};

}  // namespace VSTGUI::X11
