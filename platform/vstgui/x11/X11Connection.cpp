#include "platform/vstgui/x11/X11Connection.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "foundation/Log.h"

namespace VSTGUI::X11 {

namespace {

// Our connections and the handlers that were installed before ours.
std::mutex registryLock;
std::vector<Connection*> connections;
XErrorHandler previousErrorHandler = nullptr;
XIOErrorHandler previousIOErrorHandler = nullptr;

Connection* ours(Display* display)
{
    std::lock_guard<std::mutex> lock(registryLock);
    for (Connection* connection : connections)
        if (connection->display() == display)
            return connection;
    return nullptr;
}

}  // namespace

int onXError(Display* display, XErrorEvent* error)
{
    Connection* connection = ours(display);
    if (!connection) {
        XErrorHandler previous;
        {
            std::lock_guard<std::mutex> lock(registryLock);
            previous = previousErrorHandler;
        }
        return previous ? previous(display, error) : 0;
    }
    if (connection->trapping) {
        if (connection->trappedError == 0)
            connection->trappedError = error->error_code;
        return 0;
    }
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof(text) - 1);
    logError("X error %d (%s) of request %d.%d on resource 0x%lx\n", error->error_code, text, error->request_code,
             error->minor_code, static_cast<unsigned long>(error->resourceid));
    return 0;
}

int onXIOError(Display* display)
{
    if (Connection* connection = ours(display)) {
        if (!connection->dead)
            logError("The connection to the X server was lost\n");
        connection->dead = true;
        return 0;
    }
    XIOErrorHandler previous;
    {
        std::lock_guard<std::mutex> lock(registryLock);
        previous = previousIOErrorHandler;
    }
    return previous ? previous(display) : 0;
}

// Called by Xlib after the I/O error handler; returning keeps the process.
void onXIOExit(Display* display, void*)
{
    if (Connection* connection = ours(display))
        connection->dead = true;
}

std::unique_ptr<Connection> Connection::open()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = XDisplayName(nullptr);
        logError("Cannot open the X display '%s'\n", name ? name : "");
        return nullptr;
    }
    return std::unique_ptr<Connection>(new Connection(display));
}

Connection::Connection(Display* display) : dpy(display)
{
    {
        std::lock_guard<std::mutex> lock(registryLock);
        if (connections.empty()) {
            previousErrorHandler = XSetErrorHandler(onXError);
            previousIOErrorHandler = XSetIOErrorHandler(onXIOError);
            // Ours may still be installed from an earlier round that another
            // handler covered: never chain to ourselves.
            if (previousErrorHandler == onXError)
                previousErrorHandler = nullptr;
            if (previousIOErrorHandler == onXIOError)
                previousIOErrorHandler = nullptr;
        }
        connections.push_back(this);
    }
    XSetIOErrorExitHandler(dpy, onXIOExit, nullptr);
}

Connection::~Connection()
{
    XCloseDisplay(dpy);
    std::lock_guard<std::mutex> lock(registryLock);
    connections.erase(std::remove(connections.begin(), connections.end(), this), connections.end());
    if (!connections.empty())
        return;
    // Put the host's handlers back, unless someone installed theirs over ours
    // (they may chain to ours, which then keeps handing errors on).
    XErrorHandler current = XSetErrorHandler(previousErrorHandler);
    if (current != onXError)
        XSetErrorHandler(current);
    XIOErrorHandler currentIO = XSetIOErrorHandler(previousIOErrorHandler);
    if (currentIO != onXIOError)
        XSetIOErrorHandler(currentIO);
}

Atom Connection::atom(const char* name)
{
    const auto found = atoms.find(name);
    if (found != atoms.end())
        return found->second;
    const Atom value = XInternAtom(dpy, name, False);
    atoms.emplace(name, value);
    return value;
}

void Connection::beginErrorTrap()
{
    if (dead)
        return;
    XSync(dpy, False);
    trapping = true;
    trappedError = 0;
}

int Connection::endErrorTrap()
{
    if (!dead)
        XSync(dpy, False);
    trapping = false;
    const int error = trappedError;
    trappedError = 0;
    return dead && error == 0 ? BadImplementation : error;
}

int64_t Connection::nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool Connection::waitReadable(int timeoutMs)
{
    if (dead)
        return false;
    if (XPending(dpy) > 0)
        return true;
    pollfd entry {fd(), POLLIN, 0};
    if (poll(&entry, 1, std::max(0, timeoutMs)) <= 0)
        return false;
    return !dead && XPending(dpy) > 0;
}

bool Connection::waitForEvent(XEvent& event, const std::function<bool(const XEvent&)>& match, int timeoutMs)
{
    struct Matcher
    {
        const std::function<bool(const XEvent&)>* match;
        static Bool test(Display*, XEvent* candidate, XPointer self)
        {
            return (*reinterpret_cast<Matcher*>(self)->match)(*candidate) ? True : False;
        }
    } matcher {&match};
    const int64_t until = nowMs() + timeoutMs;
    while (!dead) {
        XFlush(dpy);
        if (XCheckIfEvent(dpy, &event, &Matcher::test, reinterpret_cast<XPointer>(&matcher)))
            return true;
        const int64_t left = until - nowMs();
        if (left <= 0)
            return false;
        pollfd entry {fd(), POLLIN, 0};
        poll(&entry, 1, static_cast<int>(std::min<int64_t>(left, 50)));
        if (!dead)
            XEventsQueued(dpy, QueuedAfterReading);
    }
    return false;
}

}  // namespace VSTGUI::X11
