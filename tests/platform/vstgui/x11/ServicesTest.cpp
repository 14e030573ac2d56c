// The X11 backend's window services under Xvfb, checked by a second X client
// of the test: the clipboard, drops over XDND, a file dragged out, cursors
// made from skin images, X errors and a lost server, shell opens and resizes.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <atomic>
#include <thread>

#include "platform/vstgui/view/CDragContainer.h"
#include "foundation/Clipboard.h"
#include "tests/platform/vstgui/x11/FakePrograms.h"
#include "tests/Common/foundation/LogCapture.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "platform/vstgui/view/SkinCursor.h"
#include "tests/platform/vstgui/x11/X11Fixture.h"

namespace x11test {
namespace {

// Waits for an event on a test client's connection that matches.
template <typename Match>
bool waitFor(Display* display, XEvent& event, Match match, int timeoutMs = 5000)
{
    // Events that do not match are taken off the queue and dropped. A caller that expects two
    // kinds of event must therefore match both in one call, as TestDrag::run does, or it may lose
    // one while waiting for the other.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        // The queue is emptied before the poll because Xlib may already have read events off the
        // socket, and poll would not report those. XPending also flushes requests still waiting in
        // the output buffer.
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (match(event))
                return true;
        }
        // Sleeps 20 ms at most, so the deadline is checked again soon even when the server stays
        // silent.
        pollfd entry {ConnectionNumber(display), POLLIN, 0};
        poll(&entry, 1, 20);
    }
    return false;
}

// Fetches a property as raw bytes and deletes it from the window. A property that does not exist
// gives an empty string and the type None.
std::string readProperty(Display* display, Window window, Atom property, Atom* typeOut = nullptr)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts units of four bytes, so 1 << 20 allows for 4 MiB in one read. True asks
    // the server to delete the property once it has been read to its end.
    XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                       &data);
    std::string bytes;
    // Xlib hands 32-bit items over as longs.
    const size_t itemBytes = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
    // With longs of eight bytes, three atoms of format 32 make 24 bytes here; text of format 8 has
    // items of one byte, so count is its length. Copying by length also keeps zero bytes inside
    // the data.
    if (data)
        bytes.assign(reinterpret_cast<const char*>(data), count * itemBytes);
    // The buffer belongs to Xlib's allocator, so it goes back through XFree once its bytes are
    // copied.
    if (data)
        XFree(data);
    if (typeOut)
        *typeOut = type;
    return bytes;
}

// --- the clipboard ---------------------------------------------------------------------------------

// Asks for the clipboard as `target`, as any other program does; "<refused>"
// when the owner says no.
// Answers a selection request with `data` in the requested type, or refuses it
// (property None) when data is null.
void answerSelection(Display* d, const XSelectionRequestEvent& request, const std::string* data)
{
    // The zeroed event already has property None, which is the refusal; only the branch with data
    // fills it in.
    XEvent reply {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // The data is stored on the requestor's window before the notice is sent, since the requestor
    // reads the property as soon as the notice arrives. Items are single bytes (format 8) whatever
    // the target is.
    if (data) {
        XChangeProperty(d, request.requestor, request.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data->data()), static_cast<int>(data->size()));
        reply.xselection.property = request.property;
    }
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever that client has selected.
    XSendEvent(d, request.requestor, False, 0, &reply);
    XFlush(d);
}

// An XDND client message from `from` to `to` (data.l[0] is always the sender).
void sendXdnd(Display* d, Window to, const char* type, Window from, long l1, long l2, long l3, long l4)
{
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = to;
    e.xclient.message_type = XInternAtom(d, type, False);
    // Format 32 makes the payload the five longs of data.l; 32 bits of each travel.
    e.xclient.format = 32;
    // The receiver addresses its replies to this window, as the target thread of the drag-out test
    // does.
    e.xclient.data.l[0] = static_cast<long>(from);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
}

// Each call is a new client with its own connection. It blocks until the owner answers or five
// seconds pass, so it has to run off the GUI thread while that thread pumps events and can serve
// the request.
std::string requestClipboard(const char* target)
{
    xtest::Client client;
    Display* d = client.display();
    // Not mapped: it only gives the owner a window to leave the property on.
    const Window w = XCreateSimpleWindow(d, client.root(), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(d, "TEST_CLIPBOARD", False);
    XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, target, False), property, w, CurrentTime);
    XFlush(d);
    XEvent event;
    if (!waitFor(d, event, [](const XEvent& e) { return e.type == SelectionNotify; }))
        return "<no answer>";
    // The server itself also answers with None when nobody owns the selection, so that case reads
    // as a refusal too.
    if (event.xselection.property == None)
        return "<refused>";
    Atom type = None;
    std::string bytes = readProperty(d, w, property, &type);
    // TARGETS comes back as a list of atoms. Each name gets a space after it, so a search for
    // "UTF8_STRING " cannot match a longer name that merely starts the same way.
    if (std::string(target) == "TARGETS") {
        std::string names;
        const auto* atoms = reinterpret_cast<const Atom*>(bytes.data());
        // Atom is an unsigned long, the same size as the items Xlib returned, so the division
        // gives the number of atoms.
        for (size_t i = 0; i < bytes.size() / sizeof(Atom); ++i) {
            char* name = XGetAtomName(d, atoms[i]);
            names += std::string(name) + " ";
            XFree(name);
        }
        return names;
    }
    return bytes;
}

// Follows the clipboard through three owners: this window serving another client, another client
// serving this window, and this window again after a copy made on a worker thread.
TEST_F(X11Test, CopiedTextIsReadBackByAnotherClientAsUtf8)
{
    openFrame(CRect(0, 0, 100, 80));
    settle();
    // The en dash lies outside Latin-1 and the u umlaut inside it. The literal is split before
    // "ber" because 'b' and 'e' are hex digits and would be read as part of the \xBC escape.
    const std::string text = "Kick \xE2\x80\x93 36 \xC3\xBC" "ber";
    ASSERT_EQ(copyTextToClipboard(text, nullptr), 1);   // from any layer of the program
    EXPECT_TRUE(window->ownsClipboard());

    std::string targets, utf8, latin1;
    std::atomic<bool> done {false};
    // The reader waits for answers that this window gives from its event handling, so it needs a
    // thread of its own while the GUI thread pumps.
    std::thread reader([&] {
        targets = requestClipboard("TARGETS");
        utf8 = requestClipboard("UTF8_STRING");
        latin1 = requestClipboard("STRING");
        done = true;
    });
    const bool answered = pumpUntil([&] { return done.load(); }, 10000);
    // Joined before the assertion: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the process.
    reader.join();
    ASSERT_TRUE(answered);
    EXPECT_NE(targets.find("UTF8_STRING "), std::string::npos) << targets;
    EXPECT_EQ(utf8, text);
    EXPECT_EQ(latin1, "<refused>");
    EXPECT_EQ(frame->getClipboardText(), text);

    // Another program takes the clipboard: this frame reads its text and no longer serves.
    std::atomic<bool> owned {false};
    std::atomic<bool> stop {false};
    // Stands in for another program: it takes the selection, then answers each request for it with
    // a fixed text until told to stop.
    std::thread other([&] {
        xtest::Client client;
        Display* d = client.display();
        const Window w = XCreateSimpleWindow(d, client.root(), 0, 0, 1, 1, 0, 0, 0);
        const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
        XSetSelectionOwner(d, clipboard, w, CurrentTime);
        // Waits until the server has handled the change of owner, so that owned is not set ahead
        // of it.
        XSync(d, False);
        owned = true;
        XEvent event;
        while (!stop) {
            // The short timeout lets the loop look at stop about every 100 ms.
            if (!waitFor(d, event, [](const XEvent& e) { return e.type == SelectionRequest; }, 100))
                continue;
            const std::string answer = "from elsewhere";
            answerSelection(d, event.xselectionrequest, &answer);
        }
    });
    while (!owned)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loss of the selection reaches the window as an event, so the flag changes only once
    // events are pumped.
    EXPECT_TRUE(pumpUntil([&] { return !window->ownsClipboard(); }));
    // The other thread must still be serving during this call, which is why stop is set after it.
    EXPECT_EQ(frame->getClipboardText(), "from elsewhere");
    stop = true;
    other.join();

    // A copy from another thread is made on the window's thread, at its next idle.
    int copied = 0;
    // Joined on the spot, so copied can be a plain int. The 1 says that the text was taken on, not
    // that the window owns the clipboard yet: ownership is still false on the check below and
    // turns true while pumping.
    std::thread([&] { copied = copyTextToClipboard("from a worker", nullptr); }).join();
    EXPECT_EQ(copied, 1);
    EXPECT_FALSE(window->ownsClipboard());
    ASSERT_TRUE(pumpUntil([&] { return window->ownsClipboard(); }));
    EXPECT_EQ(frame->getClipboardText(), "from a worker");
}

// --- drops ---------------------------------------------------------------------------------------------

class DropRecorder : public CView
{
public:
    explicit DropRecorder(const CRect& size) : CView(size) {}
    // Enter, leave and drop are logged in order. Moves are only counted, so the number of position
    // messages cannot upset a comparison of events.
    void onDragEnter(CDragContainer*, const CPoint& where) override { events.push_back("enter " + describe(where)); }
    void onDragMove(CDragContainer*, const CPoint&) override { ++moves; }
    void onDragLeave(CDragContainer*, const CPoint&) override { events.push_back("leave"); }
    bool onDrop(CDragContainer* drag, const CPoint& where) override
    {
        events.push_back("drop " + describe(where));
        // Keeps type and text of each item in the order the container holds them; the size is
        // fetched because getItem wants it, and is not recorded.
        for (int32_t i = 0; i < drag->getCount(); ++i) {
            int32_t size = 0, type = 0;
            drag->getItem(i, size, type);
            items.emplace_back(type, drag->getString(i));
        }
        return true;
    }
    // The expected strings, such as "drop 60,40", rely on whole-number coordinates; std::to_string
    // would give a floating-point value decimals.
    static std::string describe(const CPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

    std::vector<std::string> events;
    std::vector<std::pair<int32_t, std::string>> items;
    int moves = 0;
};

struct Offer
{
    // The name of the atom under which the data is offered, and which the target's request must
    // match.
    const char* type;
    std::string data;
};

// A drag source of the test: enters `target` at the root point, offers the
// data, drops when accepted and reports whether the target finished it.
struct TestDrag
{
    // Whether the last XdndStatus said yes. The next two tell that XdndFinished arrived and
    // whether it reported success; all three stay false when the target does not answer.
    bool accepted = false;
    bool finished = false;
    bool finishedAccepted = false;

    // Plays the source's side of XDND: Enter and Position, then on XdndStatus either Leave or
    // Drop, then serving the data until XdndFinished or eight seconds have passed. It blocks, so
    // the target's thread must be pumping meanwhile.
    void run(Window target, const CPoint& rootPoint, const std::vector<Offer>& offers)
    {
        xtest::Client client;
        Display* d = client.display();
        const Window source = XCreateSimpleWindow(d, client.root(), 0, 0, 1, 1, 0, 0, 0);
        const Atom selection = XInternAtom(d, "XdndSelection", False);
        // Owned before the first message, because the target fetches the data by converting this
        // selection.
        XSetSelectionOwner(d, selection, source, CurrentTime);
        auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
            sendXdnd(d, target, type, source, l1, l2, l3, l4);
        };
        // XdndEnter has room for three types in the message itself. Unused places stay 0, which is
        // None, and offers past the third are not announced.
        long types[3] = {0, 0, 0};
        for (size_t i = 0; i < offers.size() && i < 3; ++i)
            types[i] = static_cast<long>(XInternAtom(d, offers[i].type, False));
        // The protocol version, 5, sits in the top byte of the first value.
        send("XdndEnter", 5L << 24, types[0], types[1], types[2]);
        // The root position is packed as x in the upper and y in the lower 16 bits: 60,40 becomes
        // 60 * 65536 + 40 = 3932200.
        send("XdndPosition", 0, (static_cast<long>(rootPoint.x) << 16) | rootPoint.y, CurrentTime,
             static_cast<long>(XInternAtom(d, "XdndActionCopy", False)));
        XEvent event;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (std::chrono::steady_clock::now() < until && !finished) {
            // Both kinds are matched in one wait, since the target may ask for data at any point
            // between the status and the finish.
            if (!waitFor(d, event, [](const XEvent& e) { return e.type == ClientMessage || e.type == SelectionRequest; },
                         100))
                continue;
            if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                // Stays null when the requested type is not among the offers, and answerSelection
                // turns that into a refusal.
                const std::string* data = nullptr;
                for (const Offer& offer : offers)
                    if (XInternAtom(d, offer.type, False) == request.target)
                        data = &offer.data;
                answerSelection(d, request, data);
                continue;
            }
            const Atom kind = event.xclient.message_type;
            if (kind == XInternAtom(d, "XdndStatus", False)) {
                // Bit 0 of the second value is the target's yes or no.
                accepted = (event.xclient.data.l[1] & 1) != 0;
                if (!accepted) {
                    // A refused drag ends here, leaving finished false.
                    send("XdndLeave", 0, 0, 0, 0);
                    return;
                }
                send("XdndDrop", 0, CurrentTime, 0, 0);
            } else if (kind == XInternAtom(d, "XdndFinished", False)) {
                finished = true;
                finishedAccepted = (event.xclient.data.l[1] & 1) != 0;
            }
        }
    }
};

TEST_F(X11Test, DropsBringLocalFilesAsPathsAndTheRestAsTextAtTheDropPosition)
{
    openFrame(CRect(0, 0, 200, 150));
    // The view fills the frame, so every position used below falls on it.
    auto* recorder = new DropRecorder(CRect(0, 0, 200, 150));
    frame->addView(recorder);
    settle();
    // Runs one whole drag on a second thread while this one pumps events for the window. The
    // result is copied only after the join, so its plain fields need no locking.
    auto drop = [&](const std::vector<Offer>& offers, const CPoint& where) {
        TestDrag drag;
        std::atomic<bool> done {false};
        std::thread source([&] {
            drag.run(window->window(), where, offers);
            done = true;
        });
        pumpUntil([&] { return done.load(); }, 10000);
        source.join();
        return drag;
    };

    // The list gives a file URI, whose %20 has to come out as a space, and a web address, which
    // stays text. The plain text offered beside it must add no third item: the list wins.
    const TestDrag files = drop({{"text/uri-list", "file:///tmp/a%20b.mid\r\nhttps://example.org/groove\r\n"},
                                 {"text/plain", "/tmp/a b.mid"}},
                                CPoint(60, 40));
    EXPECT_TRUE(files.accepted);
    EXPECT_TRUE(files.finished && files.finishedAccepted);
    EXPECT_EQ(recorder->events, (std::vector<std::string> {"enter 60,40", "drop 60,40"}));
    EXPECT_EQ(recorder->items, (std::vector<std::pair<int32_t, std::string>> {{kDragFile, "/tmp/a b.mid"},
                                                                              {kDragText, "https://example.org/groove"}}));

    // The recorder keeps adding to its lists, so they are emptied before each new drag is
    // compared.
    recorder->events.clear();
    recorder->items.clear();
    const TestDrag text = drop({{"text/plain", "Kick 36"}}, CPoint(10, 120));
    EXPECT_TRUE(text.finishedAccepted);
    EXPECT_EQ(recorder->items, (std::vector<std::pair<int32_t, std::string>> {{kDragText, "Kick 36"}}));
    EXPECT_EQ(recorder->events.back(), "drop 10,120");

    // Drops switched off: the frame refuses, nothing reaches the view.
    recorder->events.clear();
    recorder->items.clear();
    // The refusal has to show on both sides: an XdndStatus without the accept bit at the source,
    // and no event at the view.
    frame->setDropActive(false);
    const TestDrag refused = drop({{"text/uri-list", "file:///tmp/x.mid\r\n"}}, CPoint(60, 40));
    EXPECT_FALSE(refused.accepted);
    EXPECT_TRUE(recorder->events.empty());
}

// Three threads take part: the target thread receives as a second program, the hand moves and
// releases the pointer, and the GUI thread sits in doDragFile until the drag is over.
TEST_F(X11Test, AFileDraggedOutReachesAnotherProgramAsItsUri)
{
    openFrame(CRect(0, 0, 200, 150));
    settle();
    std::atomic<bool> ready {false};
    std::string received;
    std::thread target([&] {
        xtest::Client client;
        Display* d = client.display();
        XSetWindowAttributes attributes {};
        // Keeps a window manager from moving or framing the window, so it stays at 400,0, clear of
        // the frame, which is 200 wide.
        attributes.override_redirect = True;
        const Window w = XCreateWindow(d, client.root(), 400, 0, 200, 200, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect, &attributes);
        // A long and not an int, because Xlib takes format 32 data as longs. The property
        // announces that the window understands XDND up to this version.
        const long version = 5;
        XChangeProperty(d, w, XInternAtom(d, "XdndAware", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
        XMapWindow(d, w);
        // The window must exist on the server before ready lets the drag begin.
        XSync(d, False);
        ready = true;
        Window source = None;
        XEvent event;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            if (!waitFor(d, event, [](const XEvent& e) { return e.type == ClientMessage; }, 100))
                continue;
            const Atom kind = event.xclient.message_type;
            // Saved at once, because the wait inside the drop branch overwrites event and the
            // closing answer still needs the sender.
            source = static_cast<Window>(event.xclient.data.l[0]);
            auto answer = [&](const char* type, long l1, long l2) {
                sendXdnd(d, source, type, w, l1, l2, 0, static_cast<long>(XInternAtom(d, "XdndActionCopy", False)));
            };
            if (kind == XInternAtom(d, "XdndPosition", False)) {
                // 1 accepts; the position and size that follow are zero, an empty rectangle, so
                // the source goes on sending positions.
                answer("XdndStatus", 1, 0);
            } else if (kind == XInternAtom(d, "XdndDrop", False)) {
                const Atom property = XInternAtom(d, "TEST_DROP", False);
                // The third value of XdndDrop is the time stamp to use when asking for the data.
                XConvertSelection(d, XInternAtom(d, "XdndSelection", False), XInternAtom(d, "text/uri-list", False),
                                  property, w, static_cast<Time>(event.xclient.data.l[2]));
                XFlush(d);
                if (waitFor(d, event, [](const XEvent& e) { return e.type == SelectionNotify; }) &&
                    event.xselection.property != None)
                    received = readProperty(d, w, property);
                // Sent even when no data arrived, so the source is not left waiting; the test then
                // fails on the empty received.
                answer("XdndFinished", 1, static_cast<long>(XInternAtom(d, "XdndActionCopy", False)));
                return;
            }
        }
    });
    while (!ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "50", "50"}));
    // The drag needs a held button, and the pumping after it lets the frame see the press first.
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    pump(100);
    std::thread hand([] {
        // Gives doDragFile time to start, since it is called only after this thread has been
        // created. Both later positions lie inside the target, which spans 400 to 600 across.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xdotool({"mousemove", "--sync", "480", "60"});
        xdotool({"mousemove", "--sync", "500", "80"});
        xdotool({"mouseup", "1"});
    });
    const int32_t effect = frame->doDragFile("/tmp/a b,c.mid");
    hand.join();
    target.join();
    EXPECT_EQ(effect, kDragEffectCopy);
    // The space and the comma are percent-encoded, the slashes are not, and the list's line ends
    // with CR LF.
    EXPECT_EQ(received, "file:///tmp/a%20b%2Cc.mid\r\n");

    // Without a held button there is no drag.
    EXPECT_EQ(startFileDrag("/tmp/x.mid"), kDragEffectNone);
}

// --- cursors ---------------------------------------------------------------------------------------------

TEST_F(X11Test, SkinCursorsHaveTheirHotSpotsAndTransparentBlack)
{
    openFrame(CRect(0, 0, 200, 150));
    settle();
    // XFixes returns the cursor on display, so the pointer has to be over the frame for its cursor
    // to be the one seen.
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "100", "70"}));
    xtest::Client client;
    int eventBase = 0, errorBase = 0;
    ASSERT_TRUE(XFixesQueryExtension(client.display(), &eventBase, &errorBase));
    struct Case
    {
        int32_t id;
        int hotX;
    };
    for (const Case c : {Case {1005, 32}, Case {1004, 16}, Case {1002, 32}, Case {1008, 16}, Case {1001, 0}}) {
        ASSERT_TRUE(setSkinCursor(frame, c.id)) << c.id;
        // The cursor is set on one connection and read on another. Syncing the first makes the
        // server handle the change before the reading client asks.
        XSync(window->connection().display(), False);
        XFixesCursorImage* image = XFixesGetCursorImage(client.display());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 32) << c.id;
        EXPECT_EQ(image->xhot, c.hotX) << c.id;
        EXPECT_EQ(image->yhot, 0) << c.id;
        // Each pixel is 32-bit ARGB held in an unsigned long, so the shift leaves the alpha.
        EXPECT_EQ(image->pixels[0] >> 24, 0u) << c.id << ": black corners are transparent";
        const CColor disc = skinColour(std::to_string(c.id), 0);
        // Row 16, column 16 of an image 32 wide, index 528. The mask drops the upper half of a
        // long of eight bytes.
        const unsigned long centre = image->pixels[16 * 32 + 16] & 0xFFFFFFFF;
        // Expects the skin's own colour at full alpha, packed as alpha, red, green, blue.
        EXPECT_EQ(centre, 0xFF000000ul | static_cast<unsigned long>(disc.red) << 16 | static_cast<unsigned long>(disc.green) << 8
                              | disc.blue)
            << c.id;
        XFree(image);
    }
    EXPECT_FALSE(setSkinCursor(frame, 1099));   // no such image: unchanged

    frame->setCursorVisible(false);
    XSync(window->connection().display(), False);
    XFixesCursorImage* hidden = XFixesGetCursorImage(client.display());
    ASSERT_NE(hidden, nullptr);
    bool anyInk = false;
    // A hidden pointer may still have an image, so the test asks for zero alpha in each pixel and
    // not for a particular size.
    for (int i = 0; i < hidden->width * hidden->height; ++i)
        anyInk = anyInk || (hidden->pixels[i] >> 24) != 0;
    EXPECT_FALSE(anyInk);
    XFree(hidden);
}

// --- errors and a lost server ------------------------------------------------------------------------------

int hostErrors = 0;
// Counts and returns, where Xlib's default handler would end the process on the first error.
int hostHandler(Display*, XErrorEvent*)
{
    ++hostErrors;
    return 0;
}

TEST_F(X11Test, XErrorsOfOurConnectionAreLoggedAndTheHostsKeepItsHandler)
{
    LogCapture log;
    hostErrors = 0;
    xtest::Client host;
    // Installed before the frame opens its connection, as a host would have done, so there is a
    // handler to pass errors on to and to put back.
    XSetErrorHandler(hostHandler);
    openFrame(CRect(0, 0, 100, 80));
    settle();

    XMapWindow(window->connection().display(), 0x7FFFF0);   // no such window
    // Errors arrive later than the request that caused them; the sync waits until this one has
    // been delivered.
    XSync(window->connection().display(), False);
    EXPECT_NE(log.errors().find("X error 3 (BadWindow"), std::string::npos) << log.errors();
    EXPECT_EQ(hostErrors, 0);

    XMapWindow(host.display(), 0x7FFFF0);                   // the host's own error goes to its handler
    XSync(host.display(), False);
    EXPECT_EQ(hostErrors, 1);

    closeFrame();
    // XSetErrorHandler returns the handler it replaces, so one call both checks what closeFrame
    // left in place and resets Xlib's default for later tests.
    EXPECT_EQ(XSetErrorHandler(nullptr), &hostHandler);   // put back when our last connection closed
}

// Xlib ends the process by default when a connection breaks, so reaching the last line is itself
// part of the check.
TEST_F(X11Test, ALostServerEndsNothingButTheConnection)
{
    LogCapture log;
    openFrame(CRect(0, 0, 100, 80));
    frame->setBackgroundColor(kRedCColor);
    settle();
    xvfb->stop();
    // Painting, cursor and idle work are all attempted on the dead connection, giving the frame
    // several occasions to notice the loss.
    frame->invalid();
    frame->setCursor(kCursorHand);
    for (int i = 0; i < 3; ++i)
        frame->idle();
    EXPECT_FALSE(window->connection().alive());
    // Clipboard calls must come back with an empty result or false, not wait for a server that is
    // gone.
    EXPECT_EQ(frame->getClipboardText(), "");
    EXPECT_FALSE(frame->setClipboardText("x"));
    EXPECT_NE(log.errors().find("The connection to the X server was lost"), std::string::npos) << log.errors();
    closeFrame();   // and the process is still here
}

// --- shell, size ---------------------------------------------------------------------------------------------

TEST_F(X11Test, ShellOpensRunXdgOpenWithOneArgumentAndRefuseTheRest)
{
    xtest::FakePrograms fakes;
    fakes.add("xdg-open", 0);
    LogCapture log;
    openFrame(CRect(0, 0, 100, 80));
    EXPECT_FALSE(frame->openUrl("javascript:x"));
    EXPECT_FALSE(frame->openUrl("$(rm -rf ~)"));
    // Goes straight to the platform window, past the frame's own check.
    EXPECT_FALSE(window->openUrl("javascript:x", {}));   // the platform checks again
    EXPECT_TRUE(frame->openUrl("https://example.org/x"));
    EXPECT_EQ(fakes.arguments("xdg-open"), std::vector<std::string> {"https://example.org/x"});
    EXPECT_NE(log.errors().find("Refused to open '$(rm -rf ~)'"), std::string::npos);
}

TEST_F(X11Test, ResizingTheFrameResizesItsWindowAndRepaintsAll)
{
    openFrame(CRect(0, 0, 100, 80));
    frame->setBackgroundColor(MakeCColor(10, 120, 200));
    settle();
    ASSERT_TRUE(frame->setSize(300, 200));
    settle();
    xtest::Client client;
    EXPECT_EQ(client.rootRect(window->window()), CRect(0, 0, 300, 200));
    // XGetImage fails if the rectangle reaches outside the window, so this read also depends on
    // the new size having arrived.
    XImage* image = XGetImage(client.display(), window->window(), 0, 0, 300, 200, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    // The first point lies in the old 100 by 80 area, the other two only in the new one. The
    // colour 10, 120, 200 is 0x0A78C8; the mask drops the byte above it.
    for (const CPoint p : {CPoint(5, 5), CPoint(295, 195), CPoint(150, 100)})
        EXPECT_EQ(XGetPixel(image, p.x, p.y) & 0xFFFFFF, 0x0A78C8ul) << p.x << "," << p.y;
    XDestroyImage(image);
}

}  // namespace
}  // namespace x11test

namespace x11test {
namespace {

// Does without the fixture because each pass needs a server of its own: the set of extensions is
// fixed when the server starts.
TEST(Painting, TheWindowShowsTheFramesPixelsWithAndWithoutSharedMemory)
{
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "MIT-SHM" : "plain images");
        xtest::Xvfb xvfb(640, 480, shared ? std::vector<std::string> {} : std::vector<std::string> {"-extension", "MIT-SHM"});
        ASSERT_TRUE(xvfb.ok()) << xvfb.error();
        // Made after the server and before the frame. At the end of a pass the backend goes first
        // and the server last, so the connection closes while the server still runs.
        X11::Backend backend;
        auto* frame = new CFrame(CRect(0, 0, 120, 90), nullptr, nullptr);
        X11::X11Frame* window = X11::Backend::of(frame);
        ASSERT_NE(window, nullptr);
        frame->setBackgroundColor(MakeCColor(200, 30, 60));
        auto* box = new CViewContainer(CRect(20, 10, 60, 50));
        box->setBackgroundColor(MakeCColor(20, 180, 90));
        frame->addView(box);
        // Each round handles pending work, then waits up to 10 ms for the server, which gives
        // mapping and painting about 200 ms in all.
        for (int i = 0; i < 20; ++i) {
            frame->idle();
            window->connection().waitReadable(10);
        }
        // Without this the plain path could be used in both passes and the pixels would still
        // match.
        EXPECT_EQ(window->blitsThroughSharedMemory(), shared);
        xtest::Client client;
        const auto seen = client.capture(window->window(), CRect(0, 0, 120, 90));
        // The box runs from 20,10 up to but not including 60,50, so 59,49 is its last pixel and
        // 60,50 already shows the background.
        EXPECT_TRUE(probe::probePixels(*seen,
                                       {{5, 5, MakeCColor(200, 30, 60), 0, "frame background"},
                                        {119, 89, MakeCColor(200, 30, 60), 0, "far corner"},
                                        {20, 10, MakeCColor(20, 180, 90), 0, "box corner"},
                                        {59, 49, MakeCColor(20, 180, 90), 0, "box far corner"},
                                        {60, 50, MakeCColor(200, 30, 60), 0, "just outside the box"}},
                                       shared ? "x11-blit-shm" : "x11-blit-plain"));
        // The frame is released before the backend and the server it draws on go out of scope.
        frame->forget();
    }
}

}  // namespace
}  // namespace x11test
