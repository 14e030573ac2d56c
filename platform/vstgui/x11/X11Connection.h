// One connection to the X server, owned by one frame (never the host's):
// atoms, a wait for a particular event, and X errors that are logged instead
// of ending the process. Xlib's error handlers are process-wide: the first
// connection installs ours, which logs errors of our connections and hands
// every other connection's errors to the handler that was there before (the
// host's); the last connection puts that handler back when ours is still the
// one installed. A lost server marks the connection dead; it never exits.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace VSTGUI::X11 {

class Connection
{
public:
    // Opens the display named by $DISPLAY; null (and a log line) when it cannot.
    static std::unique_ptr<Connection> open();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return dpy; }
    int fd() const { return ConnectionNumber(dpy); }
    // False once the server connection broke: nothing more is sent.
    bool alive() const { return !dead; }
    Atom atom(const char* name);

    // Errors of requests made between the two calls: the first error code,
    // 0 for none (the end waits for the server's answers).
    void beginErrorTrap();
    int endErrorTrap();

    // Waits for an event that matches, taking it from the queue (the others
    // stay queued); false when timeoutMs passes or the connection dies.
    bool waitForEvent(XEvent& event, const std::function<bool(const XEvent&)>& match, int timeoutMs);
    // Waits until events are readable (or timeoutMs passes); true when some are queued.
    bool waitReadable(int timeoutMs);

    // Milliseconds of the monotonic clock.
    static int64_t nowMs();

private:
    explicit Connection(Display* display);
    friend int onXError(Display*, XErrorEvent*);
    friend int onXIOError(Display*);
    friend void onXIOExit(Display*, void*);

    Display* dpy;
    bool dead = false;
    bool trapping = false;
    int trappedError = 0;
    std::unordered_map<std::string, Atom> atoms;
};

}  // namespace VSTGUI::X11
