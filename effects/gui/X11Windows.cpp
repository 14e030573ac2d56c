#include "effects/gui/X11Windows.h"

#include "foundation/Log.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>


namespace qz::x11 {
namespace {

class Connection
{
public:
    Connection() : display(XOpenDisplay(nullptr))
    {
        if (display == nullptr)
            logDebug("No X display: window tests answer no window\n");
    }
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* const display;
};

Display* sharedDisplay()
{
    static Connection connection;
    return connection.display;
}

// While one lives, X errors (a window that went away) are counted instead of
// ending the process, as Xlib's default handler would.
class ScopedErrorTrap
{
public:
    explicit ScopedErrorTrap(Display* display) : display(display), previous(XSetErrorHandler(&count))
    {
        errors = 0;
    }
    ~ScopedErrorTrap()
    {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    ScopedErrorTrap(const ScopedErrorTrap&) = delete;
    ScopedErrorTrap& operator=(const ScopedErrorTrap&) = delete;

    bool failed() const
    {
        XSync(display, False);
        return errors != 0;
    }

private:
    static int count(Display*, XErrorEvent*)
    {
        ++errors;
        return 0;
    }

    static inline int errors = 0;
    Display* display;
    XErrorHandler previous;
};

}  // namespace

WindowId topLevelWindowOf(WindowId window)
{
    Display* display = sharedDisplay();
    if (display == nullptr || window == 0)
        return 0;
    const ScopedErrorTrap trap(display);
    Window current = static_cast<Window>(window);
    for (;;)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, current, &root, &parent, &children, &count) == 0 || trap.failed())
            return 0;
        if (children != nullptr)
            XFree(children);
        if (current == root)
            return 0;
        if (parent == root || parent == 0)
            return current;
        current = parent;
    }
}

WindowId activeWindow()
{
    Display* display = sharedDisplay();
    if (display == nullptr)
        return 0;
    const Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
    if (property == None)
        return 0;
    const ScopedErrorTrap trap(display);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    WindowId active = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False, XA_WINDOW, &type, &format,
                           &items, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && items == 1 && data != nullptr)
        active = *reinterpret_cast<const unsigned long*>(data);
    if (data != nullptr)
        XFree(data);
    return active;
}

}  // namespace qz::x11
