// Test helpers for the X11 backend: a private Xvfb per test process (the
// server picks a free display number through -displayfd, so runs side by
// side never meet; DISPLAY is set to it), programs run by argument vector
// (xdotool), and the questions a second X client asks of the server.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CRect.h"
#include "platform/vstgui/draw/CReferenceCounter.h"

namespace xtest {

class Xvfb
{
public:
    // extraArguments go to the server ("-extension", "MIT-SHM" leaves that out).
    explicit Xvfb(int width = 1024, int height = 768, const std::vector<std::string>& extraArguments = {});
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool ok() const { return pid_ > 0 && error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }
    // Ends the server now (a test of a lost connection).
    void stop();

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

// Runs the program (looked up on PATH) and waits; its exit code, -1 when it
// did not run. Standard output goes into *output when given.
int run(const std::vector<std::string>& argv, std::string* output = nullptr);
// xdotool with the arguments; true when it exited with 0.
bool xdotool(const std::vector<std::string>& arguments);

// A second client of the test's server, for questions about its windows.
class Client
{
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    Display* display() const { return dpy; }
    Window root() const;

    // The direct children of a window, bottom first.
    std::vector<Window> children(Window window);
    // Every window below root (all depths).
    std::vector<Window> allWindows();
    // Mapped windows below the root called `name`, in stacking order.
    std::vector<Window> viewableWindowsNamed(const char* name);
    // Root-space rectangle of a window.
    VSTGUI::CRect rootRect(Window window);
    // A window manager's message to the window's client (WM_PROTOCOLS with
    // that protocol: "WM_DELETE_WINDOW" is the close box, "WM_TAKE_FOCUS").
    void sendProtocol(Window window, const char* protocol);
    // Waits until some client owns the selection ("XdndSelection": a drag
    // has begun); false after timeoutMs.
    bool waitForSelectionOwner(const char* selection, int timeoutMs);
    void requestClose(Window window) { sendProtocol(window, "WM_DELETE_WINDOW"); }
    // What the server shows in the area of the window (children included).
    VSTGUI::SharedPointer<VSTGUI::CBitmap> capture(Window window, const VSTGUI::CRect& area);
    // The same, kept as <name>.png in $MAROVIA_KEEP_PNG when that is set.
    void keepIfAsked(Window window, const VSTGUI::CRect& area, const std::string& name);

private:
    Display* dpy = nullptr;
};

}  // namespace xtest
