/*
 * Starts a private X server for a test, runs helper programs against it and looks at its windows
 * through a second connection. An Xvfb has to be constructed first: once the server has named its
 * display, the constructor puts that name in DISPLAY, where a Client or a program started later
 * finds it. The server and the helper programs are both started from an argument vector, so no
 * shell reads their arguments. Client's methods share the one connection opened in its
 * constructor.
 */
#include "tests/platform/vstgui/x11/XServer.h"

#include <X11/Xutil.h>
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/vstgui/headless/PixelProbes.h"

extern char** environ;

namespace xtest {

namespace {

// While it lives, a BadWindow or BadDrawable error on `display` (a window of
// another program destroyed between the question that named it and the one
// that asks about it) is let pass; Xlib's default handler would end the
// test program. Errors on other displays, and other errors, go on to the
// handler that was installed before.
class VanishingWindowsTolerated
{
public:
    explicit VanishingWindowsTolerated(Display* display) : display_(display)
    {
        // Waits until the server has handled the earlier requests, so that their errors still
        // reach the handler installed before.
        XSync(display_, False);
        tolerant_.store(display_, std::memory_order_release);
        previous_ = XSetErrorHandler(&VanishingWindowsTolerated::handle);
    }
    ~VanishingWindowsTolerated()
    {
        XSync(display_, False);   // the errors of the questions asked arrive while tolerated
        XSetErrorHandler(previous_);
        tolerant_.store(nullptr, std::memory_order_release);
    }
    VanishingWindowsTolerated(const VanishingWindowsTolerated&) = delete;
    VanishingWindowsTolerated& operator=(const VanishingWindowsTolerated&) = delete;

private:
    // Xlib has one error handler for the whole process and passes it no user data, hence the
    // static members and the comparison of displays. They hold the state of one instance, so
    // instances must not overlap. After a tolerated error the Xlib call that asked returns its
    // failure value, which the caller has to check.
    static int handle(Display* display, XErrorEvent* error)
    {
        if (display == tolerant_.load(std::memory_order_acquire) &&
            (error->error_code == BadWindow || error->error_code == BadDrawable))
            return 0;
        return previous_ != nullptr ? previous_(display, error) : 0;
    }

    Display* display_;
    static inline std::atomic<Display*> tolerant_ {nullptr};
    static inline XErrorHandler previous_ = nullptr;
};

// The pointers lead into the strings of `arguments`, so that vector must stay alive and unchanged
// until the spawn call has returned. The closing null pointer marks the end of the list.
std::vector<char*> argvOf(std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

// Does not throw when the start fails: it leaves the reason in error_, and ok() is then false.
Xvfb::Xvfb(int width, int height, const std::vector<std::string>& extraArguments)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    // The server gets the pipe's write end as descriptor 3 and nothing else
    // of ours: a test that dies without stopping it must not leave it
    // holding the test runner's output pipe open.
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", "3", "-screen", "0",
                                          std::to_string(width) + "x" + std::to_string(height) + "x24",
                                          "-nolisten", "tcp", "-noreset"};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv = argvOf(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The child carries these actions out in the order they were added, so the copy to 3 has to
    // precede the closing from 4 upwards. With pipe ends 3 and 4, the copy replaces the read end
    // at 3 with the write end, and then 4 is closed.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, a server that exited early would not show up as end of
    // file in the loop below.
    close(pipeEnds[1]);
    if (spawned != 0) {
        // Keeps ok() and stop() from taking a leftover value for a running server.
        pid_ = -1;
        close(pipeEnds[0]);
        error_ = "Xvfb did not start (is the xvfb package installed? ./dev setup): " + std::string(std::strerror(spawned));
        return;
    }
    std::string number;
    for (;;) {
        // The 15 seconds apply to each wait for a byte, not to the whole start. The bytes "99" and
        // a newline give display ":99"; end of file, an error or a timeout also ends the loop.
        pollfd entry {pipeEnds[0], POLLIN, 0};
        if (poll(&entry, 1, 15000) <= 0)
            break;
        char c = 0;
        if (read(pipeEnds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(pipeEnds[0]);
    if (number.empty()) {
        error_ = "Xvfb named no display";
        // The server may still be running without having answered, so it is ended and reaped here.
        stop();
        return;
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
}

Xvfb::~Xvfb()
{
    stop();
}

// Can be called repeatedly, since pid_ becomes -1 after the first time; the destructor relies on
// that. It returns only after the server has been waited for, and display() keeps its text.
void Xvfb::stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

// The command needs at least one element, the program's name. It is copied because argvOf takes
// pointers to writable text. A program ended by a signal gives -1, as one that did not start does.
int run(const std::vector<std::string>& command, std::string* output)
{
    std::vector<std::string> arguments = command;
    std::vector<char*> argv = argvOf(arguments);
    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        if (pipe(pipeEnds) != 0)
            return -1;
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    }
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, arguments[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        // The parent's write end has to go before the reading starts, or the loop would never see
        // end of file. Reading comes before waitpid because a child with more output than the pipe
        // holds blocks until someone reads it.
        close(pipeEnds[1]);
        if (spawned == 0) {
            char buffer[4096];
            ssize_t got;
            while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
                output->append(buffer, static_cast<size_t>(got));
        }
        close(pipeEnds[0]);
    }
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool xdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run(command) == 0;
}

Client::Client() : dpy(XOpenDisplay(nullptr)) {}

Client::~Client()
{
    if (dpy)
        XCloseDisplay(dpy);
}

Window Client::root() const
{
    return DefaultRootWindow(dpy);
}

bool Client::waitForSelectionOwner(const char* selection, int timeoutMs)
{
    if (!dpy)
        return false;
    // False creates the atom if nobody has used the name yet, so the wait can begin before the
    // future owner has started.
    const Atom atom = XInternAtom(dpy, selection, False);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The owner is asked for before the clock is looked at, so even a timeout of 0 gets one
    // question.
    while (XGetSelectionOwner(dpy, atom) == None) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<Window> Client::children(Window window)
{
    std::vector<Window> found;
    Window rootReturn = None, parentReturn = None;
    Window* list = nullptr;
    unsigned int count = 0;
    // A failed query gives an empty list, the same as a window without children.
    if (XQueryTree(dpy, window, &rootReturn, &parentReturn, &list, &count))
        found.assign(list, list + count);
    if (list)
        XFree(list);
    return found;
}

// Walks the tree with a stack of its own instead of recursion and leaves the root out. The order
// is not stacking order throughout: if A and B are the root's children, A holds C and B holds D,
// the result is A, B, D, C.
std::vector<Window> Client::allWindows()
{
    std::vector<Window> found;
    std::vector<Window> pending = {root()};
    while (!pending.empty()) {
        const Window window = pending.back();
        pending.pop_back();
        for (const Window child : children(window)) {
            found.push_back(child);
            pending.push_back(child);
        }
    }
    return found;
}

std::vector<Window> Client::viewableWindowsNamed(const char* name)
{
    // The program under test opens and closes its windows while the test
    // looks: one may be gone by the time its attributes are asked for.
    const VanishingWindowsTolerated tolerated(dpy);
    std::vector<Window> found;
    for (const Window child : children(root())) {
        XWindowAttributes attributes {};
        // A window that has vanished since the child list was read gives 0 here and is skipped.
        // IsViewable also demands that the window's ancestors are mapped.
        if (!XGetWindowAttributes(dpy, child, &attributes) || attributes.map_state != IsViewable)
            continue;
        char* windowName = nullptr;
        if (XFetchName(dpy, child, &windowName) && windowName) {
            if (std::strcmp(windowName, name) == 0)
                found.push_back(child);
            XFree(windowName);
        }
    }
    return found;
}

VSTGUI::CRect Client::rootRect(Window window)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes(dpy, window, &attributes);
    int x = 0, y = 0;
    Window child = None;
    // The attributes give a position relative to the parent, so the window's own origin is
    // translated to the root instead. A window of 200 by 100 whose origin lands at 30, 40 gives
    // the rectangle 30, 40, 230, 140.
    XTranslateCoordinates(dpy, window, root(), 0, 0, &x, &y, &child);
    return VSTGUI::CRect(x, y, x + attributes.width, y + attributes.height);
}

// The area is in the window's own coordinates. It must lie within the window, and the window must
// be viewable, or the server answers XGetImage with a BadMatch error. Without an image the new
// bitmap is returned with nothing copied into it.
VSTGUI::SharedPointer<VSTGUI::CBitmap> Client::capture(Window window, const VSTGUI::CRect& area)
{
    auto picture = VSTGUI::owned(new VSTGUI::CBitmap(area.width(), area.height()));
    XImage* image = XGetImage(dpy, window, area.left, area.top, static_cast<unsigned>(area.width()),
                              static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    if (!image)
        return picture;
    XWindowAttributes attributes {};
    XGetWindowAttributes(dpy, window, &attributes);
    const Visual* visual = attributes.visual;
    cairo_surface_t* surface = picture->getSurface();
    // Cairo requires a flush before its pixels are touched directly and the mark_dirty call below
    // afterwards, or it may go on using stale contents.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Moves a colour down to the lowest bits by its mask: pixel 0x336699 with red mask 0xFF0000
    // gives 0x330000, shifted by 16 to 0x33. Taking the masks from the visual avoids assuming an
    // order of the channels.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        return static_cast<uint32_t>(((pixel & mask) >> std::countr_zero(mask)) & 0xFF);
    };
    for (int y = 0; y < area.height(); ++y) {
        // The stride counts bytes and may include padding, so the row is found from the byte
        // pointer.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
        for (int x = 0; x < area.width(); ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Alpha is set to opaque whatever the server's pixel holds in its unused bits, so
            // 0x336699 is stored as 0xFF336699.
            row[x] = 0xFF000000u | channel(pixel, visual->red_mask) << 16 | channel(pixel, visual->green_mask) << 8
                | channel(pixel, visual->blue_mask);
        }
    }
    cairo_surface_mark_dirty(surface);
    XDestroyImage(image);
    return picture;
}

void Client::sendProtocol(Window window, const char* protocol)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(dpy, protocol, False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events it selected. The XSync below ensures that the server has processed
    // the request, not that the other program has acted on it.
    XSendEvent(dpy, window, False, NoEventMask, &event);
    XSync(dpy, False);
}

void Client::keepIfAsked(Window window, const VSTGUI::CRect& area, const std::string& name)
{
    // Looking at the variable first spares ordinary runs the capture.
    if (std::getenv("MAROVIA_KEEP_PNG"))
        VSTGUI::Headless::keepIfAsked(*capture(window, area), name);
}

}  // namespace xtest
